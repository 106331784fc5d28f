/*
 * Hangs two boxes from fixed pulley points and checks the rope rule length1 + ratio * length2 <=
 * constant, the longest length of each rope and the forces they pass on. The fixture inherits the
 * test world, so box, step and ground are called directly, and hang builds both bodies and the
 * joint in one go. Ropes can pull but not push, which is why impulses are checked for their sign
 * and slack ropes for having none. One test calls the joint's solver functions itself instead of
 * stepping.
 */
#include "varnel/dynamics/joints/vrPulleyJoint.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "varnel/dynamics/joints/JointTestWorld.hpp"

namespace varnel {
namespace {

using test::JointTestWorld;

// Two boxes hanging under pulley points at (-3, 10) and (3, 10).
class PulleyTest : public ::testing::Test, protected JointTestWorld {
protected:
    // The drops are where the boxes really start, while the lengths are what the joint is told.
    // Drops shorter than the lengths make slack ropes; equal ones start taut.
    vrPulleyJoint* hang(float drop1, float drop2, float density1, float density2, float length1,
                        float length2, float ratio, float maxLength = 20.0f) {
        b1 = box(pulley1 - vrVec2(0, drop1), 0.5f, 0.5f, 0.0f, density1);
        b2 = box(pulley2 - vrVec2(0, drop2), 0.5f, 0.5f, 0.0f, density2);
        vrPulleyJointDef def;
        def.type = pulleyJoint;
        def.body1 = b1;
        def.body2 = b2;
        def.groundAnchor1 = pulley1;
        def.groundAnchor2 = pulley2;
        def.length1 = length1;
        def.length2 = length2;
        def.maxLength1 = def.maxLength2 = maxLength;
        def.ratio = ratio;
        return create<vrPulleyJoint>(def);
    }

