/*
 * Keeps the anchor of body 2 on a line carried by body 1, using one row across the line, one along
 * it for the limit, and a separate motor row. initVelocityConstraints has to run first in a step:
 * it caches masses, lever arms and K, then applies the impulses carried over.
 * solveVelocityConstraints reads that cache and adds to the accumulated impulses on each call.
 * solvePositionConstraints measures the geometry again from the sweep, overwrites the same axes,
 * arms and K, and moves the poses directly, so K has to be rebuilt before the next velocity solve.
 */
#include "varnel/dynamics/joints/vrLineJoint.hpp"

#include <algorithm>
#include <cmath>

#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

// localYAxis1 is computed from the finished localXAxis1, so the class must go on declaring the X
// axis before the Y axis: members are initialised in declaration order.
vrLineJoint::vrLineJoint(const vrLineJointDef& def)
    : vrSlidingJoint(def),
      localAnchor1(def.localAnchor1),
      localAnchor2(def.localAnchor2),
      localXAxis1(unitAxis(def.localAxis1)),
      localYAxis1(-localXAxis1.y, localXAxis1.x) {}

vrVec2 vrLineJoint::anchor1() const { return body1_->getWorldPoint(localAnchor1); }

vrVec2 vrLineJoint::anchor2() const { return body2_->getWorldPoint(localAnchor2); }

vrVec2 vrLineJoint::reactionForce(float inv_dt) const {
    // Motor and limit both push along the axis, so their impulses add up. The directions are the
    // ones the last solve left in perp and axis.
    return inv_dt * (impulse.x * perp + (motorImpulse + impulse.y) * axis);
}

// No row ties the two angles together, so there is no angular impulse to report.
float vrLineJoint::reactionTorque(float) const { return 0.0f; }

float vrLineJoint::jointTranslation() const {
    return axisTranslation(localAnchor1, localAnchor2, localXAxis1);
}

float vrLineJoint::jointSpeed() const { return axisSpeed(localAnchor1, localAnchor2, localXAxis1); }

void vrLineJoint::initVelocityConstraints(vrTimeStep step) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    localCenter1 = b1->localCenter();
    localCenter2 = b2->localCenter();
    invMass1 = b1->invMass();
    invI1 = b1->invI;
    invMass2 = b2->invMass();
    invI2 = b2->invI;
    const float m1 = invMass1, m2 = invMass2, i1 = invI1, i2 = invI2;

    const vrVec2 r1 = mul(b1->transform.R, localAnchor1 - localCenter1);
    const vrVec2 r2 = mul(b2->transform.R, localAnchor2 - localCenter2);
    const vrVec2 d = b2->sweep.c + r2 - b1->sweep.c - r1;

    axis = mul(b1->transform.R, localXAxis1);
    // The line passes its force to body 1 at the anchor of body 2, so body 1's arm runs from its
    // centre to that point, d + r1, and not just to its own anchor. With r1 = (1, 0), d = (2, 0)
    // and an axis of (0, 1), a1 is 3 rather than 1.
    a1 = cross(d + r1, axis);
    a2 = cross(r2, axis);
    motorMass = invOrZero(m1 + m2 + i1 * a1 * a1 + i2 * a2 * a2);

    perp = mul(b1->transform.R, localYAxis1);
    s1 = cross(d + r1, perp);
    s2 = cross(r2, perp);
    const float k11 = m1 + m2 + i1 * s1 * s1 + i2 * s2 * s2;
    const float k12 = i1 * s1 * a1 + i2 * s2 * a2;
    const float k22 = m1 + m2 + i1 * a1 * a1 + i2 * a2 * a2;
    // K is symmetric: k12 is how much an impulse on one row changes the speed of the other. The
    // velocity solve reads it back as K.col1.y.
    K.col1.set(k11, k12);
    K.col2.set(k12, k22);

    // A limit that is off keeps its state, but must not push through the warm start.
    if (!enableLimit_ || trackLimit(limitState, dot(axis, d), lowerTranslation, upperTranslation,
                                    equalTranslationLimitTolerance)) {
        impulse.y = 0.0f;
    }

    if (!enableMotor_) motorImpulse = 0.0f;

    if (step.warmStarting) {
        // An impulse is force times time, so the totals are rescaled to the new step length before
        // they are applied.
        impulse *= step.dtRatio;
        motorImpulse *= step.dtRatio;
        const float axial = motorImpulse + impulse.y;
        const vrVec2 P = impulse.x * perp + axial * axis;
        const float L1 = impulse.x * s1 + axial * a1;
        const float L2 = impulse.x * s2 + axial * a2;
        b1->solverAddVelocity(-(m1 * P), -(i1 * L1));
        b2->solverAddVelocity(m2 * P, i2 * L2);
    } else {
        // The velocity solve adds to these totals and clamps them, so a cold start has to begin at
        // zero.
        impulse.setZero();
        motorImpulse = 0.0f;
    }
}

