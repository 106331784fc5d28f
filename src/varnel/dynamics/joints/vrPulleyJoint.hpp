#pragma once
// Hangs two bodies on ropes over two fixed ground points so that length1 + ratio * length2
// stays constant, with a largest length per rope.
#include <limits>

#include "varnel/dynamics/joints/vrJoint.hpp"

namespace varnel {

class vrPulleyJointDef : public vrJointDef {
public:
    vrVec2 groundAnchor1;  // the fixed pulley points, world coordinates
    vrVec2 groundAnchor2;
    vrVec2 localAnchor1;  // where the ropes hold each body
    vrVec2 localAnchor2;
    float length1 = std::numeric_limits<float>::quiet_NaN();  // initial rope length, body 1's side
    float maxLength1 = std::numeric_limits<float>::quiet_NaN();
    float length2 = std::numeric_limits<float>::quiet_NaN();
    float maxLength2 = std::numeric_limits<float>::quiet_NaN();
    float ratio = std::numeric_limits<float>::quiet_NaN();
};

class vrPulleyJoint : public vrJoint {
public:
    explicit vrPulleyJoint(const vrPulleyJointDef& def);

    vrVec2 anchor1() const override;
    vrVec2 anchor2() const override;
    vrVec2 reactionForce(float inv_dt) const override;
    float reactionTorque(float inv_dt) const override;
    void initVelocityConstraints(vrTimeStep step) override;
    void solveVelocityConstraints(vrTimeStep step) override;
    bool solvePositionConstraints(float baumgarte) override;
    void clearImpulses() override;

    // The pulley points in world coordinates.
    virtual vrVec2 groundAnchor1() const;
    virtual vrVec2 groundAnchor2() const;
    // Current rope lengths.
    virtual float length1() const;
    virtual float length2() const;
    virtual float ratio() const { return ratio_; }
    virtual vrVec2 localAnchor1() const { return localAnchor1_; }
    virtual vrVec2 localAnchor2() const { return localAnchor2_; }

    vrBody* ground;         // the world's ground body
    vrVec2 groundAnchor1_;  // relative to the ground body's origin
    vrVec2 groundAnchor2_;
    vrVec2 localAnchor1_;
    vrVec2 localAnchor2_;
    vrVec2 u1;  // rope directions, from the pulley point to the body
    vrVec2 u2;
    float constant;  // length1 + ratio * length2
    float ratio_;
    float maxLength1;
    float maxLength2;
    float pulleyMass = 0.0f;
    float limitMass1 = 0.0f;
    float limitMass2 = 0.0f;
    float impulse = 0.0f;
    float limitImpulse1 = 0.0f;
    float limitImpulse2 = 0.0f;
    vrLimitState state = inactiveLimit;
    vrLimitState limitState1 = inactiveLimit;
    vrLimitState limitState2 = inactiveLimit;
};

}  // namespace varnel
