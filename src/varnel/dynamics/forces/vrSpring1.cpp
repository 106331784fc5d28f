/*
 * Turns the stretch of the spring into a force on the body, plus torque when the point is off
 * centre. updateForce takes the rotated arm, forms the force from it and passes both to apply,
 * which damps the force before adding it.
 */
#include "varnel/dynamics/forces/vrSpring1.hpp"

#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

vrVec2 dampAlong(vrVec2 F, vrVec2 v, float damping) {
    if (!(damping > 0.0f)) return F;
    const float ff = dot(F, F);
    if (ff == 0.0f) return F;
    // F = (10, 0), v = (2, 0) and damping 3 give c = -0.6, so F becomes (4, 0).
    const float c = -damping * dot(v, F) / ff;
    return F + c * F;
}

vrVec2 vrSpring1::arm() const {
    if (localPoint.x == 0.0f && localPoint.y == 0.0f) return vrVec2{};
    return mul(vrMat22(body->angle()), localPoint);
}

bool vrSpring1::stretchedForce(vrVec2 d, vrVec2& F) const {
    // The small addition keeps the division finite at zero length.
    const float len = d.length() + 1e-6f;
    if (restLength > len) return false;
    F = (-stiffness * (len - restLength) / len) * d;
    return true;
}

void vrSpring1::apply(vrVec2 F, vrVec2 r) {
    const vrVec2 v = body->linearVelocity + cross(body->angularVelocity, r);
    F = dampAlong(F, v, damping);
    body->force += F;
    if (r.x != 0.0f || r.y != 0.0f) body->torque += cross(r, F);
}

void vrSpring1::updateForce() {
    const vrVec2 r = arm();
    const vrVec2 d = body->position() + r - anchor;
    vrVec2 F;
    if (restLength > 0.0f) {
        const float len = d.length() + 1e-6f;
        F = (-stiffness * (len - restLength) / len) * d;
    } else {
        F = -stiffness * d;
    }
    apply(F, r);
}

}  // namespace varnel