void vrLineJoint::solveVelocityConstraints(vrTimeStep step) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const float m1 = invMass1, m2 = invMass2, i1 = invI1, i2 = invI2;
    // Worked on copies: a static body takes nothing back.
    vrVec2 v1 = b1->linearVelocity;
    vrVec2 v2 = b2->linearVelocity;
    float w1 = b1->angularVelocity;
    float w2 = b2->angularVelocity;

    if (enableMotor_ && limitState != equalLimits) {
        // The motor goes before the constraint rows, which then measure the speeds it has changed.
        // That gives the limit the last word along the axis.
        const float Cdot = dot(axis, v2 - v1) + a2 * w2 - a1 * w1;
        const float lambda =
            motorRow(motorImpulse, motorMass, motorSpeed_, Cdot, step.dt * maxMotorForce);
        const vrVec2 P = lambda * axis;
        v1 -= m1 * P;
        w1 -= i1 * lambda * a1;
        v2 += m2 * P;
        w2 += i2 * lambda * a2;
    }

    const float Cdot1 = dot(perp, v2 - v1) + s2 * w2 - s1 * w1;

    if (enableLimit_ && limitState != inactiveLimit) {
        const float Cdot2 = dot(axis, v2 - v1) + a2 * w2 - a1 * w1;
        // The clamp acts on the accumulated impulse, not on this pass's share, so a later pass can
        // take back what an earlier one gave. At the lower limit with a total of 3, a solve of -5
        // gives -2, which is clamped to 0, and df.y becomes -3.
        const vrVec2 f1 = impulse;
        impulse += solve22(K.col1, K.col2, -vrVec2(Cdot1, Cdot2));
        if (limitState == atLowerLimit) {
            impulse.y = std::max(impulse.y, 0.0f);
        } else if (limitState == atUpperLimit) {
            impulse.y = std::min(impulse.y, 0.0f);
        }
        // The perpendicular row again, given the clamped limit impulse.
        const float b = -Cdot1 - (impulse.y - f1.y) * K.col1.y;
        // Solves k11 * dx + k12 * dy = -Cdot1 for dx with dy already fixed, then adds the old
        // total. For k11 = 2, k12 = 0.5, Cdot1 = 1 and dy = -3, b is 0.5 and dx is 0.25.
        impulse.x = divOrZero(b, K.col1.x) + f1.x;
        const vrVec2 df = impulse - f1;
        const vrVec2 P = df.x * perp + df.y * axis;
        const float L1 = df.x * s1 + df.y * a1;
        const float L2 = df.x * s2 + df.y * a2;
        v1 -= m1 * P;
        w1 -= i1 * L1;
        v2 += m2 * P;
        w2 += i2 * L2;
    } else {
        const float df = divOrZero(-Cdot1, K.col1.x);
        impulse.x += df;
        const vrVec2 P = df * perp;
        v1 -= m1 * P;
        w1 -= i1 * df * s1;
        v2 += m2 * P;
        w2 += i2 * df * s2;
    }
    b1->solverSetVelocity(v1, w1);
    b2->solverSetVelocity(v2, w2);
}

bool vrLineJoint::solvePositionConstraints(float) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const float m1 = invMass1, m2 = invMass2, i1 = invI1, i2 = invI2;
    // Rotations are built from the sweep angles, to match the sweep centres used for d; the
    // velocity pass used transform.R instead.
    const vrMat22 R1(b1->sweep.a);
    const vrMat22 R2(b2->sweep.a);
    const vrVec2 r1 = mul(R1, localAnchor1 - localCenter1);
    const vrVec2 r2 = mul(R2, localAnchor2 - localCenter2);
    const vrVec2 d = b2->sweep.c + r2 - b1->sweep.c - r1;

    float linearError = 0.0f;
    bool active = false;
    float C2 = 0.0f;
    if (enableLimit_) {
        axis = mul(R1, localXAxis1);
        a1 = cross(d + r1, axis);
        a2 = cross(r2, axis);
        const vrAxisLimitError limit =
            axisLimitError(dot(axis, d), lowerTranslation, upperTranslation);
        C2 = limit.C;
        linearError = limit.error;
        active = limit.active;
    }

    perp = mul(R1, localYAxis1);
    s1 = cross(d + r1, perp);
    s2 = cross(r2, perp);
    const float C1 = dot(perp, d);
    // Taken before the correction below, so a pass that removes a large error still reports false
    // and success shows on a later one.
    linearError = std::max(linearError, std::fabs(C1));

    const float k11 = m1 + m2 + i1 * s1 * s1 + i2 * s2 * s2;
    vrVec2 lambda;
    if (active) {
        const float k12 = i1 * s1 * a1 + i2 * s2 * a2;
        const float k22 = m1 + m2 + i1 * a1 * a1 + i2 * a2 * a2;
        K.col1.set(k11, k12);
        K.col2.set(k12, k22);
        lambda = solve22(K.col1, K.col2, -vrVec2(C1, C2));
    } else {
        lambda = vrVec2(divOrZero(-C1, k11), 0.0f);
    }

    // With no active limit lambda.y is 0, so an axis and arms not refreshed above contribute
    // nothing.
    const vrVec2 P = lambda.x * perp + lambda.y * axis;
    const float L1 = lambda.x * s1 + lambda.y * a1;
    const float L2 = lambda.x * s2 + lambda.y * a2;
    b1->solverMove(-(m1 * P), -(i1 * L1));
    b2->solverMove(m2 * P, i2 * L2);

    return linearError <= linearSlop;
}

void vrLineJoint::clearImpulses() {
    impulse.setZero();
    motorImpulse = 0.0f;
}

}  // namespace varnel
