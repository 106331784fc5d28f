#pragma once
// Pins two bodies together at one point and lets them turn, with an optional angle limit and
// an optional motor.
#include <limits>

#include "varnel/dynamics/joints/vrJoint.hpp"

namespace varnel {

class vrRevoluteJointDef : public vrJointDef {
public:
    vrVec2 localAnchor1;  // the pin in body 1 coordinates
    vrVec2 localAnchor2;  // the pin in body 2 coordinates
    // Body 2's angle relative to body 1 that counts as joint angle 0.
    float referenceAngle = 0.0f;
    bool enableLimit = false;
    float lowerAngle = std::numeric_limits<float>::quiet_NaN();  // radians
    float upperAngle = std::numeric_limits<float>::quiet_NaN();
    bool enableMotor = false;
    float motorSpeed = std::numeric_limits<float>::quiet_NaN();  // radians per second
    float maxMotorTorque = std::numeric_limits<float>::quiet_NaN();
};

class vrRevoluteJoint : public vrJoint {
public:
    explicit vrRevoluteJoint(const vrRevoluteJointDef& def);

    vrVec2 anchor1() const override;
    vrVec2 anchor2() const override;
    vrVec2 reactionForce(float inv_dt) const override;
    float reactionTorque(float inv_dt) const override;
    void initVelocityConstraints(vrTimeStep step) override;
    void solveVelocityConstraints(vrTimeStep step) override;
    bool solvePositionConstraints(float baumgarte) override;
    void clearImpulses() override;

    virtual float jointAngle() const;
    virtual float jointSpeed() const;
    virtual bool isLimitEnabled() const { return enableLimit_; }
    // The setters wake both bodies first.
    virtual void enableLimit(bool flag);
    virtual float lowerLimit() const { return lowerAngle; }
    virtual float upperLimit() const { return upperAngle; }
    virtual void setLimits(float lower, float upper);
    virtual bool isMotorEnabled() const { return enableMotor_; }
    virtual void enableMotor(bool flag);
    virtual void setMotorSpeed(float speed);
    virtual float motorSpeed() const { return motorSpeed_; }
    virtual void setMaxMotorTorque(float torque);
    // The accumulated motor impulse, not divided by the step.
    virtual float motorTorque() const { return motorImpulse; }
    virtual vrVec2 localAnchor1() const { return localAnchor1_; }
    virtual vrVec2 localAnchor2() const { return localAnchor2_; }

    vrVec2 localAnchor1_;
    vrVec2 localAnchor2_;
    vrVec3 impulse;  // x, y: the pin; z: the limit
    float motorImpulse = 0.0f;
    vrMat33 mass;  // effective mass of pin and limit
    float motorMass = 0.0f;
    bool enableMotor_;
    float maxMotorTorque;
    float motorSpeed_;
    bool enableLimit_;
    float referenceAngle;
    float lowerAngle;
    float upperAngle;
    vrLimitState limitState = inactiveLimit;
};

}  // namespace varnel
