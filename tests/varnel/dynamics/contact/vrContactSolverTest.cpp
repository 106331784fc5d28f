/*
 * Drives the contact solver by hand over single contacts, without stepping a world. Each test
 * builds a scene without gravity, lets collide() fill the manifold, may overwrite points or
 * velocities, and then builds the solver over the contact. Velocity tests run
 * initVelocityConstraints before the solve passes, with finalizeVelocityConstraints last where the
 * stored impulses matter; the position test needs only solvePositionConstraints.
 */
#include "varnel/dynamics/contact/vrContactSolver.hpp"

#include <gtest/gtest.h>

#include "varnel/dynamics/contact/vrContact.hpp"
#include "varnel/dynamics/vrIsland.hpp"
#include "varnel/vrStepSupport.hpp"
#include "varnel/vrTestSupport.hpp"

namespace varnel {
namespace {

using test::addBall;
using test::addBox;
using test::addGround;
using test::bigBox;
using test::Material;

// dt must not be zero, because inv_dt is its reciprocal. The tests call the passes themselves, so
// their own loops decide how often each one runs.
vrTimeStep stepOf(float dt, bool warm = true) {
    vrTimeStep s;
    s.dt = dt;
    s.inv_dt = 1.0f / dt;
    s.dtRatio = 1.0f;
    s.velocityIterations = 10;
    s.positionIterations = 8;
    s.warmStarting = warm;
    return s;
}

// A ball pressed into a static ground, its contact evaluated but not solved.
struct BallOnGround {
    explicit BallOnGround(float restitution = 0.0f, float depth = 0.05f) {
        addGround(world, 0.0f, 50.0f, Material{1.0f, 0.5f, restitution});
        // The ground's surface is at y = 0, so a centre at 0.5 - depth puts the ball's lowest
        // point at -depth: 0.05 gives a centre at 0.45.
        ball = addBall(world, vrVec2(0.0f, 0.5f - depth), 0.5f, Material{1.0f, 0.5f, restitution});
        world.contactManager->collide();
        contact = world.contactList;
    }
    vrWorld world{bigBox(), vrVec2(), false};
    vrBody* ball = nullptr;
    vrContact* contact = nullptr;
};

TEST(vrContactSolver, RestitutionOnlyAboveTheVelocityThreshold) {
    struct Case {
        float approach;
        float expected;
    };
    for (Case c : {Case{-5.0f, 5.0f}, Case{-0.5f, 0.0f}}) {
        SCOPED_TRACE(c.approach);
        BallOnGround f(1.0f);
        ASSERT_EQ(f.contact->manifoldCount(), 1);
        // Set before the solver is built, so that construction and initialisation both see the
        // approach speed. At 5 the full restitution returns 5; at 0.5 the bounce is dropped and
        // the ball just stops.
        f.ball->linearVelocity = vrVec2(0.0f, c.approach);
        vrContactSolver solver(stepOf(1.0f / 60.0f), &f.contact, 1);
        solver.initVelocityConstraints(solver.step);
        for (int i = 0; i < 10; ++i) solver.solveVelocityConstraints();
        EXPECT_NEAR(f.ball->linearVelocity.y, c.expected, 1e-4f);
    }
}

TEST(vrContactSolver, AGapMayBeClosedWithinTheStepAndNoFurther) {
    BallOnGround f;
    f.contact->manifold.points[0].separation = 0.1f;
    f.ball->linearVelocity = vrVec2(0.0f, -100.0f);
    vrContactSolver solver(stepOf(1.0f / 60.0f), &f.contact, 1);
    solver.initVelocityConstraints(solver.step);
    solver.solveVelocityConstraints();
    // A gap of 0.1 closes in one step of 1/60 at a speed of 6, so the solver cuts 100 down to 6
    // instead of stopping the ball in the air.
    EXPECT_NEAR(f.ball->linearVelocity.y, -0.1f * 60.0f, 1e-3f);
}

TEST(vrContactSolver, WithoutWarmStartingEverySolveStartsFromNothing) {
    BallOnGround f;
    f.contact->manifold.points[0].normalImpulse = 3.0f;
    f.contact->manifold.points[0].tangentImpulse = 1.0f;
    vrContactSolver solver(stepOf(1.0f / 60.0f, false), &f.contact, 1);
    solver.initVelocityConstraints(solver.step);
    EXPECT_EQ(solver.constraints()[0].points[0].normalImpulse, 0.0f);
    EXPECT_EQ(f.ball->linearVelocity, vrVec2());
    // With warm starting the stored impulse is applied at once.
    vrContactSolver warm(stepOf(1.0f / 60.0f, true), &f.contact, 1);
    warm.initVelocityConstraints(warm.step);
    // The ball was at rest, so the whole velocity comes from the stored impulse of 3. The first
    // solver was never finalized, so it wrote nothing back over that value.
    EXPECT_NEAR(f.ball->linearVelocity.y, 3.0f * f.ball->invMass(), 1e-5f);
}

TEST(vrContactSolver, PositionPassMovesOnlyTheDynamicBodyByItsShare) {
    BallOnGround f(0.0f, 0.1f);
    // Which shape comes first in the contact is not assumed, so the ground is found as the body
    // that is not the ball.
    vrBody* ground =
        f.contact->shape1()->body == f.ball ? f.contact->shape2()->body : f.contact->shape1()->body;
    const vrVec2 groundAt = ground->position();
    vrContactSolver solver(stepOf(1.0f / 60.0f), &f.contact, 1);
    EXPECT_FALSE(solver.solvePositionConstraints(0.2f));  // 0.1 deep
    // 0.2 * (0.1 - 0.005), all of it taken by the ball.
    EXPECT_NEAR(f.ball->position().y, 0.4f + 0.019f, 1e-5f);
    EXPECT_EQ(ground->position(), groundAt);

    BallOnGround shallow(0.0f, 0.0075f);
    vrContactSolver done(stepOf(1.0f / 60.0f), &shallow.contact, 1);
    EXPECT_TRUE(done.solvePositionConstraints(0.2f));
}

TEST(vrContactSolver, NearlySingularPairIsSolvedAsOnePointAndBothAreReported) {
    vrWorld world(bigBox(), vrVec2(), false);
    addGround(world);
    addBox(world, vrVec2(0.0f, 0.49f), 0.5f, 0.5f);
    world.contactManager->collide();
    vrContact* c = world.contactList;
    ASSERT_EQ(c->manifold.pointCount, 2);
    // The second point on top of the first: the two rows of K are the same.
    c->manifold.points[1] = c->manifold.points[0];
    // A distinct id keeps the copied point recognisable in the report at the end.
    c->manifold.points[1].id.incidentVertex = 1;
    c->manifold.points[1].normalImpulse = 7.0f;
    c->manifold.points[1].tangentImpulse = -2.0f;

    vrContactSolver solver(stepOf(1.0f / 60.0f), &c, 1);
    ASSERT_EQ(solver.constraints()[0].pointCount, 1);
    solver.initVelocityConstraints(solver.step);
    for (int i = 0; i < 10; ++i) solver.solveVelocityConstraints();
    solver.finalizeVelocityConstraints();
    EXPECT_EQ(c->manifold.points[1].normalImpulse, 7.0f);  // left as stored

    test::RecordingListener listener;
    vrIsland island(2, 1, 0, &listener);
    island.addContact(c);
    // The constraint holds one point but the manifold two, so the second event has to get its
    // impulses and id from the manifold.
    island.report(solver.constraints());
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[1].result.normalImpulse, 7.0f);
    EXPECT_EQ(listener.events[1].result.tangentImpulse, -2.0f);
    EXPECT_EQ(listener.events[1].result.id.incidentVertex, 1u);
}

}  // namespace
}  // namespace varnel
