/*
 * Grabs a box with a mouse joint, moves the target, and checks where the box goes, how hard it is
 * pulled, how it spins and which bodies wake. A grab fixes the anchor at the target's first
 * position, so tests call setTarget afterwards to create a pull. The force limit is checked
 * through the impulse of one step, which may not exceed the step time multiplied by maxForce.
 */
#include "varnel/dynamics/joints/vrMouseJoint.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "varnel/dynamics/joints/JointTestWorld.hpp"

namespace varnel {
namespace {

using test::JointTestWorld;

// A box of mass 4 grabbed at a point, no gravity.
class MouseTest : public ::testing::Test, protected JointTestWorld {
protected:
    // A 2 by 2 box at density 1 has mass 4, which the weak grab test relies on.
    MouseTest() : JointTestWorld(vrVec2(0, 0)) { body = box(vrVec2(0, 0), 1.0f, 1.0f); }

    vrMouseJoint* grab(vrVec2 at, float maxForce, bool ignoreRotation = false) {
        vrMouseJointDef def;
        def.type = mouseJoint;
        def.body1 = ground();
        def.body2 = body;
        def.target = at;
        def.maxForce = maxForce;
        def.frequencyHz = 5.0f;
        def.dampingRatio = 0.7f;
        def.ignoreRotation = ignoreRotation;
        return create<vrMouseJoint>(def);
    }

    vrBody* body = nullptr;
};

TEST_F(MouseTest, DragsTheBodyToItsTargetWithinItsForce) {
    const float maxForce = 1000.0f * body->mass();
    vrMouseJoint* j = grab(vrVec2(0.5f, 0.5f), maxForce);
    EXPECT_EQ(j->localAnchor, vrVec2(0.5f, 0.5f));
    j->setTarget(vrVec2(10.0f, 5.0f));
    for (int i = 0; i < 180; ++i) {
        step();
        // The limit holds per step: 4000 / 60 is about 66.7. The small factor leaves room for
        // rounding.
        EXPECT_LE(j->impulse.length(), test::stepDt * maxForce * (1.0f + 1e-5f));
    }
    EXPECT_VEC_NEAR(j->anchor2(), vrVec2(10.0f, 5.0f), 0.01f);
    EXPECT_EQ(j->anchor1(), vrVec2(10.0f, 5.0f));
}

TEST_F(MouseTest, WeakGrabPullsWithExactlyItsLargestForce) {
    ASSERT_FLOAT_EQ(body->mass(), 4.0f);
    const float maxForce = 2.0f;
    vrMouseJoint* j = grab(vrVec2(0, 0), maxForce);
    // Far enough away that the spring asks for more than the limit in each of the 30 steps, so the
    // pull is constant.
    j->setTarget(vrVec2(50.0f, 0.0f));
    step(30);
    EXPECT_NEAR(j->impulse.length(), test::stepDt * maxForce, 1e-6f);
    EXPECT_NEAR(j->reactionForce(1.0f / test::stepDt).x, maxForce, 1e-4f);
    // Constant force gives v = t * F / m = 0.5 * 2 / 4 = 0.25.
    EXPECT_NEAR(body->linearVelocity.x, 30.0f * test::stepDt * maxForce / 4.0f, 1e-4f);
    EXPECT_EQ(j->reactionTorque(60.0f), 0.0f);
}

TEST_F(MouseTest, SpinOnlyDecaysWhenRotationIsIgnored) {
    struct Case {
        bool ignore;
        bool onlyDecays;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.ignore);
        JointTestWorld w(vrVec2(0, 0));
        body = w.box(vrVec2(0, 0), 1.0f, 1.0f);
        vrMouseJointDef def;
        def.type = mouseJoint;
        def.body1 = w.ground();
        def.body2 = body;
        def.target = vrVec2(0.8f, 0.3f);  // off the centre
        def.maxForce = 100.0f;
        def.frequencyHz = 5.0f;
        def.dampingRatio = 0.7f;
        def.ignoreRotation = c.ignore;
        auto* j = w.create<vrMouseJoint>(def);
        j->setTarget(vrVec2(6.0f, -4.0f));
        body->angularVelocity = 1.0f;
        float expected = 1.0f;
        for (int i = 0; i < 20; ++i) {
            w.step();
            // Ignoring rotation leaves a damping of 0.98 per step, so after 20 steps the spin is
            // about 0.668.
            expected *= 0.98f;
        }
        if (c.onlyDecays) {
            EXPECT_FLOAT_EQ(body->angularVelocity, expected);
        } else {
            EXPECT_GT(std::fabs(body->angularVelocity - expected), 0.1f);
        }
    }
}

TEST_F(MouseTest, TargetWakesOnlyTheDraggedBody) {
    vrMouseJoint* j = grab(vrVec2(0, 0), 10.0f);
    body->putToSleep();
    ground()->putToSleep();
    j->setTarget(vrVec2(1.0f, 1.0f));
    EXPECT_FALSE(body->isSleeping());
    EXPECT_TRUE(ground()->isSleeping());

    j->setAnchor(vrVec2(1.0f, 0.0f));
    EXPECT_EQ(j->localAnchor, vrVec2(1.0f, 0.0f));
    // The box is still at the origin and unturned, so the local anchor and its world point
    // coincide.
    EXPECT_EQ(j->anchor2(), vrVec2(1.0f, 0.0f));
    // The anchor is 1 away from the target, yet the position pass reports success: this joint
    // leaves the gap to its velocity solver.
    EXPECT_TRUE(j->solvePositionConstraints(0.2f));
}

}  // namespace
}  // namespace varnel
