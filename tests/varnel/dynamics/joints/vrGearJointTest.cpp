/*
 * Couples two joints that hold bodies to the ground with a gear, lets the world step, and checks
 * that the first coordinate plus ratio times the second stays at its starting value. The fixture's
 * builders make a wheel, a rack or the gear over them, and the two coupled joints must exist
 * before the gear. The ratio test builds a fresh world per ratio instead, and the warm start test
 * calls the solver's set-up by hand without stepping.
 */
#include "varnel/dynamics/joints/vrGearJoint.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "varnel/dynamics/joints/JointTestWorld.hpp"
#include "varnel/dynamics/joints/vrPrismaticJoint.hpp"
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"

namespace varnel {
namespace {

using test::JointTestWorld;

// Wheels on axles to the ground, no gravity.
class GearTest : public ::testing::Test, protected JointTestWorld {
protected:
    GearTest() : JointTestWorld(vrVec2(0, 0)) {}

    vrRevoluteJoint* wheel(vrVec2 at, float angle) {
        vrBody* b = circle(at, 1.0f);
        b->setAngle(angle);
        vrRevoluteJointDef def;
        def.type = revoluteJoint;
        def.body1 = ground();
        def.body2 = b;
        def.localAnchor1 = at;
        return create<vrRevoluteJoint>(def);
    }

    vrPrismaticJoint* rack(vrVec2 at) {
        vrBody* b = box(at, 2.0f, 0.25f);
        vrPrismaticJointDef def;
        def.type = prismaticJoint;
        def.body1 = ground();
        def.body2 = b;
        def.localAnchor1 = at;
        def.localAxis1 = vrVec2(1.0f, 0.0f);
        def.referenceAngle = 0.0f;
        return create<vrPrismaticJoint>(def);
    }

    // No bodies are given: the gear takes the second body of each coupled joint, which the ratio
    // test confirms through body1() and body2().
    vrGearJoint* gear(vrJoint* j1, vrJoint* j2, float ratio) {
        vrGearJointDef def;
        def.joint1 = j1;
        def.joint2 = j2;
        def.ratio = ratio;
        return create<vrGearJoint>(def);
    }
};

TEST_F(GearTest, TwoWheelsKeepTheirCoupledAngle) {
    for (float ratio : {1.0f, 2.0f, -0.5f}) {
        SCOPED_TRACE(ratio);
        JointTestWorld w(vrVec2(0, 0));
        vrBody* a = w.circle(vrVec2(0, 0), 1.0f);
        vrBody* b = w.circle(vrVec2(3, 0), 1.0f);
        a->setAngle(0.3f);
        b->setAngle(0.5f);
        vrRevoluteJointDef rd;
        rd.type = revoluteJoint;
        rd.body1 = w.ground();
        rd.body2 = a;
        rd.enableMotor = true;  // drives wheel 1
        rd.motorSpeed = 2.0f;
        rd.maxMotorTorque = 50.0f;
        auto* r1 = w.create<vrRevoluteJoint>(rd);
        rd.body2 = b;
        rd.localAnchor1 = vrVec2(3, 0);
        rd.enableMotor = false;
        auto* r2 = w.create<vrRevoluteJoint>(rd);
        vrGearJointDef gd;
        gd.joint1 = r1;
        gd.joint2 = r2;
        gd.ratio = ratio;
        auto* g = w.create<vrGearJoint>(gd);
        EXPECT_EQ(g->body1(), a);
        EXPECT_EQ(g->body2(), b);
        EXPECT_EQ(g->ratio(), ratio);
        // The sum is fixed when the gear is created, from the angles at that moment: ratio 2 gives
        // 0.3 + 2 * 0.5 = 1.3, and ratio -0.5 gives 0.05.
        const float constant = 0.3f + ratio * 0.5f;
        EXPECT_FLOAT_EQ(g->constant, constant);
        for (int i = 0; i < 60; ++i) {
            w.step();
            EXPECT_NEAR(r1->jointAngle() + ratio * r2->jointAngle(), constant, 1e-3f);
        }
        EXPECT_NEAR(a->angularVelocity, 2.0f, 1e-3f);
        // A constant sum means w1 + ratio * w2 = 0, so with wheel 1 at 2, ratio 2 turns wheel 2 at
        // -1 and ratio -0.5 turns it at 4.
        EXPECT_NEAR(b->angularVelocity, -2.0f / ratio, 1e-3f);
    }
}

TEST_F(GearTest, PinionDrivesARack) {
    vrRevoluteJoint* pinion = wheel(vrVec2(0, 0), 0.0f);
    vrPrismaticJoint* slide = rack(vrVec2(0, -1.25f));
    vrGearJoint* g = gear(pinion, slide, 1.0f);  // radius 1: angle + translation constant
    pinion->body2()->angularVelocity = 1.5f;
    for (int i = 0; i < 60; ++i) {
        step();
        EXPECT_NEAR(pinion->jointAngle() + slide->jointTranslation(), 0.0f, 1e-3f);
    }
    EXPECT_NEAR(slide->body2()->linearVelocity.x, -pinion->body2()->angularVelocity, 1e-3f);
    // The wheel's inertia is about 1.57 and the rack's mass 2, so the spin of 1.5 settles near
    // 1.57 * 1.5 / 3.57 = 0.66, and one second carries the rack about that far left.
    EXPECT_LT(slide->jointTranslation(), -0.5f);
    EXPECT_NE(g->prismatic2, nullptr);
    EXPECT_EQ(g->revolute2, nullptr);
    EXPECT_EQ(g->anchor2(), slide->anchor2());
}

TEST_F(GearTest, WarmStartKeepsTheWholeImpulse) {
    vrGearJoint* g = gear(wheel(vrVec2(0, 0), 0.0f), wheel(vrVec2(3, 0), 0.0f), 1.0f);
    g->impulse = 0.5f;
    // Unlike the joints that scale their stored impulse by dtRatio, the gear keeps 0.5 whole at
    // ratios 0.25 and even 0; switching warm starting off is what zeroes it.
    g->initVelocityConstraints(JointTestWorld::timeStep(0.25f, true));
    EXPECT_EQ(g->impulse, 0.5f);
    g->initVelocityConstraints(JointTestWorld::timeStep(0.0f, true));
    EXPECT_EQ(g->impulse, 0.5f);
    g->initVelocityConstraints(JointTestWorld::timeStep(1.0f, false));
    EXPECT_EQ(g->impulse, 0.0f);
}

}  // namespace
}  // namespace varnel
