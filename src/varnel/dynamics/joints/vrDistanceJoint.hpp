#pragma once
// Keeps two anchor points at a fixed distance, rigidly or as a damped spring.
#include <limits>

#include "varnel/dynamics/joints/vrJoint.hpp"

namespace varnel {

class vrDistanceJointDef : public vrJointDef {
public:
    vrVec2 localAnchor1;                                     // in body 1 coordinates
    vrVec2 localAnchor2;                                     // in body 2 coordinates
    float length = std::numeric_limits<float>::quiet_NaN();  // rest distance
    // 0 or less: rigid.
    float frequencyHz = std::numeric_limits<float>::quiet_NaN();
    float dampingRatio = std::numeric_limits<float>::quiet_NaN();
};

class vrDistanceJoint : public vrJoint {
public:
    explicit vrDistanceJoint(const vrDistanceJointDef& def);

    vrVec2 anchor1() const override;
    vrVec2 anchor2() const override;
    vrVec2 reactionForce(float inv_dt) const override;
    float reactionTorque(float inv_dt) const override;
    void initVelocityConstraints(vrTimeStep step) override;
    void solveVelocityConstraints(vrTimeStep step) override;
    bool solvePositionConstraints(float baumgarte) override;
    void clearImpulses() override;

    vrVec2 localAnchor1;
    vrVec2 localAnchor2;
    vrVec2 u;  // unit vector from anchor 1 to anchor 2
    float frequencyHz;
    float dampingRatio;
    float gamma = 0.0f;    // softness
    float bias = 0.0f;     // the spring's velocity bias
    float impulse = 0.0f;  // accumulated
    float mass = 0.0f;     // effective
    float length;
};

}  // namespace varnel
