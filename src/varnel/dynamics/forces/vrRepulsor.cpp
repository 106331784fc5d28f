/*
 * Scales the force by where the body's distance falls between the two radii.
 */
#include "varnel/dynamics/forces/vrRepulsor.hpp"

#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

void vrRepulsor::updateForce() {
    const vrVec2 d = body->position() - (center + vrVec2(1e-7f, 1e-7f));
    const float len = d.length();
    if (len == 0.0f) return;
    const vrVec2 n = (1.0f / len) * d;
    // With radii 2 and 6, distance 3 gives t = 0.25 and so 0.75 of strength.
    const float t = vrClamp((len - innerRadius) / (outerRadius - innerRadius), 0.0f, 1.0f);
    body->force += -(1.0f - t) * strength * n;
}

}  // namespace varnel
