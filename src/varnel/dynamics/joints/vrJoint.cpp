#include "varnel/dynamics/joints/vrJoint.hpp"

#include <type_traits>

#include "varnel/dynamics/joints/vrDistanceJoint.hpp"
#include "varnel/dynamics/joints/vrGearJoint.hpp"
#include "varnel/dynamics/joints/vrLineJoint.hpp"
#include "varnel/dynamics/joints/vrMouseJoint.hpp"
#include "varnel/dynamics/joints/vrPrismaticJoint.hpp"
#include "varnel/dynamics/joints/vrPulleyJoint.hpp"
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"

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

}  // namespace varnel
