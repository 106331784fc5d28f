/*
 * Pulls two bodies' points together or pushes them apart with equal and opposite forces. ends
 * gathers the arms and the separation once, and updateForce and apply share them, so force and
 * torque use the same geometry.
 */
#include "varnel/dynamics/forces/vrSpring2.hpp"

#include "varnel/dynamics/forces/vrSpring1.hpp"
#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

namespace {

vrVec2 armOf(const vrBody& b, vrVec2 local) {
    if (local.x == 0.0f && local.y == 0.0f) return vrVec2{};
    return mul(vrMat22(b.angle()), local);
}

}  // namespace

vrSpring2::Ends vrSpring2::ends() const {
    Ends e;
    e.r1 = armOf(*body, localPoint1);
    e.r2 = armOf(*body2, localPoint2);
    e.d = (body->position() + e.r1) - (body2->position() + e.r2);
    return e;
}

void vrSpring2::apply(vrVec2 F, const Ends& e) {
    // Velocity of point 1 relative to point 2, matching the direction of d, so two bodies moving
    // alike are not damped.
    const vrVec2 v = (body->linearVelocity + cross(body->angularVelocity, e.r1)) -
                     (body2->linearVelocity + cross(body2->angularVelocity, e.r2));
    F = dampAlong(F, v, damping);
    body->force += F;
    body->torque += cross(e.r1, F);
    body2->force -= F;
    body2->torque -= cross(e.r2, F);
}

void vrSpring2::updateForce() {
    const Ends e = ends();
    vrVec2 F;
    if (restLength > 0.0f) {
        const float len = e.d.length() + 1e-6f;
        F = (-stiffness * (len - restLength) / len) * e.d;
    } else {
        F = -stiffness * e.d;
    }
    apply(F, e);
}

}  // namespace varnel