    const vrVec2 pulley1 = vrVec2(-3.0f, 10.0f);
    const vrVec2 pulley2 = vrVec2(3.0f, 10.0f);
    vrBody* b1 = nullptr;
    vrBody* b2 = nullptr;
};

TEST_F(PulleyTest, TautRopesKeepTheirCombinedLength) {
    // Rope 2 pulls ratio times as hard as rope 1, so the boxes balance when mass 2 is ratio times
    // mass 1, as with weights 1:2 on ratio 2.
    struct Case {
        const char* name;
        float ratio, length1, length2, density1, density2;
        bool balanced;
    };
    const Case cases[] = {
        {"equal weights, ratio 1", 1.0f, 5.0f, 5.0f, 1.0f, 1.0f, true},
        {"weights 1:2, ratio 2", 2.0f, 6.0f, 3.0f, 1.0f, 2.0f, true},
        {"equal weights, ratio 2", 2.0f, 6.0f, 3.0f, 1.0f, 1.0f, false},
        {"heavier side 2, ratio 1", 1.0f, 5.0f, 5.0f, 1.0f, 3.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own world, and the boxes hang at exactly the given lengths, so the
        // ropes are taut from the start.
        JointTestWorld w;
        vrBody* s1 = w.box(pulley1 - vrVec2(0, c.length1), 0.5f, 0.5f, 0.0f, c.density1);
        vrBody* s2 = w.box(pulley2 - vrVec2(0, c.length2), 0.5f, 0.5f, 0.0f, c.density2);
        vrPulleyJointDef def;
        def.type = pulleyJoint;
        def.body1 = s1;
        def.body2 = s2;
        def.groundAnchor1 = pulley1;
        def.groundAnchor2 = pulley2;
        def.length1 = c.length1;
        def.length2 = c.length2;
        def.maxLength1 = def.maxLength2 = 20.0f;
        def.ratio = c.ratio;
        auto* j = w.create<vrPulleyJoint>(def);
        // The quantity the joint conserves while taut; lengths 6 and 3 on ratio 2 give 6 + 2 * 3 =
        // 12.
        const float constant = c.length1 + c.ratio * c.length2;
        for (int i = 0; i < 45; ++i) {
            w.step();
            EXPECT_NEAR(j->length1() + c.ratio * j->length2(), constant, 2.0f * linearSlop);
            EXPECT_GE(j->impulse, 0.0f);
        }
        EXPECT_EQ(j->state, atUpperLimit);
        if (c.balanced) {
            EXPECT_NEAR(s1->linearVelocity.y, 0.0f, 1e-3f);
            EXPECT_NEAR(j->length1(), c.length1, 2.0f * linearSlop);
            // Rope 2 carries body 2's weight, pulled ratio times as hard.
            EXPECT_NEAR(j->reactionForce(1.0f / test::stepDt).length(),
                        s2->mass() * 10.0f / c.ratio, 0.01f * s2->mass() * 10.0f);
        } else {
            // With equal weights on ratio 2, body 1 sinks at 4 and body 2 rises at 2 units per
            // second squared: the rope takes 0.6 of a weight from body 1 and 1.2 from body 2.
            EXPECT_GT(std::fabs(s1->linearVelocity.y), 0.5f);
            // The bodies move in the ratio's proportion.
            EXPECT_NEAR(s2->linearVelocity.y, -s1->linearVelocity.y / c.ratio, 1e-3f);
        }
    }
}

TEST_F(PulleyTest, SlackRopesLetTheBodiesFallUntilTheyTighten) {
    // The ropes use 3 + 3 of their 10 units, so each box can fall 2 before they tighten. Until
    // then the joint must leave pure free fall.
    vrPulleyJoint* j = hang(3.0f, 3.0f, 1.0f, 1.0f, 5.0f, 5.0f, 1.0f);
    step();
    EXPECT_EQ(j->state, inactiveLimit);
    EXPECT_EQ(j->impulse, 0.0f);
    EXPECT_NEAR(b1->linearVelocity.y, -10.0f * test::stepDt, 1e-5f);
    EXPECT_NEAR(b2->linearVelocity.y, -10.0f * test::stepDt, 1e-5f);

    step(90);
    EXPECT_EQ(j->state, atUpperLimit);
    EXPECT_NEAR(j->length1() + j->length2(), 10.0f, 2.0f * linearSlop);
    EXPECT_NEAR(b1->linearVelocity.y, 0.0f, 1e-2f);
}

TEST_F(PulleyTest, RopeStopsAtItsLongestAndOnlyPulls) {
    // Equal weights on ratio 2: body 1 sinks until rope 1 reaches 7.
    vrPulleyJoint* j = hang(6.0f, 3.0f, 1.0f, 1.0f, 6.0f, 3.0f, 2.0f, 7.0f);
    // Kept as asked, since rope 2 at its shortest would allow more: 12 - 2 * 2 = 8.
    EXPECT_EQ(j->maxLength1, 7.0f);
    EXPECT_EQ(j->maxLength2, 5.0f);  // (12 - 2) / 2: rope 1 never shorter than 2
    for (int i = 0; i < 240; ++i) {
        step();
        EXPECT_GE(j->limitImpulse1, 0.0f);
        EXPECT_LT(j->length1(), 7.0f + 2.0f * linearSlop);
    }
    EXPECT_EQ(j->limitState1, atUpperLimit);
    // With rope 1 at 7, rope 2 is (12 - 7) / 2 = 2.5 long, well short of its own 5.
    EXPECT_EQ(j->limitState2, inactiveLimit);
    EXPECT_NEAR(j->length1(), 7.0f, 2.0f * linearSlop);
    EXPECT_GT(j->limitImpulse1, 0.0f);
}

TEST_F(PulleyTest, LongestRopesLeaveTheOtherSideItsShortestRope) {
    // The 100 asked for is cut to what the constant allows when the other rope is 2 long: 10 - 1 *
    // 2 = 8 on both sides.
    vrPulleyJoint* j = hang(5.0f, 5.0f, 1.0f, 1.0f, 5.0f, 5.0f, 1.0f, 100.0f);
    EXPECT_EQ(j->constant, 10.0f);
    EXPECT_EQ(j->maxLength1, 8.0f);
    EXPECT_EQ(j->maxLength2, 8.0f);
    EXPECT_EQ(j->groundAnchor1(), pulley1);
    EXPECT_EQ(j->groundAnchor2(), pulley2);
    EXPECT_EQ(j->ratio(), 1.0f);
    EXPECT_EQ(j->anchor1(), b1->worldCenter());
}

TEST_F(PulleyTest, RopeAtItsPulleyPointHasNoDirection) {
    vrPulleyJoint* j = hang(0.002f, 5.0f, 1.0f, 1.0f, 0.0f, 5.0f, 1.0f);
    b1->linearVelocity = vrVec2(1.0f, -1.0f);
    // The solver is called directly so that gravity does not touch the velocity. The init call has
    // to come first, because it works out u1. At 0.002 from its pulley point, rope 1 gets a zero
    // direction, so any impulse along it leaves body 1 alone.
    j->initVelocityConstraints(JointTestWorld::timeStep());
    j->solveVelocityConstraints(JointTestWorld::timeStep());
    EXPECT_EQ(j->u1, vrVec2(0, 0));
    EXPECT_EQ(b1->linearVelocity, vrVec2(1.0f, -1.0f));
}

TEST_F(PulleyTest, GoesWithTheGroundBody) {
    test::RecordingDestructionListener listener;
    world.setDestructionListener(&listener);
    vrPulleyJoint* j = hang(5.0f, 5.0f, 1.0f, 1.0f, 5.0f, 5.0f, 1.0f);
    // The joint connects b1 and b2, yet it also depends on the ground body for its pulley points,
    // so destroying the ground must destroy the joint and report it. Afterwards j is compared as
    // an address and not followed.
    ASSERT_TRUE(world.destroyBody(ground()));
    EXPECT_EQ(listener.joints, (std::vector<vrJoint*>{j}));
    EXPECT_EQ(world.jointCount(), 0);
    EXPECT_EQ(b1->jointList, nullptr);
    step(10);  // nothing reads the freed ground
}

}  // namespace
}  // namespace varnel
