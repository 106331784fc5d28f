/*
 * Solves two coupled ropes as a velocity constraint and then as a position constraint, using
 * impulses that can only pull. Each step, initVelocityConstraints decides whether the ropes are
 * taut together and whether each one is at its own longest, and it computes the effective masses
 * and applies the warm start. The velocity and position passes then rely on those states, masses
 * and rope directions, so it has to run before them. The accumulated impulses stay in the joint
 * from step to step, to be scaled and reused when warm starting is on.
 */
#include "varnel/dynamics/joints/vrPulleyJoint.hpp"

#include <algorithm>

#include "varnel/dynamics/vrBody.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel {

namespace {

// The constructor calls this while initialising its first own member, so a missing world or ground
// body throws before the anchors read ground->position().
vrBody* groundOf(const vrPulleyJointDef& def) {
    vrBody* ground = def.body1->world() ? def.body1->world()->groundBody() : nullptr;
    if (!ground) throw vrJointException("Pulley joint needs the world's ground body.");
    return ground;
}

// Unit length above the linear slop, else no direction at all. Returns the length.
float ropeDirection(vrVec2& u) {
    const float length = u.length();
    if (length > linearSlop) {
        u *= 1.0f / length;
    } else {
        u.setZero();
    }
    return length;
}

}  // namespace

// The initialisers depend on the declaration order in the class: ground comes before the anchors
// made relative to it, and constant before the two maximum lengths. With lengths 4 and 6 and ratio
// 2, constant is 4 + 2 * 6 = 16, so rope 2 can never be allowed more than (16 - minPulleyLength) /
// 2, a little under 8.
vrPulleyJoint::vrPulleyJoint(const vrPulleyJointDef& def)
    : vrJoint(def),
      ground(groundOf(def)),
      groundAnchor1_(def.groundAnchor1 - ground->position()),
      groundAnchor2_(def.groundAnchor2 - ground->position()),
      localAnchor1_(def.localAnchor1),
      localAnchor2_(def.localAnchor2),
      constant(def.length1 + def.ratio * def.length2),
      ratio_(def.ratio),
      // Neither rope may grow so long that the other would be shorter than the shortest rope.
      maxLength1(std::min(def.maxLength1, constant - def.ratio * minPulleyLength)),
      maxLength2(std::min(def.maxLength2, (constant - minPulleyLength) / def.ratio)) {}

vrVec2 vrPulleyJoint::anchor1() const { return body1_->getWorldPoint(localAnchor1_); }

vrVec2 vrPulleyJoint::anchor2() const { return body2_->getWorldPoint(localAnchor2_); }

vrVec2 vrPulleyJoint::reactionForce(float inv_dt) const { return (inv_dt * impulse) * u2; }

// A rope pulls along its own line through the anchor, so the joint passes on no separate twist.
float vrPulleyJoint::reactionTorque(float) const { return 0.0f; }

vrVec2 vrPulleyJoint::groundAnchor1() const { return ground->position() + groundAnchor1_; }

vrVec2 vrPulleyJoint::groundAnchor2() const { return ground->position() + groundAnchor2_; }

float vrPulleyJoint::length1() const { return distance(groundAnchor1(), anchor1()); }

float vrPulleyJoint::length2() const { return distance(groundAnchor2(), anchor2()); }

