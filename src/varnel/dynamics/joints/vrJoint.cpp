#include "varnel/dynamics/joints/vrJoint.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "varnel/dynamics/joints/vrDistanceJoint.hpp"
#include "varnel/dynamics/joints/vrGearJoint.hpp"
#include "varnel/dynamics/joints/vrLineJoint.hpp"
#include "varnel/dynamics/joints/vrMouseJoint.hpp"
#include "varnel/dynamics/joints/vrPrismaticJoint.hpp"
#include "varnel/dynamics/joints/vrPulleyJoint.hpp"
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"
#include "varnel/dynamics/vrBody.hpp"

namespace varnel {

namespace {

// The definition taken as the class its type names; a definition of another class is refused
// before any constructor reads from it.
template <class Joint, class Def>
std::unique_ptr<vrJoint> build(const vrJointDef& def) {
    const Def* kind = dynamic_cast<const Def*>(&def);
    if (!kind) throw vrJointException("Joint definition does not match its type.");
    // A gear finds its bodies through the joints it couples; every other kind needs both.
    if constexpr (!std::is_same_v<Def, vrGearJointDef>) {
        if (!def.body1 || !def.body2) throw vrJointException("Joint definition needs two bodies.");
    }
    return std::make_unique<Joint>(*kind);
}

}  // namespace

vrJoint::vrJoint(const vrJointDef& def)
    : userData(def.userData),
      type_(def.type),
      body1_(def.body1),
      body2_(def.body2),
      collideConnected_(def.collideConnected) {}

std::unique_ptr<vrJoint> vrJoint::create(const vrJointDef& def) {
    switch (def.type) {
        case revoluteJoint:
            return build<vrRevoluteJoint, vrRevoluteJointDef>(def);
        case prismaticJoint:
            return build<vrPrismaticJoint, vrPrismaticJointDef>(def);
        case distanceJoint:
            return build<vrDistanceJoint, vrDistanceJointDef>(def);
        case pulleyJoint:
            return build<vrPulleyJoint, vrPulleyJointDef>(def);
        case mouseJoint:
            return build<vrMouseJoint, vrMouseJointDef>(def);
        case gearJoint:
            return build<vrGearJoint, vrGearJointDef>(def);
        case lineJoint:
            return build<vrLineJoint, vrLineJointDef>(def);
        default:
            throw vrJointException("Unknown joint type.");
    }
}

vrVec2 vrJoint::solve22(const vrVec2& col1, const vrVec2& col2, const vrVec2& b) {
    const float det = col1.x * col2.y - col2.x * col1.y;
    if (det == 0.0f) return vrVec2();
    return vrVec2((col2.y * b.x - col2.x * b.y) / det, (col1.x * b.y - col1.y * b.x) / det);
}

vrVec3 vrJoint::solve33(const vrMat33& K, const vrVec3& b) {
    if (dot(K.col1, cross(K.col2, K.col3)) == 0.0f) return vrVec3();
    return K.solve33(b);
}

bool vrJoint::trackLimit(vrLimitState& state, float value, float lower, float upper,
                         float tolerance) {
    if (std::fabs(upper - lower) < tolerance) {
        state = equalLimits;
        return false;
    }
    if (value <= lower) {
        const bool entered = state != atLowerLimit;
        state = atLowerLimit;
        return entered;
    }
    if (value >= upper) {
        const bool entered = state != atUpperLimit;
        state = atUpperLimit;
        return entered;
    }
    state = inactiveLimit;
    return true;
}

float vrSlidingJoint::motorRow(float& accumulated, float mass, float speed, float Cdot,
                               float maxImpulse) {
    const float lambda = mass * (speed - Cdot);
    const float old = accumulated;
    accumulated = vrClamp(old + lambda, -maxImpulse, maxImpulse);
    return accumulated - old;
}

vrSlidingJoint::vrAxisLimitError vrSlidingJoint::axisLimitError(float translation, float lower,
                                                                float upper) {
    vrAxisLimitError e;
    if (std::fabs(upper - lower) < equalTranslationLimitTolerance) {
        // Held at the limit value, not at translation 0.
        const float C = translation - lower;
        e.C = vrClamp(C, -maxLinearCorrection, maxLinearCorrection);
        e.error = std::fabs(C);
        e.active = true;
    } else if (translation <= lower) {
        e.C = vrClamp(translation - lower + linearSlop, -maxLinearCorrection, 0.0f);
        e.error = lower - translation;
        e.active = true;
    } else if (translation >= upper) {
        e.C = vrClamp(translation - upper - linearSlop, 0.0f, maxLinearCorrection);
        e.error = translation - upper;
        e.active = true;
    }
    return e;
}

void vrJoint::wakeBodies() const {
    body1_->wakeUp();
    body2_->wakeUp();
}

void vrSlidingJoint::enableLimit(bool flag) {
    wakeBodies();
    enableLimit_ = flag;
}

void vrSlidingJoint::setLimits(float lower, float upper) {
    wakeBodies();
    lowerTranslation = lower;
    upperTranslation = upper;
}

void vrSlidingJoint::enableMotor(bool flag) {
    wakeBodies();
    enableMotor_ = flag;
}

void vrSlidingJoint::setMotorSpeed(float speed) {
    wakeBodies();
    motorSpeed_ = speed;
}

void vrSlidingJoint::setMaxMotorForce(float force) {
    wakeBodies();
    maxMotorForce = motorLimit(force);
}

float vrSlidingJoint::axisTranslation(vrVec2 localAnchor1, vrVec2 localAnchor2,
                                      vrVec2 localAxis1) const {
    const vrVec2 p1 = body1_->getWorldPoint(localAnchor1);
    const vrVec2 p2 = body2_->getWorldPoint(localAnchor2);
    return dot(p2 - p1, body1_->getWorldVector(localAxis1));
}

float vrSlidingJoint::axisSpeed(vrVec2 localAnchor1, vrVec2 localAnchor2, vrVec2 localAxis1) const {
    const vrBody* b1 = body1_;
    const vrBody* b2 = body2_;
    const vrVec2 r1 = mul(b1->transform.R, localAnchor1 - b1->localCenter());
    const vrVec2 r2 = mul(b2->transform.R, localAnchor2 - b2->localCenter());
    const vrVec2 d = b2->sweep.c + r2 - b1->sweep.c - r1;
    const vrVec2 ax = b1->getWorldVector(localAxis1);
    const vrVec2 v1 = b1->linearVelocity;
    const vrVec2 v2 = b2->linearVelocity;
    const float w1 = b1->angularVelocity;
    const float w2 = b2->angularVelocity;
    return dot(d, cross(w1, ax)) + dot(ax, v2 + cross(w2, r2) - v1 - cross(w1, r1));
}

}  // namespace varnel
