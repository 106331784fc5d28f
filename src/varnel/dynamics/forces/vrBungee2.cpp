#include "varnel/dynamics/forces/vrBungee2.hpp"

#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

void vrBungee2::updateForce() {
    const Ends e = ends();
    // The small addition keeps the division below finite when both ends coincide.
    const float len = e.d.length() + 1e-6f;
    if (restLength > len) return;
    apply((-stiffness * (len - restLength) / len) * e.d, e);
}

}  // namespace varnel
