#pragma once
// Pulls a point of body 2 towards a movable target with a soft spring limited by a largest
// force. Body 1 takes no part.
#include <limits>

#include "varnel/dynamics/joints/vrJoint.hpp"

namespace varnel {

class vrMouseJointDef : public vrJointDef {
public:
    vrVec2 target;  // world coordinates; also the grabbed point at creation
    float maxForce = std::numeric_limits<float>::quiet_NaN();
    float frequencyHz = std::numeric_limits<float>::quiet_NaN();
    float dampingRatio = std::numeric_limits<float>::quiet_NaN();
    bool ignoreRotation = false;  // never turns body 2
};

class vrMouseJoint : public vrJoint {
public:
    explicit vrMouseJoint(const vrMouseJointDef& def);

    // The target, not a body point.
    vrVec2 anchor1() const override;
    vrVec2 anchor2() const override;
    vrVec2 reactionForce(float inv_dt) const override;
    float reactionTorque(float inv_dt) const override;
    void initVelocityConstraints(vrTimeStep step) override;
    void solveVelocityConstraints(vrTimeStep step) override;
    bool solvePositionConstraints(float baumgarte) override;
    void clearImpulses() override;

    // Wakes body 2 when it sleeps.
    virtual void setTarget(vrVec2 point);
    // Moves the grabbed point to the given world point.
    virtual void setAnchor(vrVec2 point);

    bool ignoreRotation;
    vrVec2 localAnchor;  // the grabbed point in body 2 coordinates
    vrVec2 target;
    vrVec2 impulse;
    vrMat22 mass;
    vrVec2 C;  // position error
    float maxForce;
    float frequencyHz;
    float dampingRatio;
    float beta = 0.0f;
    float gamma = 0.0f;
};

}  // namespace varnel
