/*
 * Drags a point of body 2 towards the target with a damped spring, written as a soft velocity
 * constraint. initVelocityConstraints turns frequency and damping into gamma and beta for the
 * current step length, inverts the softened mass matrix, and stores the position error C.
 * solveVelocityConstraints relies on all of these and adds to impulse, keeping its length within
 * the force limit. The position pass has nothing to do, because the error is already fed in
 * through beta * C.
 */
#include "varnel/dynamics/joints/vrMouseJoint.hpp"

#include <cmath>

#include "varnel/common/vrChecks.hpp"
#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

namespace {

// Each step the dragged body keeps this share of its spin, so that it settles at the target.
constexpr float mouseAngularDamping = 0.98f;

}  // namespace

// The grabbed point is whatever point of body 2 lies under the target at creation, so the spring
// starts with no stretch. body2 is read here and must be set.
vrMouseJoint::vrMouseJoint(const vrMouseJointDef& def)
    : vrJoint(def),
      ignoreRotation(def.ignoreRotation),
      localAnchor(mulT(def.body2->transform, def.target)),
      target(def.target),
      maxForce(def.maxForce),
      frequencyHz(def.frequencyHz),
      dampingRatio(def.dampingRatio) {}

vrVec2 vrMouseJoint::anchor1() const { return target; }

vrVec2 vrMouseJoint::anchor2() const { return body2_->getWorldPoint(localAnchor); }

vrVec2 vrMouseJoint::reactionForce(float inv_dt) const { return inv_dt * impulse; }

float vrMouseJoint::reactionTorque(float) const { return 0.0f; }

void vrMouseJoint::setTarget(vrVec2 point) {
    checkFinite("setTarget", "target", point);
    if (body2_->isSleeping()) body2_->wakeUp();
    target = point;
}

void vrMouseJoint::setAnchor(vrVec2 point) {
    checkFinite("setAnchor", "anchor", point);
    localAnchor = body2_->getLocalPoint(point);
}

void vrMouseJoint::initVelocityConstraints(vrTimeStep step) {
    vrBody* b = body2_;
    const float m = b->invMass();
    const float i = b->invI;
    const float M = b->mass();
    const float dt = step.dt;

    const float omega = springFrequencyFactor * frequencyHz;
    // Damping and stiffness scale with the mass, so one frequency feels alike on light and heavy
    // bodies. For M = 2, omega = 10, dampingRatio = 0.5 and dt = 0.1, d is 20, k is 200, gamma is
    // 1 / 4 = 0.25 and beta is 5.
    const float d = 2.0f * M * dampingRatio * omega;
    const float k = M * omega * omega;
    // A body that lost its mass after creation gives the spring no stiffness: no pull.
    gamma = invOrZero(dt * (d + dt * k));
    beta = dt * k * gamma;

    const vrVec2 r = mul(b->transform.R, localAnchor - b->localCenter());
    // gamma on the diagonal is what makes the constraint soft: the larger it is, the smaller the
    // impulse for the same error. The lines below store the inverse of this symmetric matrix.
    const float k11 = m + i * r.y * r.y + gamma;
    const float k12 = -i * r.x * r.y;
    const float k22 = m + i * r.x * r.x + gamma;
    const float invDet = invOrZero(k11 * k22 - k12 * k12);
    mass.col1.set(invDet * k22, -invDet * k12);
    mass.col2.set(-invDet * k12, invDet * k11);

    // Measured once per step; the velocity iterations all work against this same error.
    C = b->sweep.c + r - target;

    if (!b->isStatic) {
        b->angularVelocity *= mouseAngularDamping;
    }

    // Carried over whatever the warm-starting flag says.
    impulse *= step.dtRatio;
    if (!b->isStatic) {
        b->linearVelocity += m * impulse;
        if (!ignoreRotation) b->angularVelocity += i * cross(r, impulse);
    }
}

void vrMouseJoint::solveVelocityConstraints(vrTimeStep step) {
    vrBody* b = body2_;
    const float m = b->invMass();
    const float i = b->invI;
    const vrVec2 r = mul(b->transform.R, localAnchor - b->localCenter());

    const vrVec2 Cdot = b->linearVelocity + cross(b->angularVelocity, r);
    // The gamma * impulse term lets the spring give way in proportion to the pull already built
    // up.
    vrVec2 lambda = mul(mass, -(Cdot + beta * C + gamma * impulse));
    const vrVec2 old = impulse;
    impulse += lambda;
    const float maxImpulse = step.dt * maxForce;
    if (impulse.lengthSquared() > maxImpulse * maxImpulse) {
        // Shortens the total but keeps its direction. With a largest impulse of 2, (3, 4) has
        // length 5 and becomes (1.2, 1.6).
        impulse *= maxImpulse / impulse.length();
    }
    // The body already carries the old total, so just the difference left after clamping is
    // applied.
    lambda = impulse - old;

    if (!b->isStatic) {
        b->linearVelocity += m * lambda;
        if (!ignoreRotation) b->angularVelocity += i * cross(r, lambda);
    }
}

// Reports success at once, so this joint does not hold up the position iterations.
bool vrMouseJoint::solvePositionConstraints(float) { return true; }

void vrMouseJoint::clearImpulses() { impulse.setZero(); }

}  // namespace varnel
