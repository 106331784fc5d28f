#include "varnel/dynamics/joints/vrJoint.hpp"

namespace varnel {

vrJoint::vrJoint(const vrJointDef& def)
    : userData(def.userData),
      type_(def.type),
      body1_(def.body1),
      body2_(def.body2),
      collideConnected_(def.collideConnected) {}

std::unique_ptr<vrJoint> vrJoint::create(const vrJointDef& def) {
    switch (def.type) {
        // The kinds register their constructors here as they are built.
        default:
            throw vrJointException("Unknown joint type.");
    }
}

}  // namespace varnel
