/*
 * Keeps an anchor on each of two bodies together while the angle between them may be driven by a
 * motor and bounded by a limit. At the start of a step initVelocityConstraints builds the
 * effective masses, settles the limit state and applies the stored impulses; the velocity pass
 * refines those impulses, and the position pass removes the drift that remains. The pin and the
 * limit share one three-part impulse and are solved together, while the motor has an impulse of
 * its own. Both solving passes need the limit state set beforehand.
 */
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"

#include <cmath>

#include "varnel/common/vrChecks.hpp"
#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

// The definition starts the motor values at NaN, so they go through unsetAsZero; the limit angles
// are stored as given.
vrRevoluteJoint::vrRevoluteJoint(const vrRevoluteJointDef& def)
    : vrJoint(def),
      localAnchor1_(def.localAnchor1),
      localAnchor2_(def.localAnchor2),
      enableMotor_(def.enableMotor),
      maxMotorTorque(unsetAsZero(def.maxMotorTorque)),
      motorSpeed_(unsetAsZero(def.motorSpeed)),
      enableLimit_(def.enableLimit),
      referenceAngle(def.referenceAngle),
      lowerAngle(def.lowerAngle),
      upperAngle(def.upperAngle) {}

vrVec2 vrRevoluteJoint::anchor1() const { return body1_->getWorldPoint(localAnchor1_); }

vrVec2 vrRevoluteJoint::anchor2() const { return body2_->getWorldPoint(localAnchor2_); }

vrVec2 vrRevoluteJoint::reactionForce(float inv_dt) const {
    return inv_dt * vrVec2(impulse.x, impulse.y);
}

// This is the limit's part alone; the motor's share is kept in motorImpulse.
float vrRevoluteJoint::reactionTorque(float inv_dt) const { return inv_dt * impulse.z; }

// The difference is not wrapped to one turn. Body angles of 0.5 and 7 with a reference angle of
// 0.5 give 6, not the small negative angle that looks the same.
float vrRevoluteJoint::jointAngle() const {
    return body2_->sweep.a - body1_->sweep.a - referenceAngle;
}

float vrRevoluteJoint::jointSpeed() const {
    return body2_->angularVelocity - body1_->angularVelocity;
}

void vrRevoluteJoint::enableLimit(bool flag) {
    wakeBodies();
    enableLimit_ = flag;
}

// Both values are checked before anything is touched, so if a check throws, the old limits stay in
// force.
void vrRevoluteJoint::setLimits(float lower, float upper) {
    checkFinite("setLimits", "lower", lower);
    checkFinite("setLimits", "upper", upper);
    wakeBodies();
    lowerAngle = lower;
    upperAngle = upper;
}

void vrRevoluteJoint::enableMotor(bool flag) {
    wakeBodies();
    enableMotor_ = flag;
}

void vrRevoluteJoint::setMotorSpeed(float speed) {
    checkFinite("setMotorSpeed", "speed", speed);
    wakeBodies();
    motorSpeed_ = speed;
}

void vrRevoluteJoint::setMaxMotorTorque(float torque) {
    checkFinite("setMaxMotorTorque", "torque", torque);
    wakeBodies();
    maxMotorTorque = torque;
}

