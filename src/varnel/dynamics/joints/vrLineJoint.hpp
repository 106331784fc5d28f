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

class vrLineJoint : public vrJoint {
public:
    explicit vrLineJoint(const vrLineJointDef& def);

    vrVec2 anchor1() const override;
    vrVec2 anchor2() const override;
    vrVec2 reactionForce(float inv_dt) const override;
    float reactionTorque(float inv_dt) const override;
    void initVelocityConstraints(vrTimeStep step) override;
    void solveVelocityConstraints(vrTimeStep step) override;
    bool solvePositionConstraints(float baumgarte) override;

    virtual float jointTranslation() const;
    virtual float jointSpeed() const;
    virtual bool isLimitEnabled() const { return enableLimit_; }
    // The setters wake both bodies first.
    virtual void enableLimit(bool flag);
    virtual float lowerLimit() const { return lowerTranslation; }
    virtual float upperLimit() const { return upperTranslation; }
    virtual void setLimits(float lower, float upper);
    virtual bool isMotorEnabled() const { return enableMotor_; }
    virtual void enableMotor(bool flag);
    virtual float motorSpeed() const { return motorSpeed_; }
    virtual void setMotorSpeed(float speed);
    // A negative force is taken as 0.
    virtual void setMaxMotorForce(float force);
    // The accumulated motor impulse, not divided by the step.
    virtual float motorForce() const { return motorImpulse; }

    vrVec2 localAnchor1;
    vrVec2 localAnchor2;
    vrVec2 localXAxis1;
    vrVec2 localYAxis1;  // the axis a quarter turn counter-clockwise
    vrVec2 axis;  // world axes
    vrVec2 perp;
    float s1 = 0.0f, s2 = 0.0f;  // lever arms of the perpendicular row
    float a1 = 0.0f, a2 = 0.0f;  // and of the axial row
    vrMat22 K;
    vrVec2 impulse;  // x perpendicular, y limit
    float motorMass = 0.0f;
    float motorImpulse = 0.0f;
    float lowerTranslation;
    float upperTranslation;
    float maxMotorForce;
    float motorSpeed_;
    bool enableLimit_;
    bool enableMotor_;
    vrLimitState limitState = inactiveLimit;
};

}  // namespace varnel
