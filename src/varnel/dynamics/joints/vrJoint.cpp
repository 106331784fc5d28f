#include "varnel/dynamics/joints/vrJoint.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "varnel/common/vrChecks.hpp"
#include "varnel/common/vrConstants.hpp"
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
constexpr const char* creating = "createJoint";

// A 2x2 or 3x3 solve whose residual is larger than this share of the right side has not
// solved it.
constexpr float badResidual = 1e-2f;

// The fields each kind reads from its definition: unset ones (NaN) among them. The limit and
// motor values may be left unset while the limit or the motor is off (they are read once it is
// turned on); a value given must be finite all the same.
void checkOptional(bool needed, const char* name, float value) {
    if (needed || !std::isnan(value)) checkFinite(creating, name, value);
}

void checkFields(const vrDistanceJointDef& def) {
    checkFinite(creating, "localAnchor1", def.localAnchor1);
    checkFinite(creating, "localAnchor2", def.localAnchor2);
    checkNotNegative(creating, "length", def.length);
    checkFinite(creating, "frequencyHz", def.frequencyHz);
    if (def.frequencyHz > 0.0f) {
        checkNotNegative(creating, "dampingRatio", def.dampingRatio);
    } else {
        checkOptional(false, "dampingRatio", def.dampingRatio);
    }
}

void checkFields(const vrRevoluteJointDef& def) {
    checkFinite(creating, "localAnchor1", def.localAnchor1);
    checkFinite(creating, "localAnchor2", def.localAnchor2);
    checkFinite(creating, "referenceAngle", def.referenceAngle);
    checkOptional(def.enableLimit, "lowerAngle", def.lowerAngle);
    checkOptional(def.enableLimit, "upperAngle", def.upperAngle);
    checkOptional(def.enableMotor, "motorSpeed", def.motorSpeed);
    checkOptional(def.enableMotor, "maxMotorTorque", def.maxMotorTorque);
}

template <class Def>
void checkSlidingFields(const Def& def) {
    checkFinite(creating, "localAnchor1", def.localAnchor1);
    checkFinite(creating, "localAnchor2", def.localAnchor2);
    checkFinite(creating, "localAxis1", def.localAxis1);
    if (def.localAxis1.lengthSquared() == 0.0f) {
        throw vrInvalidValueException("createJoint: localAxis1 must not be (0, 0)");
    }
    checkOptional(def.enableLimit, "lowerTranslation", def.lowerTranslation);
    checkOptional(def.enableLimit, "upperTranslation", def.upperTranslation);
    checkOptional(def.enableMotor, "maxMotorForce", def.maxMotorForce);
    checkOptional(def.enableMotor, "motorSpeed", def.motorSpeed);
}

void checkFields(const vrPrismaticJointDef& def) {
    checkSlidingFields(def);
    checkFinite(creating, "referenceAngle", def.referenceAngle);
}

void checkFields(const vrLineJointDef& def) { checkSlidingFields(def); }

void checkFields(const vrPulleyJointDef& def) {
    checkFinite(creating, "groundAnchor1", def.groundAnchor1);
    checkFinite(creating, "groundAnchor2", def.groundAnchor2);
    checkFinite(creating, "localAnchor1", def.localAnchor1);
    checkFinite(creating, "localAnchor2", def.localAnchor2);
    checkNotNegative(creating, "length1", def.length1);
    checkNotNegative(creating, "maxLength1", def.maxLength1);
    checkNotNegative(creating, "length2", def.length2);
    checkNotNegative(creating, "maxLength2", def.maxLength2);
    checkPositive(creating, "ratio", def.ratio);
}

void checkFields(const vrGearJointDef& def) {
    checkFinite(creating, "ratio", def.ratio);
    if (def.joint1 && def.joint1 == def.joint2) {
        throw vrJointException("Gear joint couples one joint with itself.");
    }
    // The gear's own bodies are the coupled joints' second bodies.
    if (def.joint1 && def.joint2 && def.joint1->body2() == def.joint2->body2()) {
        throw vrJointException("Gear joint's coupled joints end on one body.");
    }
}

