/*
 * Holds the anchors at their distance by impulses along the line u between them.
 * initVelocityConstraints must run first in a step: it sets u, the effective mass and, for a
 * spring, gamma and bias, then warm starts. solveVelocityConstraints adds to the accumulated
 * impulse with these. For a rigid rod solvePositionConstraints then moves the bodies to reduce the
 * remaining length error, reusing mass.
 */
#include "varnel/dynamics/joints/vrDistanceJoint.hpp"

#include <cmath>

#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

vrDistanceJoint::vrDistanceJoint(const vrDistanceJointDef& def)
    : vrJoint(def),
      localAnchor1(def.localAnchor1),
      localAnchor2(def.localAnchor2),
      frequencyHz(def.frequencyHz),
      dampingRatio(def.dampingRatio),
      length(def.length) {}

vrVec2 vrDistanceJoint::anchor1() const { return body1_->getWorldPoint(localAnchor1); }

vrVec2 vrDistanceJoint::anchor2() const { return body2_->getWorldPoint(localAnchor2); }

vrVec2 vrDistanceJoint::reactionForce(float inv_dt) const { return (inv_dt * impulse) * u; }

float vrDistanceJoint::reactionTorque(float) const { return 0.0f; }

void vrDistanceJoint::initVelocityConstraints(vrTimeStep step) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const vrVec2 r1 = mul(b1->transform.R, localAnchor1 - b1->localCenter());
    const vrVec2 r2 = mul(b2->transform.R, localAnchor2 - b2->localCenter());
    u = b2->sweep.c + r2 - b1->sweep.c - r1;

    // Anchors that (nearly) coincide give no direction to act in.
    const float current = u.length();
    if (current > linearSlop) {
        u *= 1.0f / current;
    } else {
        u.setZero();
    }

    const float cr1 = cross(r1, u);
    const float cr2 = cross(r2, u);
    // How much relative speed along u a unit impulse yields; an arm parallel to u adds nothing
    // from rotation.
    const float invMass =
        b1->invMass() + b1->invI * cr1 * cr1 + b2->invMass() + b2->invI * cr2 * cr2;
    mass = invOrZero(invMass);

    if (frequencyHz > 0.0f) {
        // With invMass 1, omega 10, dampingRatio 0.5 and dt 0.1: d = 10, k = 100 and gamma = 1 /
        // (0.1 * (10 + 10)) = 0.5. A stretch C of 0.2 then gives a bias of 1, and mass drops from
        // 1 to 1 / 1.5.
        const float C = current - length;
        const float omega = springFrequencyFactor * frequencyHz;
        const float d = 2.0f * mass * dampingRatio * omega;
        const float k = mass * omega * omega;
        // Neither body movable along the rod: the spring has no stiffness, and no pull.
        gamma = invOrZero(step.dt * (d + step.dt * k));
        bias = C * step.dt * k * gamma;
        mass = invOrZero(invMass + gamma);
    }

    if (step.warmStarting) {
        // Starting from the last step's impulse, scaled by dtRatio, lets the iterations begin near
        // the answer.
        impulse *= step.dtRatio;
        const vrVec2 P = impulse * u;
        b1->solverAddVelocity(-(b1->invMass() * P), -(b1->invI * cross(r1, P)));
        b2->solverAddVelocity(b2->invMass() * P, b2->invI * cross(r2, P));
    } else {
        impulse = 0.0f;
    }
}

void vrDistanceJoint::solveVelocityConstraints(vrTimeStep) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const vrVec2 r1 = mul(b1->transform.R, localAnchor1 - b1->localCenter());
    const vrVec2 r2 = mul(b2->transform.R, localAnchor2 - b2->localCenter());
    const vrVec2 v1 = b1->linearVelocity + cross(b1->angularVelocity, r1);
    const vrVec2 v2 = b2->linearVelocity + cross(b2->angularVelocity, r2);
    const float Cdot = dot(u, v2 - v1);
    // The gamma term lets a spring yield as its impulse grows. Since mass includes gamma, this
    // lambda brings Cdot + bias + gamma * impulse to zero for this joint taken alone.
    const float lambda = -mass * (Cdot + bias + gamma * impulse);
    impulse += lambda;

    const vrVec2 P = lambda * u;
    b1->solverAddVelocity(-(b1->invMass() * P), -(b1->invI * cross(r1, P)));
    b2->solverAddVelocity(b2->invMass() * P, b2->invI * cross(r2, P));
}

bool vrDistanceJoint::solvePositionConstraints(float) {
    // A spring is allowed its stretch.
    if (frequencyHz > 0.0f) return true;

    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const vrVec2 r1 = mul(b1->transform.R, localAnchor1 - b1->localCenter());
    const vrVec2 r2 = mul(b2->transform.R, localAnchor2 - b2->localCenter());
    vrVec2 d = b2->sweep.c + r2 - b1->sweep.c - r1;
    const float current = d.normalize();
    // Bounds how far one pass can move the bodies, so a large error is removed over several.
    const float C = vrClamp(current - length, -maxLinearCorrection, maxLinearCorrection);
    const float lambda = -mass * C;
    u = d;

    const vrVec2 P = lambda * u;
    b1->solverMove(-(b1->invMass() * P), -(b1->invI * cross(r1, P)));
    b2->solverMove(b2->invMass() * P, b2->invI * cross(r2, P));
    return std::fabs(C) < linearSlop;
}

void vrDistanceJoint::clearImpulses() { impulse = 0.0f; }

}  // namespace varnel
