/*
 * Lets body 2 slide along an axis of body 1 while holding their relative angle, by solving a
 * perpendicular, an angular and a limit row together, with the motor as a row of its own.
 * initVelocityConstraints comes first in a step: it caches masses, arms and the 3x3 matrix K and
 * applies the carried-over impulses. solveVelocityConstraints then refines the accumulated
 * impulses against that cache. solvePositionConstraints rebuilds axes, arms and K from the sweep
 * and shifts the poses, without touching the accumulated impulses.
 */
#include "varnel/dynamics/joints/vrPrismaticJoint.hpp"

#include <algorithm>
#include <cmath>

#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

// referenceAngle is stored as given, with no replacement for an unset NaN, so the definition has
// to supply it: a NaN would spread into the angular error, and the position solve could not report
// success.
vrPrismaticJoint::vrPrismaticJoint(const vrPrismaticJointDef& def)
    : vrSlidingJoint(def),
      localAnchor1_(def.localAnchor1),
      localAnchor2_(def.localAnchor2),
      localXAxis1_(unitAxis(def.localAxis1)),
      localYAxis1_(-localXAxis1_.y, localXAxis1_.x),
      referenceAngle(def.referenceAngle) {}

vrVec2 vrPrismaticJoint::anchor1() const { return body1_->getWorldPoint(localAnchor1_); }

vrVec2 vrPrismaticJoint::anchor2() const { return body2_->getWorldPoint(localAnchor2_); }

vrVec2 vrPrismaticJoint::reactionForce(float inv_dt) const {
    // impulse.y is left out because it is a pure turning impulse; reactionTorque reports it.
    return inv_dt * (impulse.x * perp + (motorImpulse + impulse.z) * axis);
}

float vrPrismaticJoint::reactionTorque(float inv_dt) const { return inv_dt * impulse.y; }

float vrPrismaticJoint::jointTranslation() const {
    return axisTranslation(localAnchor1_, localAnchor2_, localXAxis1_);
}

float vrPrismaticJoint::jointSpeed() const {
    return axisSpeed(localAnchor1_, localAnchor2_, localXAxis1_);
}

void vrPrismaticJoint::initVelocityConstraints(vrTimeStep step) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    localCenter1 = b1->localCenter();
    localCenter2 = b2->localCenter();
    invMass1 = b1->invMass();
    invI1 = b1->invI;
    invMass2 = b2->invMass();
    invI2 = b2->invI;
    const float m1 = invMass1, m2 = invMass2, i1 = invI1, i2 = invI2;

    const vrVec2 r1 = mul(b1->transform.R, localAnchor1_ - localCenter1);
    const vrVec2 r2 = mul(b2->transform.R, localAnchor2_ - localCenter2);
    const vrVec2 d = b2->sweep.c + r2 - b1->sweep.c - r1;

    axis = mul(b1->transform.R, localXAxis1_);
    // Body 1's arm reaches to the anchor of body 2, where the sliding force acts, so it grows as
    // the joint extends.
    a1 = cross(d + r1, axis);
    a2 = cross(r2, axis);
    motorMass = invOrZero(m1 + m2 + i1 * a1 * a1 + i2 * a2 * a2);

    perp = mul(b1->transform.R, localYAxis1_);
    s1 = cross(d + r1, perp);
    s2 = cross(r2, perp);
    const float k11 = m1 + m2 + i1 * s1 * s1 + i2 * s2 * s2;
    // The angular row has an arm of 1 on both bodies, which is why s1 and s2 appear just once
    // here. With body 1 immovable, m2 = 1, i2 = 2 and s2 = 0.5, k11 is 1.5, k12 is 1 and k22 is 2.
    const float k12 = i1 * s1 + i2 * s2;
    const float k13 = i1 * s1 * a1 + i2 * s2 * a2;
    // Neither body can turn: a unit mass on the angular row keeps the solves finite, and
    // its impulse moves nothing.
    const float k22 = i1 + i2 != 0.0f ? i1 + i2 : 1.0f;
    const float k23 = i1 * a1 + i2 * a2;
    const float k33 = m1 + m2 + i1 * a1 * a1 + i2 * a2 * a2;
    K.col1.set(k11, k12, k13);
    K.col2.set(k12, k22, k23);
    K.col3.set(k13, k23, k33);

    // A limit that is off keeps its state, but must not push through the warm start.
    if (!enableLimit_ || trackLimit(limitState, dot(axis, d), lowerTranslation, upperTranslation,
                                    equalTranslationLimitTolerance)) {
        impulse.z = 0.0f;
    }

    if (!enableMotor_) motorImpulse = 0.0f;

    if (step.warmStarting) {
        // Rescales the stored impulses to this step's length, so that they stand for the same
        // forces as before.
        impulse *= step.dtRatio;
        motorImpulse *= step.dtRatio;
        const float axial = motorImpulse + impulse.z;
        const vrVec2 P = impulse.x * perp + axial * axis;
        // impulse.y enters without a lever arm, as it is already angular.
        const float L1 = impulse.x * s1 + impulse.y + axial * a1;
        const float L2 = impulse.x * s2 + impulse.y + axial * a2;
        b1->solverAddVelocity(-(m1 * P), -(i1 * L1));
        b2->solverAddVelocity(m2 * P, i2 * L2);
    } else {
        impulse.setZero();
        motorImpulse = 0.0f;
    }
}