void vrPulleyJoint::initVelocityConstraints(vrTimeStep step) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const float m1 = b1->invMass(), m2 = b2->invMass(), i1 = b1->invI, i2 = b2->invI;
    const vrVec2 r1 = mul(b1->transform.R, localAnchor1_ - b1->localCenter());
    const vrVec2 r2 = mul(b2->transform.R, localAnchor2_ - b2->localCenter());
    const vrVec2 s1 = ground->position() + groundAnchor1_;
    const vrVec2 s2 = ground->position() + groundAnchor2_;

    // Both vectors run from the pulley point to the body's anchor. ropeDirection then makes them
    // unit length in place; for a rope too short to have a direction the vector becomes zero, and
    // impulses along it move nothing.
    u1 = b1->sweep.c + r1 - s1;
    u2 = b2->sweep.c + r2 - s2;
    const float length1 = ropeDirection(u1);
    const float length2 = ropeDirection(u2);

    // C is the slack left. With constant 16, ratio 2 and lengths 5 and 6 it is 16 - 5 - 12 = -1,
    // so the ropes are overstretched by 1. A C of exactly 0 counts as taut.
    const float C = constant - length1 - ratio_ * length2;
    if (C > 0.0f) {
        state = inactiveLimit;
        // Slack ropes must forget their impulse, or the warm start below would pull on bodies that
        // hang free.
        impulse = 0.0f;
    } else {
        state = atUpperLimit;
    }

    // The same choice for each rope against its own maximum, independent of the shared constraint:
    // any combination of the three may be active.
    if (length1 < maxLength1) {
        limitState1 = inactiveLimit;
        limitImpulse1 = 0.0f;
    } else {
        limitState1 = atUpperLimit;
    }
    if (length2 < maxLength2) {
        limitState2 = inactiveLimit;
        limitImpulse2 = 0.0f;
    } else {
        limitState2 = atUpperLimit;
    }

    const float cr1 = cross(r1, u1);
    const float cr2 = cross(r2, u2);
    // These are inverses of the response to a unit impulse along the rope: the linear part plus
    // the turning caused by the lever arm.
    limitMass1 = invOrZero(m1 + i1 * cr1 * cr1);
    limitMass2 = invOrZero(m2 + i2 * cr2 * cr2);
    // The ratio is squared because it scales both the impulse on body 2 and the share of body 2's
    // speed in the constraint. With inverse masses 1, no rotation and ratio 2 this is 1 / (1 + 4)
    // = 0.2.
    pulleyMass = invOrZero((m1 + i1 * cr1 * cr1) + ratio_ * ratio_ * (m2 + i2 * cr2 * cr2));

    if (step.warmStarting) {
        impulse *= step.dtRatio;
        limitImpulse1 *= step.dtRatio;
        limitImpulse2 *= step.dtRatio;
        // The directions point away from the pulleys, so the minus signs turn positive impulses
        // into pulls towards them.
        const vrVec2 P1 = -(impulse + limitImpulse1) * u1;
        const vrVec2 P2 = (-ratio_ * impulse - limitImpulse2) * u2;
        b1->solverAddVelocity(m1 * P1, i1 * cross(r1, P1));
        b2->solverAddVelocity(m2 * P2, i2 * cross(r2, P2));
    } else {
        impulse = 0.0f;
        limitImpulse1 = 0.0f;
        limitImpulse2 = 0.0f;
    }
}

// Handles the shared constraint first and then each rope's own limit. Every part reads the
// velocities as the part before left them, so the order affects the result of a single iteration.
void vrPulleyJoint::solveVelocityConstraints(vrTimeStep) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const float m1 = b1->invMass(), m2 = b2->invMass(), i1 = b1->invI, i2 = b2->invI;
    const vrVec2 r1 = mul(b1->transform.R, localAnchor1_ - b1->localCenter());
    const vrVec2 r2 = mul(b2->transform.R, localAnchor2_ - b2->localCenter());

    // The ropes only pull: every accumulated impulse stays at or above 0.
    if (state == atUpperLimit) {
        const vrVec2 vp1 = b1->linearVelocity + cross(b1->angularVelocity, r1);
        const vrVec2 vp2 = b2->linearVelocity + cross(b2->angularVelocity, r2);
        // The rate at which slack grows; negative means the ropes are being stretched. If body 1
        // leaves at speed 3 with both inverse masses 1, ratio 1 and no rotation, Cdot is -3 and
        // lambda 1.5: body 1 slows to 1.5 and body 2 is drawn in at 1.5.
        const float Cdot = -dot(u1, vp1) - ratio_ * dot(u2, vp2);
        float lambda = -pulleyMass * Cdot;
        const float old = impulse;
        // The total is clamped, not the increment, so a later iteration may give back an earlier
        // pull. With a total of 2 and lambda -3, the total becomes 0 and only -2 is applied.
        impulse = std::max(0.0f, old + lambda);
        lambda = impulse - old;
        const vrVec2 P1 = -lambda * u1;
        const vrVec2 P2 = (-ratio_ * lambda) * u2;
        b1->solverAddVelocity(m1 * P1, i1 * cross(r1, P1));
        b2->solverAddVelocity(m2 * P2, i2 * cross(r2, P2));
    }

    // One rope held at its longest.
    const auto pullRope = [](vrBody* b, float m, float i, vrVec2 r, vrVec2 u, float limitMass,
                             float& limitImpulse) {
        const vrVec2 vp = b->linearVelocity + cross(b->angularVelocity, r);
        const float Cdot = -dot(u, vp);
        const float lambda = -limitMass * Cdot;
        const float old = limitImpulse;
        limitImpulse = std::max(0.0f, old + lambda);
        const vrVec2 P = -(limitImpulse - old) * u;
        b->solverAddVelocity(m * P, i * cross(r, P));
    };
    if (limitState1 == atUpperLimit) pullRope(b1, m1, i1, r1, u1, limitMass1, limitImpulse1);
    if (limitState2 == atUpperLimit) pullRope(b2, m2, i2, r2, u2, limitMass2, limitImpulse2);
}

