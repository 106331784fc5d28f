#include "varnel/dynamics/joints/vrLineJoint.hpp"

#include <gtest/gtest.h>

#include "varnel/dynamics/joints/JointTestWorld.hpp"

// Limits and motors of the line joint are tested with the prismatic joint's (SliderTest).

namespace varnel {
namespace {

using test::JointTestWorld;

TEST(LineJointTest, LetsTheBodyTurnFreely) {
    JointTestWorld w(vrVec2(0, 0));
    vrBody* slider = w.box(vrVec2(0, 0), 0.5f, 0.5f);
    vrLineJointDef def;
    def.type = lineJoint;
    def.body1 = w.ground();
    def.body2 = slider;
    def.localAxis1 = vrVec2(0.0f, 1.0f);
    auto* j = w.create<vrLineJoint>(def);
    slider->angularVelocity = 2.0f;
    slider->linearVelocity = vrVec2(3.0f, 1.0f);  // across the line, and along it
    w.step(60);
    EXPECT_NEAR(slider->angularVelocity, 2.0f, 1e-4f);
    EXPECT_NEAR(slider->worldCenter().x, 0.0f, linearSlop);
    EXPECT_NEAR(slider->linearVelocity.y, 1.0f, 1e-4f);
    EXPECT_EQ(j->reactionTorque(60.0f), 0.0f);
}

}  // namespace
}  // namespace varnel
