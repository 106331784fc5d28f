#pragma once
// Lets body 2 slide along an axis fixed in body 1 without turning against it, with an
// optional translation limit and motor.
#include <limits>

#include "varnel/dynamics/joints/vrJoint.hpp"

namespace varnel {

class vrPrismaticJointDef : public vrJointDef {
public:
    vrVec2 localAnchor1;
    vrVec2 localAnchor2;
    vrVec2 localAxis1;  // in body 1 coordinates, used as given (not normalised)
    float referenceAngle = std::numeric_limits<float>::quiet_NaN();  // relative angle held
    bool enableLimit = false;
    float lowerTranslation = std::numeric_limits<float>::quiet_NaN();
    float upperTranslation = std::numeric_limits<float>::quiet_NaN();
    bool enableMotor = false;
    float maxMotorForce = std::numeric_limits<float>::quiet_NaN();
    float motorSpeed = std::numeric_limits<float>::quiet_NaN();
};

class vrPrismaticJoint : public vrSlidingJoint {
public:
    explicit vrPrismaticJoint(const vrPrismaticJointDef& def);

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
    virtual vrVec2 localXAxis1() const { return localXAxis1_; }
    virtual vrVec2 localYAxis1() const { return localYAxis1_; }
    virtual vrVec2 localAnchor1() const { return localAnchor1_; }
    virtual vrVec2 localAnchor2() const { return localAnchor2_; }

    vrVec2 localAnchor1_;
    vrVec2 localAnchor2_;
    vrVec2 localXAxis1_;
    vrVec2 localYAxis1_;  // the axis a quarter turn counter-clockwise
    float referenceAngle;
    vrMat33 K;
    vrVec3 impulse;  // x perpendicular, y angular, z limit
};

}  // namespace varnel
