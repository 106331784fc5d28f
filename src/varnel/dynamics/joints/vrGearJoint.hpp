#pragma once
// Couples two revolute or prismatic joints so that coordinate1 + ratio * coordinate2 stays
// constant. Each coupled joint's body 1 is that side's ground; the gear acts on the coupled
// joints' second bodies.
#include "varnel/dynamics/joints/vrJoint.hpp"

namespace varnel {

class vrRevoluteJoint;
class vrPrismaticJoint;

class vrGearJointDef : public vrJointDef {
public:
    vrGearJointDef() { type = gearJoint; }

    vrJoint* joint1 = nullptr;  // each a revolute or a prismatic joint
    vrJoint* joint2 = nullptr;
    float ratio = 1.0f;
};

// The gear's constraint row.
struct vrJacobian {
    vrVec2 linear1;
    float angular1 = 0.0f;
    vrVec2 linear2;
    float angular2 = 0.0f;

    void setZero() { *this = vrJacobian{}; }
};

class vrGearJoint : public vrJoint {
public:
    // Refuses (vrJointException) a side that is missing or neither revolute nor prismatic.
    explicit vrGearJoint(const vrGearJointDef& def);

    vrVec2 anchor1() const override;
    vrVec2 anchor2() const override;
    vrVec2 reactionForce(float inv_dt) const override;
    float reactionTorque(float inv_dt) const override;
    void initVelocityConstraints(vrTimeStep step) override;
    void solveVelocityConstraints(vrTimeStep step) override;
    bool solvePositionConstraints(float baumgarte) override;
    void clearImpulses() override;

    virtual float ratio() const { return ratio_; }
    // Whether joint is one of the two this gear couples.
    bool couples(const vrJoint* joint) const;

    vrBody* ground1;  // body 1 of each coupled joint
    vrBody* ground2;
    vrRevoluteJoint* revolute1 = nullptr;  // of each pair, one is null
    vrPrismaticJoint* prismatic1 = nullptr;
    vrRevoluteJoint* revolute2 = nullptr;
    vrPrismaticJoint* prismatic2 = nullptr;
    vrVec2 groundAnchor1;  // the coupled joints' first anchors
    vrVec2 groundAnchor2;
    vrVec2 localAnchor1;  // the coupled joints' second anchors
    vrVec2 localAnchor2;
    vrJacobian J;
    float constant;
    float ratio_;
    float mass = 0.0f;
    float impulse = 0.0f;

private:
    float coordinate1() const;
    float coordinate2() const;
};

}  // namespace varnel
