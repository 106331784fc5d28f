#pragma once
// Keeps a point of body 2 on a line fixed in body 1 while both turn freely, with an optional
// translation limit and motor.
#include <limits>

#include "varnel/dynamics/joints/vrJoint.hpp"

namespace varnel {

class vrLineJointDef : public vrJointDef {
public:
    vrVec2 localAnchor1;
    vrVec2 localAnchor2;
    vrVec2 localAxis1;  // the line's direction in body 1 coordinates, used as given
    bool enableLimit = false;
    float lowerTranslation = std::numeric_limits<float>::quiet_NaN();
    float upperTranslation = std::numeric_limits<float>::quiet_NaN();
    bool enableMotor = false;
    float maxMotorForce = std::numeric_limits<float>::quiet_NaN();
    float motorSpeed = std::numeric_limits<float>::quiet_NaN();
};

class vrLineJoint : public vrSlidingJoint {
public:
    explicit vrLineJoint(const vrLineJointDef& def);

    vrVec2 anchor1() const override;
    vrVec2 anchor2() const override;
    vrVec2 reactionForce(float inv_dt) const override;
    float reactionTorque(float inv_dt) const override;
    void initVelocityConstraints(vrTimeStep step) override;
    void solveVelocityConstraints(vrTimeStep step) override;
    bool solvePositionConstraints(float baumgarte) override;
    void clearImpulses() override;

    virtual float jointTranslation() const;
    virtual float jointSpeed() const;

    vrVec2 localAnchor1;
    vrVec2 localAnchor2;
    vrVec2 localXAxis1;
    vrVec2 localYAxis1;  // the axis a quarter turn counter-clockwise
    vrMat22 K;
    vrVec2 impulse;  // x perpendicular, y limit
};

}  // namespace varnel
