/*
 * Measures the spring from its anchor to the body's attachment point and applies a force only when
 * stretchedForce reports one.
 */
#include "varnel/dynamics/forces/vrBungee1.hpp"

#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

void vrBungee1::updateForce() {
    const vrVec2 r = arm();
    const vrVec2 d = body->position() + r - anchor;
    vrVec2 F;
    if (!stretchedForce(d, F)) return;
    apply(F, r);
}

}  // namespace varnel
