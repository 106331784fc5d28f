/*
 * Ties two joint coordinates together by one constraint row J that acts on both bodies at once.
 * The constructor picks the revolute or prismatic pointer for each side and records the coordinate
 * sum to hold. Each step initVelocityConstraints must rebuild J and mass before the velocity and
 * position solvers use them. The coupled joints and their ground bodies are kept as plain pointers
 * and read during the solve, so they must outlive the gear.
 */
#include "varnel/dynamics/joints/vrGearJoint.hpp"

#include "varnel/dynamics/joints/vrPrismaticJoint.hpp"
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"
#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

namespace {

// The coupled joint, checked: a gear reads its anchors and coordinate every step.
const vrJoint& coupled(const vrJoint* joint) {
    if (!joint || (joint->type() != revoluteJoint && joint->type() != prismaticJoint)) {
        throw vrJointException("Gear joint needs a revolute or prismatic joint on each side.");
    }
    return *joint;
}

// The gear's own bodies are the coupled joints' second bodies; the definition's are unused.
vrJointDef sidesOf(const vrGearJointDef& def) {
    vrJointDef sides;
    sides.type = def.type;
    sides.userData = def.userData;
    sides.body1 = coupled(def.joint1).body2();
    sides.body2 = coupled(def.joint2).body2();
    sides.collideConnected = def.collideConnected;
    return sides;
}

}  // namespace

// The base is initialised before the members, so sidesOf has refused a null or unsuitable joint
// before ground1 and ground2 read through it and before the casts below.
vrGearJoint::vrGearJoint(const vrGearJointDef& def)
    : vrJoint(sidesOf(def)),
      ground1(def.joint1->body1()),
      ground2(def.joint2->body1()),
      ratio_(def.ratio) {
    if (def.joint1->type() == revoluteJoint) {
        revolute1 = static_cast<vrRevoluteJoint*>(def.joint1);
        groundAnchor1 = revolute1->localAnchor1();
        localAnchor1 = revolute1->localAnchor2();
    } else {
        prismatic1 = static_cast<vrPrismaticJoint*>(def.joint1);
        groundAnchor1 = prismatic1->localAnchor1();
        localAnchor1 = prismatic1->localAnchor2();
    }
    if (def.joint2->type() == revoluteJoint) {
        revolute2 = static_cast<vrRevoluteJoint*>(def.joint2);
        groundAnchor2 = revolute2->localAnchor1();
        localAnchor2 = revolute2->localAnchor2();
    } else {
        prismatic2 = static_cast<vrPrismaticJoint*>(def.joint2);
        groundAnchor2 = prismatic2->localAnchor1();
        localAnchor2 = prismatic2->localAnchor2();
    }
    // Whatever pose the joints have now becomes the one to keep: coordinates 0.5 and 2 with ratio
    // 3 give 6.5.
    constant = coordinate1() + ratio_ * coordinate2();
}

float vrGearJoint::coordinate1() const {
    return revolute1 ? revolute1->jointAngle() : prismatic1->jointTranslation();
}

float vrGearJoint::coordinate2() const {
    return revolute2 ? revolute2->jointAngle() : prismatic2->jointTranslation();
}

bool vrGearJoint::couples(const vrJoint* joint) const {
    // The cast gives the two pointer types a common base, which the conditional needs.
    const vrJoint* side1 = revolute1 ? static_cast<const vrJoint*>(revolute1) : prismatic1;
    const vrJoint* side2 = revolute2 ? static_cast<const vrJoint*>(revolute2) : prismatic2;
    return joint == side1 || joint == side2;
}

vrVec2 vrGearJoint::anchor1() const { return body1_->getWorldPoint(localAnchor1); }

vrVec2 vrGearJoint::anchor2() const { return body2_->getWorldPoint(localAnchor2); }

vrVec2 vrGearJoint::reactionForce(float inv_dt) const { return (inv_dt * impulse) * J.linear2; }

