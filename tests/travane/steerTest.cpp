#include "travane/steer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "travane/travaneTestSupport.hpp"
#include "travane/utilities.hpp"
#include "travane/vyx.hpp"

namespace travane {
namespace {

using namespace varnel;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

ShipState stateOf(vrVec2 position, vrVec2 velocity, vrVec2 forward) {
    ShipState s;
    s.position = position;
    s.velocity = velocity;
    s.forward = forward;
    s.speed = velocity.length();
    return s;
}

// A steerer whose ship sits at the origin heading along +x at speed 10.
class SteerTest : public ::testing::Test {
protected:
    void SetUp() override { place(stateOf({0, 0}, {10, 0}, {1, 0})); }

    void place(const ShipState& s) {
        ship.state = s;
        steer.update();
    }

    std::unique_ptr<vrWorld> world = test::makeGameWorld();
    Vyx ship{*world};
    Steer steer{ship};
};

TEST_F(SteerTest, UpdateCopiesTheShipsStateAndNothingElse) {
    ShipState s = stateOf({1, 2}, {3, 4}, {0.6f, 0.8f});
    s.maxForce = 7.0f;
    s.target = vrVec2(9, 9);
    place(s);
    EXPECT_EQ(steer.position, vrVec2(1, 2));
    EXPECT_EQ(steer.velocity, vrVec2(3, 4));
    EXPECT_EQ(steer.forward, vrVec2(0.6f, 0.8f));
    EXPECT_EQ(steer.speed, 5.0f);
    EXPECT_EQ(steer.maxForce, 7.0f);
    EXPECT_EQ(steer.side, vrVec2());
    EXPECT_EQ(steer.up, vrVec2());
}

// Rows of the prediction table: where the quarry lies (ahead, aside, behind), which way it
// heads (the same way, across, the opposite way), and the factor on the direct travel time.
struct PursuitCell {
    const char* name;
    vrVec2 direction;  // from the pursuer to the quarry
    vrVec2 heading;
    float factor;
};

const PursuitCell pursuitCells[] = {
    {"ahead, same way", {1, 0}, {1, 0}, 4.0f},    {"ahead, across", {1, 0}, {0, 1}, 1.8f},
    {"ahead, opposite", {1, 0}, {-1, 0}, 0.85f},  {"aside, same way", {0, 1}, {1, 0}, 1.0f},
    {"aside, across", {0, -1}, {0, -1}, 0.8f},    {"aside, opposite", {0, 1}, {-1, 0}, 4.0f},
    {"behind, same way", {-1, 0}, {1, 0}, 0.5f},  {"behind, across", {-1, 0}, {0, 1}, 2.0f},
    {"behind, opposite", {-1, 0}, {-1, 0}, 2.0f},
};

TEST_F(SteerTest, PursuitPredictsByWhereTheQuarryLiesAndHeads) {
    const vrVec2 quarryVelocity(2.0f, -3.0f);
    for (const PursuitCell& c : pursuitCells) {
        SCOPED_TRACE(c.name);
        // Near: 20 units at speed 10 is 2 s direct, scaled by the cell's factor.
        const ShipState nearQuarry = stateOf(20.0f * c.direction, quarryVelocity, c.heading);
        const float t = 2.0f * c.factor;
        EXPECT_VEC_NEAR(steer.pursuitTarget(nearQuarry, 100.0f),
                        nearQuarry.position + t * quarryVelocity, 1e-4f);
        EXPECT_VEC_NEAR(steer.pursuitTargetUnlimited(nearQuarry),
                        nearQuarry.position + t * quarryVelocity, 1e-4f);
        // Far: 2000 units is 200 s direct, cut to the limit of 3 s.
        const ShipState farQuarry = stateOf(2000.0f * c.direction, quarryVelocity, c.heading);
        EXPECT_VEC_NEAR(steer.pursuitTarget(farQuarry, 3.0f),
                        farQuarry.position + 3.0f * quarryVelocity, 1e-3f);
    }
}

TEST_F(SteerTest, PursuitTreatsTheIntervalBoundsAsInside) {
    // A quarry at exactly 0.707 forwardness counts as aside, and just above as ahead.
    const vrVec2 quarryVelocity(0.0f, 1.0f);
    place(stateOf({0, 0}, {10, 0}, {0.707f, std::sqrt(1.0f - 0.707f * 0.707f)}));
    const ShipState q = stateOf({10, 0}, quarryVelocity, {1, 0});
    const float forwardness = dot(steer.forward, vrVec2(1, 0));
    ASSERT_EQ(compareToInterval(forwardness, -0.707f, 0.707f), 0);
    // Aside, and heading across (the parallelness is 0.707 too): factor 0.8.
    EXPECT_VEC_NEAR(steer.pursuitTarget(q, 100.0f), vrVec2(10.0f, 0.8f), 1e-5f);
}

TEST_F(SteerTest, APursuerAtRestPredictsToTheLimit) {
    place(stateOf({0, 0}, {0, 0}, {1, 0}));
    const ShipState q = stateOf({5, 5}, {4, 0}, {1, 0});
    EXPECT_VEC_NEAR(steer.pursuitTarget(q, 0.1f), vrVec2(5.4f, 5.0f), 1e-5f);
    // Unlimited, the time is cut only to the largest float: a moving quarry is out of reach.
    EXPECT_TRUE(std::isinf(steer.pursuitTargetUnlimited(q).x));
}

TEST_F(SteerTest, PursuitOfAQuarryOnTopOfAPursuerAtRestIsNaN) {
    place(stateOf({3, 3}, {0, 0}, {1, 0}));
    const vrVec2 target = steer.pursuitTarget(stateOf({3, 3}, {0, 0}, {0, 1}), 0.1f);
    EXPECT_TRUE(std::isnan(target.x));
    EXPECT_TRUE(std::isnan(target.y));
}

TEST_F(SteerTest, SeekAndFleeSteerAgainstTheOwnVelocity) {
    place(stateOf({1, 1}, {2, 0}, {1, 0}));
    EXPECT_EQ(steer.seekForce({4, 5}), vrVec2(1, 4));
    EXPECT_EQ(steer.fleeForce({4, 5}), vrVec2(-5, -4));
}

TEST_F(SteerTest, EvasionFleesFromTheMenacesPredictedPosition) {
    place(stateOf({0, 0}, {0, 0}, {1, 0}));
    // 10 units at speed 5: 2 s, under the limit.
    const ShipState menace = stateOf({10, 0}, {-5, 0}, {-1, 0});
    EXPECT_VEC_NEAR(steer.evasionForce(menace, 5.0f), vrVec2(0, 0), 1e-5f);
    // Cut to 1 s.
    EXPECT_VEC_NEAR(steer.evasionForce(menace, 1.0f), vrVec2(-5, 0), 1e-5f);
}

TEST_F(SteerTest, TargetSpeedForceIsHeldToMaxForce) {
    struct Case {
        float maxForce;
        float targetSpeed;
        float along;  // the result is the heading times this
    };
    const Case cases[] = {
        {0.0f, 30.0f, 0.0f}, {0.0f, -30.0f, 0.0f},  {4.0f, 12.0f, 2.0f},
        {4.0f, 30.0f, 4.0f}, {4.0f, -30.0f, -4.0f}, {4.0f, nan, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.maxForce << " " << c.targetSpeed);
        ShipState s = stateOf({0, 0}, {0, 10}, {0, 1});
        s.maxForce = c.maxForce;
        place(s);
        const vrVec2 f = steer.targetSpeedForce(c.targetSpeed);
        EXPECT_EQ(f.x, 0.0f);
        EXPECT_EQ(f.y, c.along);
    }
}

TEST_F(SteerTest, RelativePositionTests) {
    struct Case {
        vrVec2 target;
        bool ahead, aside, behind;
    };
    const Case cases[] = {
        {{10, 0}, true, false, false},  {{10, 9}, true, false, false},
        {{10, 11}, false, true, false}, {{0, -10}, false, true, false},
        {{-10, 9}, false, false, true}, {{-10, 11}, false, true, false},
        {{-10, 0}, false, false, true}, {{-10, -9}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.target.x << ", " << c.target.y);
        EXPECT_EQ(steer.isAhead(c.target), c.ahead);
        EXPECT_EQ(steer.isAside(c.target), c.aside);
        EXPECT_EQ(steer.isBehind(c.target), c.behind);
    }
    // With a cosine of their own.
    EXPECT_TRUE(steer.isAhead({10, 11}, 0.5f));
    EXPECT_FALSE(steer.isAside({10, 11}, 0.5f));
    EXPECT_TRUE(steer.isBehind({10, 11}, 0.9f));
}

TEST_F(SteerTest, NearestApproach) {
    place(stateOf({0, 0}, {0, 0}, {1, 0}));
    // The same velocity: no approach.
    EXPECT_EQ(steer.nearestApproachTime(stateOf({10, 0}, {0, 0}, {1, 0})), 0.0f);
    place(stateOf({0, 0}, {3, 4}, {0.6f, 0.8f}));
    EXPECT_EQ(steer.nearestApproachTime(stateOf({10, 0}, {3, 4}, {0.6f, 0.8f})), 0.0f);
    // Head on at a closing speed of 5 from 10 units: 2 s.
    place(stateOf({0, 0}, {0, 0}, {1, 0}));
    EXPECT_FLOAT_EQ(steer.nearestApproachTime(stateOf({10, 0}, {-5, 0}, {-1, 0})), 2.0f);
    // Moving apart: the closest time lies behind.
    EXPECT_FLOAT_EQ(steer.nearestApproachTime(stateOf({10, 0}, {5, 0}, {1, 0})), -2.0f);

    place(stateOf({0, 0}, {2, 0}, {1, 0}));
    const ShipState other = stateOf({10, 4}, {0, -1}, {0, -1});
    EXPECT_FLOAT_EQ(steer.nearestApproachDistance(other, 0.0f), std::sqrt(116.0f));
    EXPECT_FLOAT_EQ(steer.nearestApproachDistance(other, 4.0f), 2.0f);
}

TEST_F(SteerTest, WanderWalksWithinTheUnitIntervalOnceReset) {
    seedSharedRandom(1234u);
    // Before a reset the offsets are NaN and stay NaN.
    steer.wanderForce(0.1f);
    EXPECT_TRUE(std::isnan(steer.wanderUp));
    EXPECT_TRUE(std::isnan(steer.wanderSide));

    steer.reset();
    EXPECT_EQ(steer.wanderUp, 0.0f);
    EXPECT_EQ(steer.wanderSide, 0.0f);
    for (int i = 0; i < 200; ++i) {
        const float up = steer.wanderUp;
        const float side = steer.wanderSide;
        // The axes are never set, so the force is nothing.
        EXPECT_EQ(steer.wanderForce(0.05f), vrVec2());
        EXPECT_GE(steer.wanderUp, -1.0f);
        EXPECT_LE(steer.wanderUp, 1.0f);
        EXPECT_LE(std::fabs(steer.wanderUp - up), 0.6f + 1e-6f);
        EXPECT_LE(std::fabs(steer.wanderSide - side), 0.6f + 1e-6f);
        EXPECT_GE(steer.wanderSide, -1.0f);
        EXPECT_LE(steer.wanderSide, 1.0f);
    }
}

TEST_F(SteerTest, AvoidingObstaclesIsNothing) {
    const ObstacleGroup obstacles = {{{5, 0}, 2.0f}};
    EXPECT_EQ(steer.avoidObstaclesForce(1.0f, obstacles), vrVec2());
}

}  // namespace
}  // namespace travane