void vrPrismaticJoint::solveVelocityConstraints(vrTimeStep step) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const float m1 = invMass1, m2 = invMass2, i1 = invI1, i2 = invI2;
    // Worked on copies: a static body takes nothing back.
    vrVec2 v1 = b1->linearVelocity;
    vrVec2 v2 = b2->linearVelocity;
    float w1 = b1->angularVelocity;
    float w2 = b2->angularVelocity;

    if (enableMotor_ && limitState != equalLimits) {
        // Solved ahead of the other rows, so that they correct whatever the motor disturbs,
        // including a push into the limit.
        const float Cdot = dot(axis, v2 - v1) + a2 * w2 - a1 * w1;
        const float lambda =
            motorRow(motorImpulse, motorMass, motorSpeed_, Cdot, step.dt * maxMotorForce);
        const vrVec2 P = lambda * axis;
        v1 -= m1 * P;
        w1 -= i1 * lambda * a1;
        v2 += m2 * P;
        w2 += i2 * lambda * a2;
    }

    const vrVec2 Cdot1(dot(perp, v2 - v1) + s2 * w2 - s1 * w1, w2 - w1);
    // The upper-left block of K, which couples the perpendicular and angular rows without the
    // limit. It serves both the second solve after clamping and the case with no active limit.
    const vrVec2 col1(K.col1.x, K.col1.y);
    const vrVec2 col2(K.col2.x, K.col2.y);

    if (enableLimit_ && limitState != inactiveLimit) {
        const float Cdot2 = dot(axis, v2 - v1) + a2 * w2 - a1 * w1;
        const vrVec3 f1 = impulse;
        // All three rows are solved at once because each one's impulse can change the speeds the
        // others see.
        impulse += solve33(K, -vrVec3(Cdot1.x, Cdot1.y, Cdot2));
        if (limitState == atLowerLimit) {
            impulse.z = std::max(impulse.z, 0.0f);
        } else if (limitState == atUpperLimit) {
            // An upper limit may push body 2 back along the axis but not pull it forward. If the
            // total was -1 and the solve adds 4, the 3 is clamped to 0 and df.z is 1, which just
            // takes back the earlier push.
            impulse.z = std::min(impulse.z, 0.0f);
        }
        // The perpendicular rows again, given the clamped limit impulse.
        const vrVec2 b = -Cdot1 - (impulse.z - f1.z) * vrVec2(K.col3.x, K.col3.y);
        // b holds the speed error left once the limit's clamped change is accounted for. The solve
        // gives a change, so the old x and y are added to get new totals; without this second
        // solve the clamp would leave errors in both rows.
        const vrVec2 f2r = solve22(col1, col2, b) + vrVec2(f1.x, f1.y);
        impulse.x = f2r.x;
        impulse.y = f2r.y;
        const vrVec3 df = impulse - f1;
        const vrVec2 P = df.x * perp + df.z * axis;
        const float L1 = df.x * s1 + df.y + df.z * a1;
        const float L2 = df.x * s2 + df.y + df.z * a2;
        v1 -= m1 * P;
        w1 -= i1 * L1;
        v2 += m2 * P;
        w2 += i2 * L2;
    } else {
        // With no limit in play the axis is free, so two rows are enough and impulse.z is not
        // touched.
        const vrVec2 df = solve22(col1, col2, -Cdot1);
        impulse.x += df.x;
        impulse.y += df.y;
        const vrVec2 P = df.x * perp;
        const float L1 = df.x * s1 + df.y;
        const float L2 = df.x * s2 + df.y;
        v1 -= m1 * P;
        w1 -= i1 * L1;
        v2 += m2 * P;
        w2 += i2 * L2;
    }
    // Both bodies are written back once, after motor and constraint rows have worked on the same
    // local speeds.
    b1->solverSetVelocity(v1, w1);
    b2->solverSetVelocity(v2, w2);
}