void vrRevoluteJoint::initVelocityConstraints(vrTimeStep step) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const vrVec2 r1 = mul(b1->transform.R, localAnchor1_ - b1->localCenter());
    const vrVec2 r2 = mul(b2->transform.R, localAnchor2_ - b2->localCenter());
    const float m1 = b1->invMass(), m2 = b2->invMass();
    const float i1 = b1->invI, i2 = b2->invI;

    // The first two rows answer for the velocity at the pin, the third for the relative spin. The
    // matrix is symmetric, so three entries are copies. With all inverse masses and inertias 1 and
    // arms (1, 0) and (-1, 0), the diagonal is 2, 4, 2 and the rest is 0.
    mass.col1.x = m1 + m2 + r1.y * r1.y * i1 + r2.y * r2.y * i2;
    mass.col2.x = -r1.y * r1.x * i1 - r2.y * r2.x * i2;
    mass.col3.x = -r1.y * i1 - r2.y * i2;
    mass.col1.y = mass.col2.x;
    mass.col2.y = m1 + m2 + r1.x * r1.x * i1 + r2.x * r2.x * i2;
    mass.col3.y = r1.x * i1 + r2.x * i2;
    mass.col1.z = mass.col3.x;
    mass.col2.z = mass.col3.y;
    mass.col3.z = i1 + i2;
    // Neither body can turn: the angular row gets a unit mass, so that the limit solves to
    // impulses that move nothing instead of dividing by zero.
    if (mass.col3.z == 0.0f) mass.col3.z = 1.0f;
    // Taken from the inertias and not from col3.z, which may just have been replaced by 1. When
    // neither body can turn this is 0, and the motor and the angle correction do nothing.
    motorMass = invOrZero(i1 + i2);

    // A motor that was switched off must not go on pushing through the warm start.
    if (!enableMotor_) motorImpulse = 0.0f;

    // A limit that is off keeps its state, but must not push through the warm start.
    if (!enableLimit_ || trackLimit(limitState, b2->sweep.a - b1->sweep.a - referenceAngle,
                                    lowerAngle, upperAngle, equalAngleLimitTolerance)) {
        impulse.z = 0.0f;
    }

    if (step.warmStarting) {
        impulse *= step.dtRatio;
        motorImpulse *= step.dtRatio;
        // Body 1 receives the exact opposite of body 2's impulse here and in the velocity pass, so
        // the joint adds no momentum to the pair.
        const vrVec2 P(impulse.x, impulse.y);
        b1->solverAddVelocity(-(m1 * P), -(i1 * (cross(r1, P) + motorImpulse + impulse.z)));
        b2->solverAddVelocity(m2 * P, i2 * (cross(r2, P) + motorImpulse + impulse.z));
    } else {
        impulse.setZero();
        motorImpulse = 0.0f;
    }
}

void vrRevoluteJoint::solveVelocityConstraints(vrTimeStep step) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const float m1 = b1->invMass(), m2 = b2->invMass();
    const float i1 = b1->invI, i2 = b2->invI;

    if (enableMotor_ && limitState != equalLimits) {
        const float Cdot = b2->angularVelocity - b1->angularVelocity - motorSpeed_;
        float lambda = motorMass * -Cdot;
        const float old = motorImpulse;
        // The motor's torque bound becomes an impulse bound for this step, applied to the running
        // total. With step.dt 0.1 and a maximum torque of 30 the bound is 3: a total of 2.5 and a
        // lambda of 1 end at 3, and only 0.5 is applied.
        const float maxImpulse = step.dt * maxMotorTorque;
        motorImpulse = vrClamp(old + lambda, -maxImpulse, maxImpulse);
        lambda = motorImpulse - old;
        if (!b1->isStatic) {
            b1->angularVelocity -= i1 * lambda;
        }
        if (!b2->isStatic) {
            b2->angularVelocity += i2 * lambda;
        }
    }

    const vrVec2 r1 = mul(b1->transform.R, localAnchor1_ - b1->localCenter());
    const vrVec2 r2 = mul(b2->transform.R, localAnchor2_ - b2->localCenter());
    // The speed at which the two anchors separate. It is read after the motor has acted, so the
    // pin also cancels what the motor did to it.
    const vrVec2 Cdot1 = b2->linearVelocity + cross(b2->angularVelocity, r2) - b1->linearVelocity -
                         cross(b1->angularVelocity, r1);

    if (enableLimit_ && limitState != inactiveLimit) {
        const float Cdot2 = b2->angularVelocity - b1->angularVelocity;
        // Pin and limit are solved as one system, because an impulse at the pin also turns the
        // bodies and a limit impulse also moves the anchors.
        vrVec3 lambda = solve33(mass, -vrVec3(Cdot1.x, Cdot1.y, Cdot2));

        if (limitState == equalLimits) {
            impulse += lambda;
        } else {
            // A lower limit may only push the angle up (total at or above 0) and an upper limit
            // only down. At the lower limit, a total of 2 and a lambda.z of -3 would leave -1, so
            // the limit lets go and -2 is applied to bring its total to 0.
            const float newImpulse = impulse.z + lambda.z;
            const bool pushesWrongWay =
                limitState == atLowerLimit ? newImpulse < 0.0f : newImpulse > 0.0f;
            if (pushesWrongWay) {
                // The limit lets go: take back what it held and solve the pin alone.
                const vrVec2 reduced = solve22(vrVec2(mass.col1.x, mass.col1.y),
                                               vrVec2(mass.col2.x, mass.col2.y), -Cdot1);
                lambda = vrVec3(reduced.x, reduced.y, -impulse.z);
                impulse.x += reduced.x;
                impulse.y += reduced.y;
                impulse.z = 0.0f;
            } else {
                // Accumulated, so that warm starting and the reaction agree with what acted.
                impulse += lambda;
            }
        }

        const vrVec2 P(lambda.x, lambda.y);
        b1->solverAddVelocity(-(m1 * P), -(i1 * (cross(r1, P) + lambda.z)));
        b2->solverAddVelocity(m2 * P, i2 * (cross(r2, P) + lambda.z));
    } else {
        const vrVec2 lambda =
            solve22(vrVec2(mass.col1.x, mass.col1.y), vrVec2(mass.col2.x, mass.col2.y), -Cdot1);
        impulse.x += lambda.x;
        impulse.y += lambda.y;
        b1->solverAddVelocity(-(m1 * lambda), -(i1 * cross(r1, lambda)));
        b2->solverAddVelocity(m2 * lambda, i2 * cross(r2, lambda));
    }
}

