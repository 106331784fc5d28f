#include "varnel/dynamics/joints/vrDistanceJoint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "varnel/dynamics/joints/JointTestWorld.hpp"

namespace varnel {
namespace {

using test::JointTestWorld;

constexpr float pendulumLength = 5.0f;
constexpr float gravity = 10.0f;

// A small bob hanging from a ground point, let go 10 degrees from the vertical.
class PendulumTest : public ::testing::Test, protected JointTestWorld {
protected:
    vrDistanceJoint* hang(float frequencyHz, float dampingRatio) {
        const float start = test::degrees(10.0f);
        bob = circle(pivot + pendulumLength * vrVec2(std::sin(start), -std::cos(start)), 0.25f);
        vrDistanceJointDef def;
        def.type = distanceJoint;
        def.body1 = ground();
        def.body2 = bob;
        def.localAnchor1 = pivot;
        def.length = pendulumLength;
        def.frequencyHz = frequencyHz;
        def.dampingRatio = dampingRatio;
        return create<vrDistanceJoint>(def);
    }

    // Average period from the upward zero crossings of the bob's x over a few swings, and the
    // largest deviation of the rope from its rest length meanwhile.
    void swing(float& period, float& worstStretch) {
        std::vector<float> crossings;
        float previous = bob->worldCenter().x - pivot.x;
        worstStretch = 0.0f;
        for (int i = 1; i <= 60 * 30 && crossings.size() < 5; ++i) {
            step(1, 10, 3);
            const float x = bob->worldCenter().x - pivot.x;
            if (previous < 0.0f && x >= 0.0f) {
                // Linear interpolation inside the step.
                crossings.push_back((static_cast<float>(i) - x / (x - previous)) * test::stepDt);
            }
            previous = x;
            worstStretch = std::max(
                worstStretch, std::fabs(distance(pivot, bob->worldCenter()) - pendulumLength));
        }
        ASSERT_EQ(crossings.size(), 5u);
        period = (crossings.back() - crossings.front()) / 4.0f;
    }

    const vrVec2 pivot = vrVec2(0.0f, 20.0f);
    vrBody* bob = nullptr;
    // Small swings; 10 degrees lengthen the period by a factor of about 1.0019.
    const float expectedPeriod = 2.0f * piF * std::sqrt(pendulumLength / gravity) * 1.0019f;
};

TEST_F(PendulumTest, RigidRopeKeepsItsLengthAndThePendulumPeriod) {
    hang(0.0f, 0.0f);
    float period = 0.0f, stretch = 0.0f;
    swing(period, stretch);
    EXPECT_NEAR(period, expectedPeriod, 0.01f * expectedPeriod);
    EXPECT_LT(stretch, linearSlop);
}

TEST_F(PendulumTest, SoftRopeStretchesALittleAndSwingsAlike) {
    hang(4.0f, 0.5f);
    float period = 0.0f, stretch = 0.0f;
    swing(period, stretch);
    EXPECT_NEAR(period, expectedPeriod, 0.01f * expectedPeriod);
    // The static stretch of the spring is g / omega^2 = 0.016; the swing adds a little.
    EXPECT_LT(stretch, 0.05f);
    EXPECT_GT(stretch, 0.005f);
}

TEST_F(PendulumTest, HangingStillTheRopeCarriesTheWeight) {
    vrDistanceJoint* j = hang(0.0f, 0.0f);
    bob->setPosition(pivot - vrVec2(0.0f, pendulumLength));
    step(30);
    const vrVec2 force = j->reactionForce(1.0f / test::stepDt);
    EXPECT_NEAR(force.x, 0.0f, 1e-3f);
    EXPECT_NEAR(force.y, bob->mass() * gravity, 1e-3f * bob->mass() * gravity);
    EXPECT_EQ(j->reactionTorque(60.0f), 0.0f);
    EXPECT_VEC_NEAR(j->anchor1(), pivot, 0.0f);
    EXPECT_VEC_NEAR(j->anchor2(), bob->worldCenter(), 1e-5f);
}

TEST_F(PendulumTest, SpringPositionPassChangesNothing) {
    vrDistanceJoint* j = hang(2.0f, 0.1f);
    bob->setPosition(pivot - vrVec2(0.0f, 2.0f * pendulumLength));  // far overstretched
    const vrSweep before = bob->sweep;
    for (float factor : {0.2f, 0.0f, 5.0f}) {
        EXPECT_TRUE(j->solvePositionConstraints(factor));
        EXPECT_EQ(bob->sweep.c, before.c);
        EXPECT_EQ(bob->sweep.a, before.a);
    }
}

TEST(DistanceJointTest, CoincidentAnchorsGiveNoDirectionAndNoImpulse) {
    JointTestWorld w(vrVec2(0, 0));
    vrBody* a = w.circle(vrVec2(0, 0), 0.5f);
    vrBody* b = w.circle(vrVec2(0.003f, 0), 0.5f);  // closer than the linear slop
    vrDistanceJointDef def;
    def.type = distanceJoint;
    def.body1 = a;
    def.body2 = b;
    def.length = 1.0f;
    def.frequencyHz = 0.0f;
    def.dampingRatio = 0.0f;
    auto* j = w.create<vrDistanceJoint>(def);
    b->linearVelocity = vrVec2(1.0f, 2.0f);
    j->impulse = 3.0f;  // a warm start along no direction does nothing either

    j->initVelocityConstraints(JointTestWorld::timeStep());
    j->solveVelocityConstraints(JointTestWorld::timeStep());
    EXPECT_EQ(j->u, vrVec2(0, 0));
    EXPECT_EQ(a->linearVelocity, vrVec2(0, 0));
    EXPECT_EQ(b->linearVelocity, vrVec2(1.0f, 2.0f));
    EXPECT_EQ(a->angularVelocity, 0.0f);
}

}  // namespace
}  // namespace varnel