// Corrects stretch directly in the positions, but only for constraints that
// initVelocityConstraints found active. It returns true once the largest stretch measured in this
// call is below linearSlop.
bool vrPulleyJoint::solvePositionConstraints(float) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const float m1 = b1->invMass(), m2 = b2->invMass(), i1 = b1->invI, i2 = b2->invI;
    const vrVec2 s1 = ground->position() + groundAnchor1_;
    const vrVec2 s2 = ground->position() + groundAnchor2_;
    float linearError = 0.0f;

    if (state == atUpperLimit) {
        const vrVec2 r1 = mul(b1->transform.R, localAnchor1_ - b1->localCenter());
        const vrVec2 r2 = mul(b2->transform.R, localAnchor2_ - b2->localCenter());
        u1 = b1->sweep.c + r1 - s1;
        u2 = b2->sweep.c + r2 - s2;
        const float length1 = ropeDirection(u1);
        const float length2 = ropeDirection(u2);
        float C = constant - length1 - ratio_ * length2;
        // The error is taken before the slop and the clamp, so the result reports the real stretch
        // and not the part being corrected.
        linearError = std::max(linearError, -C);
        // Stretch within the slop is left alone, and one pass corrects at most
        // maxLinearCorrection, which keeps a badly stretched rope from snapping back in one jump.
        C = vrClamp(C + linearSlop, -maxLinearCorrection, 0.0f);
        const float lambda = -pulleyMass * C;
        const vrVec2 P1 = -lambda * u1;
        const vrVec2 P2 = (-ratio_ * lambda) * u2;
        b1->solverMove(m1 * P1, i1 * cross(r1, P1));
        b2->solverMove(m2 * P2, i2 * cross(r2, P2));
    }

    // One rope pulled back to its longest.
    const auto holdRope = [&linearError](vrBody* b, float m, float i, vrVec2 localAnchor, vrVec2 s,
                                         float maxLength, float limitMass, vrVec2& u) {
        // The arm and direction are computed again here because the shared correction may just
        // have moved this body.
        const vrVec2 r = mul(b->transform.R, localAnchor - b->localCenter());
        u = b->sweep.c + r - s;
        const float length = ropeDirection(u);
        float C = maxLength - length;
        linearError = std::max(linearError, -C);
        C = vrClamp(C + linearSlop, -maxLinearCorrection, 0.0f);
        const float lambda = -limitMass * C;
        const vrVec2 P = -lambda * u;
        b->solverMove(m * P, i * cross(r, P));
    };
    if (limitState1 == atUpperLimit)
        holdRope(b1, m1, i1, localAnchor1_, s1, maxLength1, limitMass1, u1);
    if (limitState2 == atUpperLimit)
        holdRope(b2, m2, i2, localAnchor2_, s2, maxLength2, limitMass2, u2);

    return linearError < linearSlop;
}

// Drops the stored impulses so that the next warm start begins from nothing.
void vrPulleyJoint::clearImpulses() {
    impulse = 0.0f;
    limitImpulse1 = 0.0f;
    limitImpulse2 = 0.0f;
}

}  // namespace varnel