// Corrects the angle first and the pin second, because turning the bodies moves their anchors. The
// result is judged on errors measured before each correction, so a pass that repairs a large error
// still returns false and the next one confirms it.
bool vrRevoluteJoint::solvePositionConstraints(float) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const float m1 = b1->invMass(), m2 = b2->invMass();
    const float i1 = b1->invI, i2 = b2->invI;

    float angularError = 0.0f;
    if (enableLimit_ && limitState != inactiveLimit) {
        const float angle = b2->sweep.a - b1->sweep.a - referenceAngle;
        float limitImpulse = 0.0f;
        if (limitState == equalLimits) {
            // Held at the limit value, not at angle 0.
            const float C =
                vrClamp(angle - lowerAngle, -maxAngularCorrection, maxAngularCorrection);
            limitImpulse = -motorMass * C;
            angularError = std::fabs(C);
        } else if (limitState == atLowerLimit) {
            // C is negative when the angle is past the limit. With a lower limit of 0.5 and an
            // angle of 0.3 it is -0.2, the error is 0.2, and the correction leaves angularSlop of
            // it in place. If the angle has since moved clear of the limit, the clamp gives 0.
            float C = angle - lowerAngle;
            angularError = -C;
            C = vrClamp(C + angularSlop, -maxAngularCorrection, 0.0f);
            limitImpulse = -motorMass * C;
        } else {
            // The mirror image of the lower limit: C is positive past the limit, and the impulse
            // turns body 2 back down.
            float C = angle - upperAngle;
            angularError = C;
            C = vrClamp(C - angularSlop, 0.0f, maxAngularCorrection);
            limitImpulse = -motorMass * C;
        }
        if (!b1->isStatic) {
            b1->sweep.a -= i1 * limitImpulse;
            // The arms below are computed from transform.R, which must match the angle just
            // changed.
            b1->synchronizeTransform();
        }
        if (!b2->isStatic) {
            b2->sweep.a += i2 * limitImpulse;
            b2->synchronizeTransform();
        }
    }

    const vrVec2 r1 = mul(b1->transform.R, localAnchor1_ - b1->localCenter());
    const vrVec2 r2 = mul(b2->transform.R, localAnchor2_ - b2->localCenter());
    vrVec2 C = b2->sweep.c + r2 - b1->sweep.c - r1;
    const float positionError = C.length();

    // Pulled far apart: first close half the gap by the masses alone.
    if (C.lengthSquared() > revolutePinStretchSquared) {
        // With inverse masses 1 and 1 and a gap of 4, lambda has size 2 and each body moves 1,
        // leaving a gap of 2. Only the centres shift, so the arms remain valid and just the gap is
        // measured again.
        const vrVec2 lambda = invOrZero(m1 + m2) * -C;
        if (!b1->isStatic) {
            b1->sweep.c -= 0.5f * m1 * lambda;
        }
        if (!b2->isStatic) {
            b2->sweep.c += 0.5f * m2 * lambda;
        }
        C = b2->sweep.c + r2 - b1->sweep.c - r1;
    }

    // The matrix is built afresh and not taken from the mass member, because the arms may have
    // turned since the step began.
    const vrVec2 col1(m1 + m2 + i1 * r1.y * r1.y + i2 * r2.y * r2.y,
                      -i1 * r1.x * r1.y - i2 * r2.x * r2.y);
    const vrVec2 col2(col1.y, m1 + m2 + i1 * r1.x * r1.x + i2 * r2.x * r2.x);
    const vrVec2 lambda = solve22(col1, col2, -C);
    b1->solverMove(-(m1 * lambda), -(i1 * cross(r1, lambda)));
    b2->solverMove(m2 * lambda, i2 * cross(r2, lambda));

    return positionError <= linearSlop && angularError <= angularSlop;
}

void vrRevoluteJoint::clearImpulses() {
    impulse.setZero();
    motorImpulse = 0.0f;
}

}  // namespace varnel
