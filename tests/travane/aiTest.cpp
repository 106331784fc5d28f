#include "travane/ai.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "travane/drazhi.hpp"
#include "travane/travaneTestSupport.hpp"
#include "travane/vyx.hpp"

namespace travane {
namespace {

using namespace varnel;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The opponent's Vyx heading along +x at rest, and an enemy whose state the tests place.
class AITest : public ::testing::Test {
protected:
    void SetUp() override {
        own.body->setAngle(0.0f);
        own.updateState();
        enemy.updateState();
    }

    // Puts the enemy, at rest, at l in the opponent's frame; an opponent at rest predicts no
    // motion of a quarry at rest, so l is the target.
    void enemyAt(vrVec2 l) {
        enemy.state.position = own.state.position + l;
        enemy.state.velocity = vrVec2();
        enemy.state.speed = 0.0f;
    }

    std::unique_ptr<vrWorld> world = test::makeGameWorld();
    Vyx own{*world};
    Drazhi enemy{*world};
    AI ai{own};
};

TEST_F(AITest, FliesItsShipWithAShortPrediction) {
    EXPECT_EQ(ai.ship, &own);
    EXPECT_EQ(ai.steer->ship, &own);
    EXPECT_EQ(ai.maxPredictionTime, 0.1f);
}

TEST_F(AITest, TurnsStopsAndThrustsByTheBearing) {
    struct Case {
        vrVec2 l;      // the target in the ship's frame
        float torque;  // 0, or the Vyx's left (+) or right (-) turn
        bool thrust;
    };
    const Case cases[] = {
        {{10, 0}, 0.0f, true},     // straight ahead
        {{1.5f, 0}, 0.0f, false},  // ahead but within 2 units
        {{10, 0.3f}, 0.0f, true},  // within 0.05 rad
        {{10, -0.3f}, 0.0f, true},
        {{10, 1}, 2500.0f, true},  // a little to the left: turn and thrust
        {{10, -1}, -2500.0f, true},
        {{10, 12}, 2500.0f, false},  // beyond 45 degrees
        {{0, 5}, 2500.0f, false},    // square to the left
        {{0, -5}, -2500.0f, false},
        {{-10, 0}, -2500.0f, false},  // dead behind: turn right
        {{-10, 0.5f}, 2500.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "l = (" << c.l.x << ", " << c.l.y << ")");
        own.body->force = vrVec2();
        own.body->torque = 0.0f;
        own.body->angularVelocity = 1.5f;
        own.state.turning = false;
        enemyAt(c.l);

        ai.move(enemy);

        EXPECT_VEC_NEAR(own.state.target, enemy.state.position, 1e-6f);
        EXPECT_NEAR(own.body->torque, c.torque, 1e-2f);
        EXPECT_EQ(own.state.turning, c.torque != 0.0f);
        // A turn lets the spin run on; on target it is stopped dead.
        EXPECT_EQ(own.body->angularVelocity, c.torque != 0.0f ? 1.5f : 0.0f);
        EXPECT_EQ(own.body->force, c.thrust ? vrVec2(500, 0) : vrVec2());
    }
}

TEST_F(AITest, StartsATurnOnceAndStopsItOnTarget) {
    enemyAt({0, 5});
    ai.move(enemy);
    EXPECT_NEAR(own.body->torque, 2500.0f, 1e-2f);
    EXPECT_TRUE(own.state.turning);
    // Still off target in later frames: no further torque.
    ai.move(enemy);
    ai.move(enemy);
    EXPECT_NEAR(own.body->torque, 2500.0f, 1e-2f);

    own.body->torque = 0.0f;
    own.body->angularVelocity = 0.8f;
    enemyAt({10, 0});
    ai.move(enemy);
    EXPECT_FALSE(own.state.turning);
    EXPECT_EQ(own.body->angularVelocity, 0.0f);
    EXPECT_EQ(own.body->torque, 0.0f);

    // Off target again: a new turn, this time the other way.
    enemyAt({0, -5});
    ai.move(enemy);
    EXPECT_NEAR(own.body->torque, -2500.0f, 1e-2f);
    EXPECT_TRUE(own.state.turning);
}

TEST_F(AITest, ANaNTargetStopsTheSpinAndGivesNoThrust) {
    struct Case {
        const char* name;
        vrVec2 position;
        vrVec2 velocity;
    };
    const Case cases[] = {
        // Both at rest on the same spot: the travel time is 0 / 0.
        {"on top", own.state.position, {0, 0}},
        {"NaN velocity", own.state.position + vrVec2(0, 5), {nan, 1}},
        {"NaN position", {nan, nan}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        own.body->force = vrVec2();
        own.body->torque = 0.0f;
        own.body->angularVelocity = 1.5f;
        own.state.turning = true;
        enemy.state.position = c.position;
        enemy.state.velocity = c.velocity;
        enemy.state.speed = c.velocity.length();

        ai.move(enemy);

        EXPECT_TRUE(std::isnan(own.state.target.x));
        EXPECT_EQ(own.body->angularVelocity, 0.0f);
        EXPECT_FALSE(own.state.turning);
        EXPECT_EQ(own.body->torque, 0.0f);
        EXPECT_EQ(own.body->force, vrVec2());
    }
}

TEST_F(AITest, AimsAtThePursuitPrediction) {
    own.body->linearVelocity = vrVec2(8.0f, 0.0f);
    own.updateState();
    enemy.state.position = own.state.position + vrVec2(4.0f, 1.0f);
    enemy.state.velocity = vrVec2(0.0f, 10.0f);
    enemy.state.forward = vrVec2(0.0f, 1.0f);
    enemy.state.speed = 10.0f;
    ai.move(enemy);
    // Ahead and across: 1.8 times the direct 0.515 s, cut to 0.1 s.
    EXPECT_VEC_NEAR(own.state.target, enemy.state.position + vrVec2(0.0f, 1.0f), 1e-5f);
    EXPECT_EQ(ai.steer->speed, 8.0f);
}

}  // namespace
}  // namespace travane
