#pragma once
// What every joint kind shares: the definition it is built from, the base class with its list
// links and its two body-list nodes, and the passes the island solver drives.
#include <cmath>
#include <cstdint>
#include <memory>

#include "qk/core/Exception.hpp"
#include "varnel/common/vrMath.hpp"
#include "varnel/dynamics/vrTimeStep.hpp"

namespace varnel {

class vrBody;
class vrJoint;

QK_DECLARE_EXCEPTION(vrJointException, qk::Exception,
                     "varnel.dynamics.joints.vrJoint.vrJointException");

enum vrJointType : std::int32_t {
    unknownJoint = 0,
    revoluteJoint = 1,
    prismaticJoint = 2,
    distanceJoint = 3,
    pulleyJoint = 4,
    mouseJoint = 5,
    gearJoint = 6,
    lineJoint = 7,
};

enum vrLimitState : std::int32_t {
    inactiveLimit = 0,
    atLowerLimit = 1,
    atUpperLimit = 2,
    equalLimits = 3,
};

// Filled by the caller and read only while the world creates the joint. Each kind derives its
// own definition; the caller sets type to that kind's number.
class vrJointDef {
public:
    virtual ~vrJointDef() = default;

    vrJointType type = unknownJoint;
    void* userData = nullptr;
    vrBody* body1 = nullptr;
    vrBody* body2 = nullptr;
    // False: the two bodies' shapes never form contacts while the joint exists.
    bool collideConnected = false;
};

// A joint's node in one body's joint list.
struct vrJointEdge {
    vrBody* other = nullptr;  // the body at the other end
    vrJoint* joint = nullptr;
    vrJointEdge* prev = nullptr;
    vrJointEdge* next = nullptr;
};

// A joint's solves change the velocities and poses of its dynamic bodies only: a static body
// is never moved, whatever its partner holds.
class vrJoint {
public:
    // Builds the joint of the definition's kind; "Unknown joint type." for any other type.
    static std::unique_ptr<vrJoint> create(const vrJointDef& def);

    virtual ~vrJoint() = default;
    vrJoint(const vrJoint&) = delete;
    vrJoint& operator=(const vrJoint&) = delete;

    virtual vrJointType type() const { return type_; }
    virtual vrBody* body1() const { return body1_; }
    virtual vrBody* body2() const { return body2_; }
    virtual vrJointEdge* node1() { return &node1_; }
    virtual vrJointEdge* node2() { return &node2_; }
    // The node stays owned by the joint; only its links are taken over.
    virtual void setNode1(const vrJointEdge& edge) { node1_ = edge; }
    virtual bool islandFlag() const { return islandFlag_; }
    virtual void setIslandFlag(bool flag) { islandFlag_ = flag; }
    virtual bool collideConnected() const { return collideConnected_; }
    // World anchors on body 1 and body 2.
    virtual vrVec2 anchor1() const = 0;
    virtual vrVec2 anchor2() const = 0;
    virtual vrVec2 reactionForce(float inv_dt) const = 0;
    virtual float reactionTorque(float inv_dt) const = 0;
    virtual void initVelocityConstraints(vrTimeStep step) = 0;
    virtual void solveVelocityConstraints(vrTimeStep step) = 0;
    // True when the joint's error is within tolerance.
    virtual bool solvePositionConstraints(float baumgarte) = 0;
    // Forgets the accumulated impulses, so that the next step starts from none: they are what
    // a solve that ran away left, and warm started they would kick it off again.
    virtual void clearImpulses() = 0;

    void* userData;
    vrJoint* prev = nullptr;  // the world's joint list
    vrJoint* next = nullptr;
    vrVec2 localCenter1, localCenter2;  // cached by the kinds that use them
    float invMass1 = 0.0f, invI1 = 0.0f, invMass2 = 0.0f, invI2 = 0.0f;

protected:
    explicit vrJoint(const vrJointDef& def);

