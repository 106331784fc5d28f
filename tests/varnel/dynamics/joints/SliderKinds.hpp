#pragma once
// The two joints that slide a body along an axis, for tests that hold for both.
#include "varnel/dynamics/joints/vrLineJoint.hpp"
#include "varnel/dynamics/joints/vrPrismaticJoint.hpp"

namespace varnel::test {

struct PrismaticKind {
    using Def = vrPrismaticJointDef;
    using Joint = vrPrismaticJoint;
    static constexpr vrJointType type = prismaticJoint;
    static constexpr bool turnsFreely = false;
    static void fill(Def& def) { def.referenceAngle = 0.0f; }
};

struct LineKind {
    using Def = vrLineJointDef;
    using Joint = vrLineJoint;
    static constexpr vrJointType type = lineJoint;
    static constexpr bool turnsFreely = true;
    static void fill(Def&) {}
};

}  // namespace varnel::test
