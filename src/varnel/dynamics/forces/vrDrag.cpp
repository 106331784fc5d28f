/*
 * Adds a force opposing the body's velocity, built from its speed.
 */
#include "varnel/dynamics/forces/vrDrag.hpp"

#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

void vrDrag::updateForce() {
    const vrVec2 v = body->linearVelocity;
    const float s = v.length();
    // Rejects zero speed, which would divide by zero below, and NaN.
    if (!(s > 0.0f)) return;
    const float m = -(linearDrag * s + quadraticDrag * s * s);
    body->force += (m / s) * v;
}

}  // namespace varnel
