/*
 * Adds a force along the line from the body to the centre, without torque, scaled by a ramp
 * between the two radii.
 */
#include "varnel/dynamics/forces/vrAttractor.hpp"

#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

vrAttractor::vrAttractor(vrBody* body_, vrVec2 center_, float strength_, float innerRadius_,
                         float outerRadius_)
    : center(center_), strength(strength_), innerRadius(innerRadius_), outerRadius(outerRadius_) {
    body = body_;
    active = true;
    if (body) body->forceGenerator = this;
}

void vrAttractor::updateForce() {
    const vrVec2 d = center - body->position();
    const float len = d.length();
    if (len < 1e-7f) return;
    const float t = vrClamp((len - innerRadius) / (outerRadius - innerRadius), 0.0f, 1.0f);
    // d is not normalised: with radii 1 and 3, distance 2 gives t = 0.5 and a force of 1 *
    // strength, distance 6 gives 6 * strength.
    body->force += strength * t * d;
}

}  // namespace varnel
