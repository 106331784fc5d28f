/*
 * Steps small worlds and checks how bodies rest, sleep, bounce, slide, stack, leave the world box
 * and freeze, and which calls the world refuses while a step is under way. Each test builds its
 * own world, fills it through the support helpers, steps it and then reads the bodies' and
 * contacts' public state. Listeners are handed over as plain pointers and called back from inside
 * the step, which some tests use to count reports, to try forbidden changes or to throw. Many
 * bounds are worked out from gravity 10, the shapes' sizes and the step length, so a change to one
 * of these shifts the expected numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/AllocationCounter.hpp"
#include "varnel/dynamics/contact/vrContact.hpp"
#include "varnel/dynamics/forces/vrWind.hpp"
#include "varnel/dynamics/joints/vrDistanceJoint.hpp"
#include "varnel/dynamics/joints/vrJoint.hpp"
#include "varnel/vrStepSupport.hpp"
#include "varnel/vrTestSupport.hpp"
#include "varnel/vrTethers.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel {
namespace {

using test::addBall;
using test::addBox;
using test::addGround;
using test::bigBox;
using test::Material;
using test::RecordingListener;

// Step counts in the tests are chosen for this length: 30 steps make 0.5 s, 120 make 2 s and 600
// make 10 s.
constexpr float dt = 1.0f / 60.0f;

// Walks the world's contact list and keeps the lowest separation, where a negative value means
// overlap. The search starts from 0, so a world without contacts, or with nothing but gaps, gives
// 0 and the result is never positive.
float deepestSeparation(const vrWorld& world) {
    float deepest = 0.0f;
    for (vrContact* c = world.contactList; c; c = c->next) {
        for (int k = 0; k < c->manifold.pointCount; ++k) {
            deepest = std::fmin(deepest, c->manifold.points[k].separation);
        }
    }
    return deepest;
}

TEST(vrWorldStep, DroppedBoxComesToRestAndSleepsAfterHalfASecondOfRest) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), true);
    // The landing's time-of-impact sub-step would stop the box after the island's sleep test
    // has seen it moving, a step before the island's clock starts.
    world.setContinuousPhysics(false);
    addGround(world);
    vrBody* box = addBox(world, vrVec2(0.0f, 2.0f), 0.5f, 0.5f);
    // Holds the first step of the current run of rest, or -1 while the box moves. Any step above
    // either tolerance resets it, so a brief slow moment before the landing doesn't count towards
    // the half second.
    int restingSince = -1;
    int sleptAt = -1;
    // Ends at the first step that leaves the box asleep, so sleptAt is that very step. If rest
    // began at step 50, sleep is due at step 79, and 79 - 50 + 1 gives the 30 expected below.
    for (int i = 0; i < 300 && sleptAt < 0; ++i) {
        world.step(dt, 10, 8);
        const bool resting =
            box->linearVelocity.lengthSquared() <= linearSleepToleranceSquared &&
            box->angularVelocity * box->angularVelocity <= angularSleepToleranceSquared;
        if (!resting) restingSince = -1;
        if (resting && restingSince < 0) restingSince = i;
        if (box->isSleeping()) sleptAt = i;
    }
    ASSERT_GE(sleptAt, 0);
    ASSERT_GE(restingSince, 0);
    // 0.5 s of accumulated rest is 30 steps; the step that starts the count is one of them.
    EXPECT_EQ(sleptAt - restingSince + 1, 30);
    // A resting contact may keep a small overlap, so both the depth and the height are bounded by
    // one and a half slops plus rounding room rather than by zero. The box's half-height of 0.5
    // puts its centre at y = 0.5.
    EXPECT_GE(deepestSeparation(world), -1.5f * linearSlop - 1e-4f);
    EXPECT_NEAR(box->position().y, 0.5f, 1.5f * linearSlop + 1e-4f);
    EXPECT_NEAR(box->position().x, 0.0f, 1e-4f);
    EXPECT_EQ(box->linearVelocity, vrVec2());

    // Asleep, nothing moves.
    const vrVec2 p = box->position();
    // One more half second under gravity: a sleeping body must keep its position exactly, hence
    // the comparison without a tolerance.
    for (int i = 0; i < 30; ++i) world.step(dt, 10, 8);
    EXPECT_EQ(box->position(), p);
}

TEST(vrWorldStep, SleepingBoxIsWokenByABallThatHitsIt) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), true);
    addGround(world);
    vrBody* box = addBox(world, vrVec2(0.0f, 0.5f), 0.5f, 0.5f);
    // The box starts in its resting place, so 120 steps leave ample room for the 30 steps of rest
    // that sleep takes.
    for (int i = 0; i < 120; ++i) world.step(dt, 10, 8);
    ASSERT_TRUE(box->isSleeping());
    // The ball has 1.75 to fall before it touches the box's top at y = 1, which takes about 0.59 s
    // or 36 steps, well within the 60 allowed. At x = 0.3 it comes down off centre but still over
    // the box, which reaches to 0.5.
    vrBody* ball = addBall(world, vrVec2(0.3f, 3.0f), 0.25f);
    bool woken = false;
    for (int i = 0; i < 60 && !woken; ++i) {
        world.step(dt, 10, 8);
        woken = !box->isSleeping();
    }
    EXPECT_TRUE(woken);
    // Resting on the box would put the ball's centre at 1 + 0.25 = 1.25. The loop stops at the
    // first step that finds the box awake, so the ball is still close to that height.
    EXPECT_LT(ball->position().y, 1.5f);  // it landed on the box rather than passing through
    EXPECT_GT(ball->position().y, 1.0f);
}

TEST(vrWorldStep, WithSleepingOffNothingSleeps) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
    addGround(world);
    vrBody* box = addBox(world, vrVec2(0.0f, 0.5f), 0.5f, 0.5f);
    // Three seconds at rest, six times what sleep would need, so a box still awake can't be put
    // down to too short a run. The rest clock itself must not have started either.
    for (int i = 0; i < 180; ++i) world.step(dt, 10, 8);
    EXPECT_FALSE(box->isSleeping());
    EXPECT_EQ(box->sleepTime(), 0.0f);
}

TEST(vrWorldStep, BodyThatMayNotSleepKeepsItsIslandAwake) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), true);
    addGround(world);
    vrBody* low = addBox(world, vrVec2(0.0f, 0.5f), 0.5f, 0.5f);
    vrBody* high = addBox(world, vrVec2(0.0f, 1.5f), 0.5f, 0.5f);
    // The lower box could sleep if it were judged alone, but its contact with this one puts both
    // in one island, and an island sleeps as a whole or not at all.
    high->setAllowSleep(false);
    for (int i = 0; i < 180; ++i) world.step(dt, 10, 8);
    EXPECT_FALSE(low->isSleeping());
    EXPECT_FALSE(high->isSleeping());
}

TEST(vrWorldStep, RestitutionOneBouncesAndARestingContactDoesNot) {
    // Ball and ground get the same material, with no friction and full restitution, so the bounce
    // doesn't hang on how two unlike values would be combined.
    Material bouncy{1.0f, 0.0f, 1.0f};
    {
        vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
        addGround(world, 0.0f, 50.0f, bouncy);
        vrBody* ball = addBall(world, vrVec2(0.0f, 5.0f), 0.5f, bouncy);
        float lowest = 5.0f;
        float highestAfter = 0.0f;
        // The fall of 4.5 from y = 5 to the touching height of 0.5 takes about 0.95 s, or 57
        // steps, and the way back up as long again. The top comes near step 114, so 120 steps just
        // take it in.
        for (int i = 0; i < 120; ++i) {
            world.step(dt, 10, 8);
            const float y = ball->position().y;
            if (y < lowest) lowest = y;
            // Heights count only while the ball moves up. Without this test the starting height of
            // 5 would meet the bound below even if the ball never bounced.
            if (ball->linearVelocity.y > 0.0f) highestAfter = std::fmax(highestAfter, y);
        }
        EXPECT_LT(lowest, 0.6f);
        EXPECT_GT(highestAfter, 4.5f);  // back up to about where it fell from
    }
    {
        vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
        addGround(world, 0.0f, 50.0f, bouncy);
        // The ball starts touching the ground, so gravity gives it an approach speed of just
        // 10/60, about 0.17, in a step. Even with full restitution this must not be turned into a
        // bounce, or resting bodies would jitter for ever.
        vrBody* ball = addBall(world, vrVec2(0.0f, 0.5f), 0.5f, bouncy);
        float highest = 0.0f;
        for (int i = 0; i < 120; ++i) {
            world.step(dt, 10, 8);
            highest = std::fmax(highest, ball->position().y);
        }
        EXPECT_LT(highest, 0.5f + 0.01f);
    }
}

TEST(vrWorldStep, FrictionStopsASlidingBox) {
    struct Case {
        float friction;
        bool stops;
    };
    for (Case fc : {Case{0.5f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(fc.friction);
        vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
        Material m{1.0f, fc.friction, 0.0f};
        addGround(world, 0.0f, 50.0f, m);
        vrBody* box = addBox(world, vrVec2(0.0f, 0.5f), 0.5f, 0.5f, m);
        box->linearVelocity = vrVec2(5.0f, 0.0f);
        // Friction 0.5 slows the box by 0.5 * 10 = 5 per second squared, so a speed of 5 is gone
        // after 1 s. The other 60 steps show that it then stays where it stopped.
        for (int i = 0; i < 120; ++i) world.step(dt, 10, 8);
        if (fc.stops) {
            EXPECT_NEAR(box->linearVelocity.x, 0.0f, 0.01f);
            // v^2 / (2 mu g) = 2.5
            EXPECT_NEAR(box->position().x, 2.5f, 0.3f);
        } else {
            // With no friction nothing may slow the box down, so it keeps its full starting speed
            // after 2 s of sliding.
            EXPECT_NEAR(box->linearVelocity.x, 5.0f, 0.01f);
        }
    }
}

// The state a ball is given before a single step without gravity, and the velocities it must have
// afterwards. With no force acting, the caps and the damping are all that can change them.
struct MotionCase {
    const char* name;
    vrVec2 velocity;
    float angularVelocity;
    float linearDamping;
    float angularDamping;
    vrVec2 expectedVelocity;
    float expectedAngular;
};

TEST(vrWorldStep, SpeedCapsAndDampingClamp) {
    // Components of diagonal velocities with lengths 300 and 200, about 212.1 and 141.4. The cap
    // must shorten the vector and keep its direction; clamping each axis to 200 would give (200,
    // 200) instead, with a length of about 283.
    const float s = 300.0f / std::sqrt(2.0f);
    const float c = 200.0f / std::sqrt(2.0f);
    // Damping scales the velocity by 1 - dt * damping, held between 0 and 1. A damping of 30 gives
    // 1 - 0.5 = 0.5, so (3, 4) becomes (1.5, 2); 600 would give -9 and reverse the motion, so it
    // is held at 0; -5 would give about 1.08 and speed the ball up, so it is held at 1.
    const MotionCase cases[] = {
        {"no damping keeps the speed", {3, 4}, 1, 0, 0, {3, 4}, 1},
        {"linear 300 capped at 200", {300, 0}, 0, 0, 0, {200, 0}, 0},
        {"diagonal 300 capped along itself", {s, s}, 0, 0, 0, {c, c}, 0},
        {"angular -300 capped at -250", {}, -300, 0, 0, {}, -250},
        {"angular 300 capped at 250", {}, 300, 0, 0, {}, 250},
        {"dt times damping 1 stops it", {3, 4}, 2, 60, 60, {}, 0},
        {"beyond 1 still just stops it", {3, 4}, 2, 600, 600, {}, 0},
        {"negative damping counts as none", {3, 4}, 2, -5, -5, {3, 4}, 2},
        {"half-step damping", {3, 4}, 2, 30, 30, {1.5f, 2}, 1},
    };
    for (const MotionCase& mc : cases) {
        SCOPED_TRACE(mc.name);
        vrWorld world(bigBox(), vrVec2(), false);
        vrBody* ball = addBall(world, vrVec2(), 0.5f);
        ball->linearDamping = mc.linearDamping;
        ball->angularDamping = mc.angularDamping;
        ball->linearVelocity = mc.velocity;
        ball->angularVelocity = mc.angularVelocity;
        world.step(dt, 10, 8);
        EXPECT_VEC_NEAR(ball->linearVelocity, mc.expectedVelocity, 1e-3f);
        EXPECT_NEAR(ball->angularVelocity, mc.expectedAngular, 1e-3f);
    }
}

// Ten boxes on one another.
std::vector<vrBody*> buildStack(vrWorld& world) {
    addGround(world);
    std::vector<vrBody*> boxes;
    // Centres run from 0.5 to 9.5 with a half-height of 0.5, so neighbours start out touching
    // without overlap. The index in the returned vector is the level in the stack, which the
    // standing test uses to work out each expected height.
    for (int i = 0; i < 10; ++i) {
        boxes.push_back(
            addBox(world, vrVec2(0.0f, 0.5f + 1.0f * static_cast<float>(i)), 0.5f, 0.5f));
    }
    return boxes;
}

TEST(vrWorldStep, StackOfTenStandsForTenSeconds) {
    // Sleeping is off so that the solver has to hold the stack through all 600 steps; boxes put to
    // sleep early would stand without its help.
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
    std::vector<vrBody*> boxes = buildStack(world);
    for (int i = 0; i < 600; ++i) world.step(dt, 10, 8);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(boxes[static_cast<std::size_t>(i)]->position().x, 0.0f, 0.05f);
        EXPECT_NEAR(boxes[static_cast<std::size_t>(i)]->position().y, 0.5f + static_cast<float>(i),
                    0.1f);
        EXPECT_NEAR(boxes[static_cast<std::size_t>(i)]->angle(), 0.0f, 0.05f);
    }
}

TEST(vrWorldStep, StackStaysFiniteAtTheGamesIterations) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
    std::vector<vrBody*> boxes = buildStack(world);
    // Three velocity iterations and one position iteration are few for ten boxes, so the test
    // doesn't ask the stack to stand, just that no position, angle or velocity becomes infinite or
    // NaN.
    for (int i = 0; i < 600; ++i) world.step(dt, 3, 1);
    for (vrBody* b : boxes) {
        EXPECT_TRUE(b->position().isValid());
        EXPECT_TRUE(std::isfinite(b->angle()));
        EXPECT_TRUE(b->linearVelocity.isValid());
    }
}

TEST(vrWorldStep, SameWorldGivesTheSameBits) {
    // Builds the whole scene anew on each call, and copies the poses into a vector because the
    // world and its bodies are gone once the lambda returns. Two runs can therefore differ only
    // through something outside the scene, such as the order of memory addresses or an
    // uninitialised value.
    auto run = [] {
        vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), true);
        addGround(world);
        // Six rows from the top down: row 0 is one box at y = 6.5 and row 5 is six boxes at y =
        // 1.5, each row centred on x = 0. A half-size of 0.45 on a spacing of 1 leaves gaps of
        // 0.1, so the pile falls and settles through many new contacts.
        for (int row = 0; row < 6; ++row) {
            for (int i = 0; i <= row; ++i) {
                addBox(world,
                       vrVec2(static_cast<float>(i) - 0.5f * static_cast<float>(row),
                              6.5f - static_cast<float>(row)),
                       0.45f, 0.45f);
            }
        }
        for (int i = 0; i < 8; ++i)
            addBall(world,
                    vrVec2(0.3f * static_cast<float>(i) - 1.0f, 9.0f + static_cast<float>(i)),
                    0.3f);
        for (int i = 0; i < 240; ++i) world.step(dt, 10, 8);
        std::vector<float> out;
        for (vrBody* b = world.bodyList(); b; b = b->next) {
            out.push_back(b->position().x);
            out.push_back(b->position().y);
            out.push_back(b->angle());
        }
        return out;
    };
    const std::vector<float> a = run();
    const std::vector<float> b = run();
    // The sizes must agree before the bytes are compared, since memcmp reads a.size() floats from
    // both vectors. It compares bits rather than values, so it also tells 0 from -0, which ==
    // would accept.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
}

TEST(vrWorldStep, ZeroStepCollidesAndAppliesForcesButMovesNothing) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
    RecordingListener listener;
    world.setContactListener(&listener);
    addGround(world);
    // A centre at 0.49 with a half-height of 0.5 sinks the box 0.01 into the ground, so there is a
    // contact with two points to report even though nothing moves.
    vrBody* box = addBox(world, vrVec2(0.0f, 0.49f), 0.5f, 0.5f);
    auto wind = std::make_shared<vrWind>();
    wind->body = box;
    wind->active = true;
    wind->force = vrVec2(1.0f, 0.0f);
    world.addForce(wind);

    world.step(0.0f, 10, 8);
    EXPECT_EQ(listener.count(RecordingListener::added), 2);
    // No results means that the solver didn't run. The overlap of 0.01 is also left as it was,
    // which is why the position is compared with a tolerance of 0.
    EXPECT_EQ(listener.count(RecordingListener::solved), 0);
    EXPECT_VEC_NEAR(box->force, vrVec2(1.0f, 0.0f), 0.0f);  // applied, not yet used
    EXPECT_VEC_NEAR(box->position(), vrVec2(0.0f, 0.49f), 0.0f);
    // The reciprocal of a zero step must be kept as 0, not as infinity, because the following step
    // would scale its stored impulses by it.
    EXPECT_EQ(world.inv_dt0, 0.0f);
}

TEST(vrWorldStep, ForcesOnBodiesLeftOutOfTheSolveDoNotPileUp) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), true);
    addGround(world);
    vrBody* box = addBox(world, vrVec2(0.0f, 0.5f), 0.5f, 0.5f);
    for (int i = 0; i < 300; ++i) world.step(dt, 10, 8);
    ASSERT_TRUE(box->isSleeping());
    // A breeze too weak to wake the box acts on it while it sleeps.
    auto wind = std::make_shared<vrWind>();
    wind->body = box;
    wind->active = true;
    wind->force = vrVec2(0.01f, 0.0f);
    world.addForce(wind);
    // Bodies are listed newest first, so the box is the head and the next one is the body that was
    // there before it.
    vrBody* ground = world.bodyList()->next;
    ground->force = vrVec2(5.0f, 0.0f);  // a static body is never solved either
    for (int i = 0; i < 600; ++i) world.step(dt, 10, 8);
    EXPECT_TRUE(box->isSleeping());
    // If the force were cleared only by a solve, 600 steps of 0.01 would have grown to 6 by now,
    // and the box would get it all at once on waking.
    EXPECT_VEC_NEAR(box->force, vrVec2(0.0f, 0.0f), 0.0f);
    EXPECT_VEC_NEAR(ground->force, vrVec2(0.0f, 0.0f), 0.0f);
    // The force the generators add in a step is still there for the step's own solve.
    box->wakeUp();
    // A step of length zero applies the generators but neither solves nor clears, so the force can
    // still be read afterwards. Exactly one helping of 0.01 shows that old forces are dropped
    // before the new ones are added.
    world.step(0.0f, 10, 8);
    EXPECT_VEC_NEAR(box->force, vrVec2(0.01f, 0.0f), 0.0f);
}

TEST(vrWorldStep, WarmStartingCarriesImpulsesAndTheFirstStepScalesThemAway) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
    addGround(world);
    addBox(world, vrVec2(0.0f, 0.5f), 0.5f, 0.5f);
    for (int i = 0; i < 30; ++i) world.step(dt, 10, 8);
    EXPECT_FLOAT_EQ(world.inv_dt0, 60.0f);
    // Resting: each point carries half the box's weight times dt.
    float total = 0.0f;
    for (vrContact* c = world.contactList; c; c = c->next) {
        for (int k = 0; k < c->manifold.pointCount; ++k)
            total += c->manifold.points[k].normalImpulse;
    }
    // A box of mass 1 under gravity 10 needs an impulse of 10/60, about 0.167, in each step to
    // stay up. Two points share it, about 0.083 each, and the sum is checked because the split
    // between them may be slightly uneven.
    EXPECT_NEAR(total, 1.0f * 10.0f * dt, 1e-3f);
}

TEST(vrWorldBoundary, BodyOutsideIsReportedEveryStepUntilMovedBack) {
    // Counts the reports and, when told to, moves the body from inside the callback, so
    // setPosition has to work while the step is still running.
    struct Wrap : vrBoundaryListener {
        int calls = 0;
        bool moveBack = false;
        void violation(vrBody* body) override {
            ++calls;
            if (moveBack) body->setPosition(vrVec2(0.0f, 0.0f));
        }
    } wrap;
    vrWorld world(vrAABB(vrVec2(-10, -10), vrVec2(10, 10)), vrVec2(), false);
    world.setBoundaryListener(&wrap);
    vrBodyDef def(vrVec2(9.0f, 0.0f), 0.0f);
    // A body that may freeze is reported once and then left out; forbidding it is what makes the
    // reports repeat with each step spent outside.
    def.allowFreeze = false;
    vrBody* ship = world.createBody(def);
    ship->createShape(vrCircleDef(1.0f, 0.5f));
    ship->setMassFromShapes();
    ship->linearVelocity = vrVec2(60.0f, 0.0f);
    world.step(dt, 3, 1);
    EXPECT_EQ(wrap.calls, 0);  // at 10 the circle still overlaps the world box
    // At 60/60 = 1 per step the ship goes from 10 to 11 and on to 15. At 11 the circle spans 10.5
    // to 11.5 and has left the box, so five reports are possible; asking for four leaves one step
    // for noticing it.
    for (int i = 0; i < 5; ++i) world.step(dt, 3, 1);
    const int reported = wrap.calls;
    EXPECT_GE(reported, 4);
    EXPECT_FALSE(ship->isFrozen());
    wrap.moveBack = true;
    world.step(dt, 3, 1);  // reported once more, and moved inside during the step
    ship->linearVelocity = vrVec2();
    world.step(dt, 3, 1);
    world.step(dt, 3, 1);
    EXPECT_EQ(wrap.calls, reported + 1);

    // With freezing allowed: frozen at the first violation and never reported again.
    Wrap once;
    world.setBoundaryListener(&once);
    vrBody* rock = addBall(world, vrVec2(9.0f, 0.0f), 0.5f);
    // At 120/60 = 2 per step the rock reaches 11 in its first step, wholly outside, so the four
    // steps after it would add to the count if a frozen body were still reported.
    rock->linearVelocity = vrVec2(120.0f, 0.0f);
    for (int i = 0; i < 5; ++i) world.step(dt, 3, 1);
    EXPECT_TRUE(rock->isFrozen());
    EXPECT_EQ(once.calls, 1);
}

// A frozen body is out of the simulation even where a joint ties it to a body that is not:
// the island search does not take it or the joint in, so the joint neither integrates it nor
// drags it, and the free body falls on alone. Each two-body kind, the frozen body at either end.
TEST(vrWorldFrozen, BodyTetheredToAFallingOneStaysWhereItFroze) {
    struct Case {
        const char* name;
        vrJointType type;
        bool frozenFirst;  // the frozen body is the joint's body 1
    };
    const Case cases[] = {
        {"distance", distanceJoint, false},   {"distance", distanceJoint, true},
        {"revolute", revoluteJoint, false},   {"revolute", revoluteJoint, true},
        {"prismatic", prismaticJoint, false}, {"prismatic", prismaticJoint, true},
        {"line", lineJoint, false},           {"line", lineJoint, true},
        {"pulley", pulleyJoint, false},       {"pulley", pulleyJoint, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.frozenFirst ? ", frozen body 1" : ", frozen body 2"));
        vrWorld world(vrAABB(vrVec2(-20.0f, -20.0f), vrVec2(20.0f, 20.0f)), vrVec2(0.0f, -10.0f),
                      false);
        vrBody* frozen = test::flownOut(world, vrVec2(19.0f, 0.0f), vrVec2(200.0f, 0.0f));
        // The body must have frozen with its sweep's start and end apart. Were they equal, a step
        // that wrongly moved the body from one to the other would change nothing and go unnoticed.
        ASSERT_NE(frozen->sweep.c0, frozen->sweep.c);
        const test::Pose froze(frozen);
        vrBody* ball = addBall(world, vrVec2(17.0f, 0.0f), 0.5f);
        // A joint that was refused would leave two unconnected bodies, and the checks below would
        // then pass without testing a tether.
        ASSERT_NE(c.frozenFirst ? test::tether(world, c.type, frozen, ball)
                                : test::tether(world, c.type, ball, frozen),
                  nullptr);
        for (int i = 0; i < 30; ++i) world.step(dt, 10, 8);
        EXPECT_TRUE(frozen->isFrozen());
        EXPECT_EQ(test::Pose(frozen), froze);
        // 30 steps of free fall from rest: 0.5·10·0.5² plus the integration's extra step.
        EXPECT_TRUE(ball->position().isValid() && ball->linearVelocity.isValid());
        // Velocity is updated before position, so step k moves the ball by 10 * k * dt * dt. The
        // sum of 1 to 30 is 465, which gives 4650/3600, about 1.29, where exact free fall gives
        // 1.25.
        EXPECT_NEAR(ball->position().y, -10.0f * 30.0f * 31.0f / 2.0f * dt * dt, 1e-3f);
        EXPECT_FLOAT_EQ(ball->position().x, 17.0f);
    }
}

// Calls the structural operations from inside the step, as a careless listener might.
struct Meddler : vrContactListener {
    vrWorld* world = nullptr;
    vrBody* victim = nullptr;
    bool tried = false;
    // The results start out as the opposite of what the test expects: non-null pointers and true
    // for calls that must be refused, false for the one that must succeed. A call that was never
    // made therefore fails the test. These two pointers are placeholders to compare with null and
    // must not be dereferenced.
    vrBody* created = reinterpret_cast<vrBody*>(1);
    vrJoint* joint = reinterpret_cast<vrJoint*>(1);
    vrJoint* existing = nullptr;  // a joint made before the step
    bool jointDestroyed = true;
    bool destroyed = true;
    bool forceAdded = false;
    void add(const vrContactPoint&) override {
        // The box touches the ground at two points and each is reported, so without this guard the
        // calls would be made again and a later answer would overwrite the first.
        if (tried) return;
        tried = true;
        created = world->createBody(vrBodyDef());
        destroyed = world->destroyBody(victim);
        // The definition's type is left unset, and in an unlocked world createJoint throws for it.
        // Getting null here instead shows that the lock is checked before the type.
        vrJointDef def;
        def.body1 = victim;
        def.body2 = world->groundBody();
        joint = world->createJoint(def);
        jointDestroyed = world->destroyJoint(existing);
        auto wind = std::make_shared<vrWind>();
        forceAdded = world->addForce(wind);
        // A step inside the step does nothing rather than walk the lists twice over.
        world->step(1.0f / 60.0f, 10, 8);
        // The inner step must not release the lock on its way out, because the outer step is still
        // walking its lists.
        EXPECT_TRUE(world->isLocked());
    }
    void persist(const vrContactPoint&) override {}
    void remove(const vrContactPoint&) override {}
    void result(const vrContactResult&) override {}
};

TEST(vrWorldLock, StructuralChangesAreRefusedInsideTheStep) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
    addGround(world);
    vrBody* box = addBox(world, vrVec2(0.0f, 0.49f), 0.5f, 0.5f);
    Meddler meddler;
    meddler.world = &world;
    meddler.victim = box;
    vrDistanceJointDef tether;
    tether.type = distanceJoint;
    tether.body1 = box;
    tether.body2 = world.groundBody();
    tether.length = 1.0f;
    tether.frequencyHz = 0.0f;
    tether.dampingRatio = 0.0f;
    // Leaves collision on between the two joined bodies, so the joint can't be what keeps the
    // contact, and with it the callback, from happening.
    tether.collideConnected = true;
    meddler.existing = world.createJoint(tether);
    ASSERT_NE(meddler.existing, nullptr);
    world.setContactListener(&meddler);
    const int bodies = world.bodyCount();
    world.step(dt, 10, 8);
    // Everything below reads what the callback stored, so nothing is worth checking unless it ran.
    ASSERT_TRUE(meddler.tried);
    EXPECT_EQ(meddler.created, nullptr);
    EXPECT_FALSE(meddler.destroyed);
    EXPECT_EQ(meddler.joint, nullptr);
    EXPECT_FALSE(meddler.jointDestroyed);
    EXPECT_TRUE(meddler.forceAdded);  // not a structural change
    EXPECT_EQ(world.bodyCount(), bodies);
    EXPECT_EQ(world.jointCount(), 1);
    EXPECT_EQ(world.jointList(), meddler.existing);
    EXPECT_FALSE(world.isLocked());
    EXPECT_FALSE(world.destroyJoint(nullptr));
    // Unlocked again, the same calls work.
    EXPECT_NE(world.createBody(vrBodyDef()), nullptr);
    EXPECT_TRUE(world.destroyJoint(meddler.existing));
    EXPECT_EQ(world.jointCount(), 0);
    EXPECT_TRUE(world.destroyBody(box));
}

TEST(vrWorldLock, UnknownJointKindIsRefusedWithItsMessage) {
    vrWorld world(bigBox(), vrVec2(), false);
    vrBody* a = addBall(world, vrVec2(), 0.5f);
    // A plain vrJointDef names no kind that a joint can be made for, so createJoint throws. The
    // count and the body's own list then show that nothing was linked in before the throw.
    vrJointDef def;
    def.body1 = a;
    def.body2 = world.groundBody();
    EXPECT_EQ(test::messageOf<vrJointException>([&] { world.createJoint(def); }),
              "Unknown joint type.");
    EXPECT_EQ(world.jointCount(), 0);
    EXPECT_EQ(a->jointList, nullptr);
}

TEST(vrWorldLock, ErrorInsideTheStepLeavesTheWorldUnlocked) {
    struct Thrower : RecordingListener {
        // The exception travels out through the step to the test, so the lock has to be released
        // during unwinding and not just at the step's normal end.
        void add(const vrContactPoint&) override { throw std::runtime_error("listener failed"); }
    } thrower;
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
    addGround(world);
    addBox(world, vrVec2(0.0f, 0.49f), 0.5f, 0.5f);
    world.setContactListener(&thrower);
    EXPECT_THROW(world.step(dt, 10, 8), std::runtime_error);
    EXPECT_FALSE(world.isLocked());
    // With the throwing listener taken off, a whole further step must run, which shows that the
    // world can still be used and is not merely unlocked.
    world.setContactListener(nullptr);
    world.step(dt, 10, 8);
    EXPECT_NE(world.createBody(vrBodyDef()), nullptr);
}

TEST(vrWorldLock, ExhaustedPairPoolInsideTheStepLeavesTheWorldUnlocked) {
    // 150 circles apart, all reaching the origin in one step: far more pairs than the pool.
    vrWorld world(vrAABB(vrVec2(-300, -300), vrVec2(300, 300)), vrVec2(), false);
    // Circles of radius 0.5 stand 1.1 apart, so none overlap at first. A velocity of -x over a
    // step of 1 s takes each one to the origin; the fastest moves at 163.9, still under the speed
    // cap of 200. All overlapping there would make 150 * 149 / 2 = 11175 pairs.
    for (int i = 0; i < 150; ++i) {
        const float x = 1.1f * static_cast<float>(i);
        vrBody* b = addBall(world, vrVec2(x, 0.0f), 0.5f);
        b->linearVelocity = vrVec2(-x, 0.0f);
    }
    ASSERT_EQ(world.pairCount(), 0);
    EXPECT_THROW(world.step(1.0f, 1, 1), qk::Exception);
    EXPECT_FALSE(world.isLocked());
    EXPECT_NE(world.createBody(vrBodyDef()), nullptr);
}

TEST(vrWorldStep, SteadyStepsAllocateNothing) {
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
    buildStack(world);
    RecordingListener listener;
    // The listener stores each event in a vector, so its room is set aside beforehand; otherwise
    // its growth would be counted as the world's.
    listener.events.reserve(100000);
    world.setContactListener(&listener);
    // The first steps create the contacts and may still allocate. The counter is made after them,
    // so it sees just the steady state.
    for (int i = 0; i < 60; ++i) world.step(dt, 10, 8);
    qk::test::AllocationCounter scope;
    for (int i = 0; i < 60; ++i) world.step(dt, 10, 8);
    EXPECT_EQ(scope.count(), 0);
}

TEST(vrWorldStep, ContactsThatBeginAndEndAllocateNothingOnceWarm) {
    // A row of balls bouncing on the ground: every bounce ends their contacts with it and the
    // next landing makes them anew.
    vrWorld world(bigBox(), vrVec2(0.0f, -10.0f), false);
    addGround(world, 0.0f, 30.0f);
    std::vector<vrBody*> balls;
    // Neighbours are 1 apart with a radius of 0.4, so the balls don't touch each other. Heights
    // rise from 1.0 to 2.9, so they land in different steps and contacts begin and end throughout
    // the cycle.
    for (int i = 0; i < 20; ++i) {
        balls.push_back(addBall(
            world, vrVec2(-10.0f + static_cast<float>(i), 1.0f + 0.1f * static_cast<float>(i)),
            0.4f, {1.0f, 0.3f, 1.0f}));
    }
    // Runs 2 s and returns the number of steps after which fewer contacts were left than before.
    // This counts steps, not contacts: an end matched by a new contact in the same step doesn't
    // show, so the result is a lower bound.
    auto bounceCycle = [&] {
        int ended = 0;
        for (int i = 0; i < 120; ++i) {
            const std::int32_t before = world.contactCount;
            world.step(dt, 10, 8);
            ended += before > world.contactCount ? 1 : 0;
        }
        return ended;
    };
    ASSERT_GT(bounceCycle(), 0);  // the pool and the tables grow to their size
    qk::test::AllocationCounter scope;
    // The measured cycle must end contacts as well, since balls that had come to rest would
    // allocate nothing and prove nothing.
    EXPECT_GT(bounceCycle(), 0);
    EXPECT_EQ(scope.count(), 0);
}

}  // namespace
}  // namespace varnel