void checkFields(const vrMouseJointDef& def) {
    checkFinite(creating, "target", def.target);
    checkNotNegative(creating, "maxForce", def.maxForce);
    checkPositive(creating, "frequencyHz", def.frequencyHz);
    checkNotNegative(creating, "dampingRatio", def.dampingRatio);
    // Its spring is scaled by the body's mass: without one it has no stiffness to divide by.
    if (!(def.body2->mass() > 0.0f)) throw vrJointException("Mouse joint needs a body with mass.");
}

template <class Joint, class Def>
std::unique_ptr<vrJoint> build(const vrJointDef& def) {
    const Def* kind = dynamic_cast<const Def*>(&def);
    if (!kind) throw vrJointException("Joint definition does not match its type.");
    // A gear finds its bodies through the joints it couples; every other kind needs both.
    if constexpr (!std::is_same_v<Def, vrGearJointDef>) {
        if (!def.body1 || !def.body2) throw vrJointException("Joint definition needs two bodies.");
        // Its two edges would hang in one list, and destroying the body would walk the
        // second after freeing the joint with the first.
        if (def.body1 == def.body2) {
            throw vrJointException("Joint definition names one body twice.");
        }
    }
    checkFields(*kind);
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

vrVec2 vrSlidingJoint::unitAxis(vrVec2 axis) {
    if (std::fabs(axis.lengthSquared() - 1.0f) <= 4.0f * floatEpsilon) return axis;
    axis.normalize();
    return axis;
}

vrVec2 vrJoint::solve22(const vrVec2& col1, const vrVec2& col2, const vrVec2& b) {
    const float det = col1.x * col2.y - col2.x * col1.y;
    if (det == 0.0f) return vrVec2();
    const vrVec2 x((col2.y * b.x - col2.x * b.y) / det, (col1.x * b.y - col1.y * b.x) / det);
    // A lever arm long against the masses (a body far from its anchor) makes the determinant
    // the difference of two nearly equal products, lost in rounding, even of the wrong sign;
    // a subnormal one cannot be divided by. Such an answer does not solve the system, and
    // applied it drove bodies apart by a factor each step. Then one Gauss-Seidel sweep over
    // the two rows instead: it never overshoots (K is positive definite), and the next
    // iterations carry it on.
    const vrVec2 residual = x.x * col1 + x.y * col2 - b;
    if (x.isValid() && dot(residual, residual) <= badResidual * badResidual * dot(b, b)) {
        return x;
    }
    const float first = divOrZero(b.x, col1.x);
    return vrVec2(first, divOrZero(b.y - col1.y * first, col2.y));
}

vrVec3 vrJoint::solve33(const vrMat33& K, const vrVec3& b) {
    if (dot(K.col1, cross(K.col2, K.col3)) == 0.0f) return vrVec3();
    const vrVec3 x = K.solve33(b);
    // A pin far from the centre of a body of tiny inertia couples the point and angle rows so
    // tightly that Cramer's rule loses the determinant in rounding and returns noise, which
    // grew to 1e30 and then NaN. Such an answer does not solve the system: the point block is
    // then solved first and the third row with what it left, one Gauss-Seidel sweep over the
    // two blocks that the next iterations carry on (it converges, K being positive definite).
    const vrVec3 residual = x.x * K.col1 + x.y * K.col2 + x.z * K.col3 - b;
    const bool finite = std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.z);
    if (finite && dot(residual, residual) <= badResidual * badResidual * dot(b, b)) return x;
    const vrVec2 xy =
        solve22(vrVec2(K.col1.x, K.col1.y), vrVec2(K.col2.x, K.col2.y), vrVec2(b.x, b.y));
    return vrVec3(xy.x, xy.y, divOrZero(b.z - K.col1.z * xy.x - K.col2.z * xy.y, K.col3.z));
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
    checkFinite("setLimits", "lower", lower);
    checkFinite("setLimits", "upper", upper);
    wakeBodies();
    lowerTranslation = lower;
    upperTranslation = upper;
}

void vrSlidingJoint::enableMotor(bool flag) {
    wakeBodies();
    enableMotor_ = flag;
}

void vrSlidingJoint::setMotorSpeed(float speed) {
    checkFinite("setMotorSpeed", "speed", speed);
    wakeBodies();
    motorSpeed_ = speed;
}

void vrSlidingJoint::setMaxMotorForce(float force) {
    checkFinite("setMaxMotorForce", "force", force);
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
