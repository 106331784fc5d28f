/*
 * Checks the pairs that fluid particles form through the broad phase, with a rigid circle and with
 * each other. Creating a proxy forms the pair at once: one with a body goes into
 * world.fluidContacts, while two particles only enter each other's neighbors. Destroying the proxy
 * undoes either, and must happen while the particle and the world still exist.
 */
#include <gtest/gtest.h>

#include <memory>

#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/dynamics/contact/vrContact.hpp"
#include "varnel/vrStepSupport.hpp"
#include "varnel/vrTestSupport.hpp"

namespace varnel {
namespace {

struct ParticleCase {
    const char* name;
    vrVec2 start;
    bool touches;
};

TEST(vrCircleFluidContact, PushesAParticleOutAndHandsItsForceToTheBody) {
    // Both particles have radius 0.6 and so overlap the unit circle's bounds, which is why both
    // get a contact. Only the particle's centre counts for the push: at 1.5 it is outside the
    // circle, although 1.5 is less than 1 + 0.6.
    const ParticleCase cases[] = {
        {"inside the circle", {0.5f, 0.0f}, true},
        {"outside the circle", {1.5f, 0.0f}, false},
    };
    for (const ParticleCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        vrWorld world(test::bigBox(), vrVec2(), false);
        test::RecordingListener listener;
        world.setContactListener(&listener);
        vrBody* ball = test::addBall(world, vrVec2(), 1.0f);
        auto particle = std::make_unique<vrFluidParticle>(pc.start, 0.6f, 1.0f);
        particle->force = vrVec2(2.0f, 0.0f);
        particle->createProxy(*world.broadPhase, vrTransform{});
        ASSERT_EQ(world.fluidContacts.size(), 1u);
        EXPECT_EQ(world.contactCount, 0);  // not in the rigid list
        vrContact* c = world.fluidContacts.begin()->second;
        EXPECT_EQ(c->shape1(), ball->shapeList());

        c->update(&listener);
        // The push happens inside update itself, so there are no manifold points and nothing is
        // reported to the listener.
        EXPECT_EQ(c->manifoldCount(), 0);
        EXPECT_TRUE(listener.events.empty());
        if (pc.touches) {
            EXPECT_GT(particle->position.x, pc.start.x);  // out along the line from the centre
            EXPECT_NEAR(particle->position.y, 0.0f, 1e-6f);
            EXPECT_VEC_NEAR(ball->force, vrVec2(1.0f, 0.0f), 1e-6f);
        } else {
            EXPECT_EQ(particle->position, pc.start);
            EXPECT_EQ(ball->force, vrVec2());
        }

        // Whoever frees a particle takes it out of the broad phase first; its contact goes too.
        particle->destroyProxy(*world.broadPhase);
        EXPECT_TRUE(world.fluidContacts.empty());
    }
}

TEST(vrFluidContact, TwoParticlesBecomeNeighboursWhileTheirPairLasts) {
    vrWorld world(test::bigBox(), vrVec2(), false);
    auto a = std::make_unique<vrFluidParticle>(vrVec2(0.0f, 0.0f), 0.5f, 1.0f);
    auto b = std::make_unique<vrFluidParticle>(vrVec2(0.3f, 0.0f), 0.5f, 1.0f);
    // Set by hand because these particles are not added to the world, and neighbors are looked up
    // by index.
    a->index = 1;
    b->index = 2;
    a->createProxy(*world.broadPhase, vrTransform{});
    b->createProxy(*world.broadPhase, vrTransform{});
    EXPECT_EQ(a->neighbors.count(2), 1u);
    EXPECT_EQ(b->neighbors.count(1), 1u);
    EXPECT_TRUE(world.fluidContacts.empty());
    b->destroyProxy(*world.broadPhase);
    EXPECT_TRUE(a->neighbors.empty());
    a->destroyProxy(*world.broadPhase);
}

}  // namespace
}  // namespace varnel