bool vrPrismaticJoint::solvePositionConstraints(float) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const float m1 = invMass1, m2 = invMass2, i1 = invI1, i2 = invI2;
    // The sweep's angles go with the sweep's centres below, so each pass measures the pose those
    // hold now.
    const vrMat22 R1(b1->sweep.a);
    const vrMat22 R2(b2->sweep.a);
    const vrVec2 r1 = mul(R1, localAnchor1_ - localCenter1);
    const vrVec2 r2 = mul(R2, localAnchor2_ - localCenter2);
    const vrVec2 d = b2->sweep.c + r2 - b1->sweep.c - r1;

    float linearError = 0.0f;
    bool active = false;
    float C2 = 0.0f;
    // When the limit is off, axis, a1 and a2 keep older values; that does no harm, since lambda.z
    // then stays 0.
    if (enableLimit_) {
        axis = mul(R1, localXAxis1_);
        a1 = cross(d + r1, axis);
        a2 = cross(r2, axis);
        const vrAxisLimitError limit =
            axisLimitError(dot(axis, d), lowerTranslation, upperTranslation);
        C2 = limit.C;
        linearError = limit.error;
        active = limit.active;
    }

    perp = mul(R1, localYAxis1_);
    s1 = cross(d + r1, perp);
    s2 = cross(r2, perp);
    // The angles are subtracted without wrapping, so a full turn between the bodies counts as an
    // error of 2 pi, not 0.
    const vrVec2 C1(dot(perp, d), b2->sweep.a - b1->sweep.a - referenceAngle);
    linearError = std::max(linearError, std::fabs(C1.x));
    // Kept apart from the linear error because it is in radians and has its own tolerance.
    const float angularError = std::fabs(C1.y);

    const float k11 = m1 + m2 + i1 * s1 * s1 + i2 * s2 * s2;
    const float k12 = i1 * s1 + i2 * s2;
    const float k22 = i1 + i2 != 0.0f ? i1 + i2 : 1.0f;
    vrVec3 lambda;
    if (active) {
        const float k13 = i1 * s1 * a1 + i2 * s2 * a2;
        const float k23 = i1 * a1 + i2 * a2;
        const float k33 = m1 + m2 + i1 * a1 * a1 + i2 * a2 * a2;
        K.col1.set(k11, k12, k13);
        K.col2.set(k12, k22, k23);
        K.col3.set(k13, k23, k33);
        // The signs are negative because the correction must cancel the error. C2 comes already
        // limited in size, while C1 goes in whole.
        lambda = solve33(K, -vrVec3(C1.x, C1.y, C2));
    } else {
        K.col1.set(k11, k12, 0.0f);
        K.col2.set(k12, k22, 0.0f);
        const vrVec2 l = solve22(vrVec2(k11, k12), vrVec2(k12, k22), -C1);
        lambda = vrVec3(l.x, l.y, 0.0f);
    }

    const vrVec2 P = lambda.x * perp + lambda.z * axis;
    const float L1 = lambda.x * s1 + lambda.y + lambda.z * a1;
    const float L2 = lambda.x * s2 + lambda.y + lambda.z * a2;
    // The two bodies get opposite shares, weighted by inverse mass and inertia, so the heavier one
    // moves less.
    b1->solverMove(-(m1 * P), -(i1 * L1));
    b2->solverMove(m2 * P, i2 * L2);

    // Judges the errors found on entry, not what remains after the move, so at least one more pass
    // is needed to confirm a large correction.
    return linearError <= linearSlop && angularError <= angularSlop;
}

// The motor's total is kept outside the vector and is warm started too, so both have to be
// cleared.
void vrPrismaticJoint::clearImpulses() {
    impulse.setZero();
    motorImpulse = 0.0f;
}

}  // namespace varnel
