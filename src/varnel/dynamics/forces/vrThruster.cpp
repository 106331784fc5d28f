/*
 * Turns force and point by the body's current angle, so the thrust follows its rotation; while
 * off, updateForce adds nothing.
 */
#include "varnel/dynamics/forces/vrThruster.hpp"

#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

void vrThruster::setOn(bool flag) {
    if (flag && body && body->isSleeping()) body->wakeUp();
    on = flag;
}

void vrThruster::updateForce() {
    if (!on) return;
    const vrMat22 R(body->angle());
    const vrVec2 F = mul(R, force);
    const vrVec2 r = mul(R, point);
    body->force += F;
    body->torque += cross(r, F);
}

}  // namespace varnel