float vrGearJoint::reactionTorque(float inv_dt) const {
    // The torque left once the linear part acting at the anchor is taken out. A revolute side has
    // no linear part, so -ratio * impulse remains; for a prismatic side the two terms cancel while
    // the body keeps the angle J was built with.
    const vrVec2 r = mul(body2_->transform.R, localAnchor2 - body2_->localCenter());
    const vrVec2 P = impulse * J.linear2;
    return inv_dt * (impulse * J.angular2 - cross(r, P));
}

void vrGearJoint::initVelocityConstraints(vrTimeStep step) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    float K = 0.0f;
    // The revolute branches write no linear part and rely on this zero.
    J.setZero();

    if (revolute1) {
        J.angular1 = -1.0f;
        K += b1->invI;
    } else {
        // The axis is fixed in the ground body and turns with it, yet the ground itself gets no
        // impulse from the gear.
        const vrVec2 ug = mul(ground1->transform.R, prismatic1->localXAxis1());
        const vrVec2 r = mul(b1->transform.R, localAnchor1 - b1->localCenter());
        const float crug = cross(r, ug);
        J.linear1 = -ug;
        J.angular1 = -crug;
        K += b1->invMass() + b1->invI * crug * crug;
    }

    if (revolute2) {
        J.angular2 = -ratio_;
        K += ratio_ * ratio_ * b2->invI;
    } else {
        const vrVec2 ug = mul(ground2->transform.R, prismatic2->localXAxis1());
        const vrVec2 r = mul(b2->transform.R, localAnchor2 - b2->localCenter());
        const float crug = cross(r, ug);
        J.linear2 = -ratio_ * ug;
        J.angular2 = -ratio_ * crug;
        K += ratio_ * ratio_ * (b2->invMass() + b2->invI * crug * crug);
    }

    mass = invOrZero(K);

    if (step.warmStarting) {
        // Kept whole from step to step: the gear's impulse is not scaled by dtRatio.
        b1->solverAddVelocity((b1->invMass() * impulse) * J.linear1,
                              b1->invI * impulse * J.angular1);
        b2->solverAddVelocity((b2->invMass() * impulse) * J.linear2,
                              b2->invI * impulse * J.angular2);
    } else {
        impulse = 0.0f;
    }
}

void vrGearJoint::solveVelocityConstraints(vrTimeStep) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const float Cdot = dot(J.linear1, b1->linearVelocity) + J.angular1 * b1->angularVelocity +
                       dot(J.linear2, b2->linearVelocity) + J.angular2 * b2->angularVelocity;
    const float lambda = -mass * Cdot;
    impulse += lambda;
    b1->solverAddVelocity((b1->invMass() * lambda) * J.linear1, b1->invI * lambda * J.angular1);
    b2->solverAddVelocity((b2->invMass() * lambda) * J.linear2, b2->invI * lambda * J.angular2);
}

bool vrGearJoint::solvePositionConstraints(float) {
    vrBody* b1 = body1_;
    vrBody* b2 = body2_;
    const float C = constant - (coordinate1() + ratio_ * coordinate2());
    // J holds the negated coordinate rates, so it is the rate of C with the grounds at rest. Two
    // revolute sides with invI 1 and ratio 3 have K = 10 and mass 0.1: a C of -0.1 gives lambda
    // 0.01, turns of -0.01 and -0.03, and a sum lower by 0.01 + 3 * 0.03 = 0.1.
    const float lambda = -mass * C;
    b1->solverMove((b1->invMass() * lambda) * J.linear1, b1->invI * lambda * J.angular1);
    b2->solverMove((b2->invMass() * lambda) * J.linear2, b2->invI * lambda * J.angular2);
    // Reports success whatever C was, so the gear itself does not ask for further passes.
    return true;
}

void vrGearJoint::clearImpulses() { impulse = 0.0f; }

}  // namespace varnel