    // Solves the 2x2 block (col1.x col2.x / col1.y col2.y) for b. A singular block (a
    // direction in which neither body can move) gives no impulse rather than infinities.
    static vrVec2 solve22(const vrVec2& col1, const vrVec2& col2, const vrVec2& b);
    static vrVec3 solve33(const vrMat33& K, const vrVec3& b);
    // a/k, or 0 for an effective mass of nothing (1/k is invOrZero, vrMath.hpp).
    static float divOrZero(float a, float k) {
        const float x = k != 0.0f ? a / k : 0.0f;
        return std::isfinite(x) ? x : 0.0f;
    }
    // A motor value left unset (NaN) in the definition of a joint whose motor is off: 0, so
    // that enabling the motor later without setting it gives a motor that does nothing rather
    // than NaN impulses. (Unset limits need no such care: against NaN no limit is ever
    // reached.)
    static float unsetAsZero(float value) { return value != value ? 0.0f : value; }
    // Moves state to where value stands against [lower, upper]; limits closer than tolerance
    // count as equal. True when the limit's accumulated impulse no longer applies.
    static bool trackLimit(vrLimitState& state, float value, float lower, float upper,
                           float tolerance);
    void wakeBodies() const;

    vrJointType type_;
    vrJointEdge node1_;  // in body 1's list, other = body 2
    vrJointEdge node2_;  // in body 2's list, other = body 1
    vrBody* body1_;
    vrBody* body2_;
    bool islandFlag_ = false;
    bool collideConnected_;
};

// The translation limit and motor of the joints that slide body 2 along an axis fixed in
// body 1 (the prismatic and the line joint), and the steps of their solves that are the same.
class vrSlidingJoint : public vrJoint {
public:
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

    vrVec2 axis;  // world axes
    vrVec2 perp;
    float s1 = 0.0f, s2 = 0.0f;  // lever arms of the perpendicular row
    float a1 = 0.0f, a2 = 0.0f;  // and of the axial row
    float motorMass = 0.0f;
    float motorImpulse = 0.0f;
    float lowerTranslation;
    float upperTranslation;
    float maxMotorForce;
    float motorSpeed_;
    bool enableLimit_;
    bool enableMotor_;
    vrLimitState limitState = inactiveLimit;

protected:
    // Def: either kind's definition; both name the limit and motor fields alike.
    template <class Def>
    explicit vrSlidingJoint(const Def& def)
        : vrJoint(def),
          lowerTranslation(def.lowerTranslation),
          upperTranslation(def.upperTranslation),
          maxMotorForce(motorLimit(unsetAsZero(def.maxMotorForce))),
          motorSpeed_(unsetAsZero(def.motorSpeed)),
          enableLimit_(def.enableLimit),
          enableMotor_(def.enableMotor) {}

    // The largest motor force as stored: the value given, a negative one taken as 0.
    static float motorLimit(float force) { return force < 0.0f ? 0.0f : force; }
    // The axis as the solvers need it: of unit length. One that is already, within rounding,
    // stays exactly as given; a longer or shorter one would scale the rows and, at high
    // iteration counts, drive the solve apart.
    static vrVec2 unitAxis(vrVec2 axis);
    // One motor row: adds to the accumulated impulse, kept within +-maxImpulse, and returns
    // the part added.
    static float motorRow(float& accumulated, float mass, float speed, float Cdot,
                          float maxImpulse);

    // The correction a translation limit asks for along its axis.
    struct vrAxisLimitError {
        float C = 0.0f;  // clamped to the largest correction
        float error = 0.0f;
        bool active = false;
    };
    static vrAxisLimitError axisLimitError(float translation, float lower, float upper);

    // Position along, and speed along, the axis (in body 1 coordinates) of the anchor of
    // body 2 against the anchor of body 1.
    float axisTranslation(vrVec2 localAnchor1, vrVec2 localAnchor2, vrVec2 localAxis1) const;
    float axisSpeed(vrVec2 localAnchor1, vrVec2 localAnchor2, vrVec2 localAxis1) const;
};

}  // namespace varnel
