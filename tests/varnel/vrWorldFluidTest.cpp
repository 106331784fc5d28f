#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/common/vrConstants.hpp"
#include "varnel/dynamics/fluid/FluidSupport.hpp"
#include "varnel/dynamics/fluid/vrSPHSimulation.hpp"
#include "varnel/vrStepSupport.hpp"
#include "varnel/vrTestSupport.hpp"

namespace varnel {
namespace {

using test::particleRadius;
using test::pour;

constexpr float dt = 1.0f / 60.0f;

vrAABB worldBox() { return vrAABB(vrVec2(-50.0f, -50.0f), vrVec2(50.0f, 50.0f)); }

// The neighbours of p by index, without itself.
std::vector<int> neighbourIndices(const vrFluidParticle* p) {
    std::vector<int> out;
    for (const auto& [index, q] : p->neighbors) {
        EXPECT_EQ(q->index, index);
        if (q != p) out.push_back(index);
    }
    return out;
}

TEST(WorldFluid, OnlyFluidParticlesAreAccepted) {
    vrWorld world(worldBox(), vrVec2(0.0f, -10.0f), false);
    EXPECT_TRUE(world.fluidParticles().empty());
    EXPECT_EQ(world.fluidSimulation, nullptr);

    std::unique_ptr<vrShape> circle = vrShape::create(vrCircleDef(1.0f, 0.5f));
    circle->createProxy(*world.broadPhase, test::identity());
    ASSERT_EQ(world.proxyCount(), 1);
    const std::string message =
        test::messageOf<vrShapeException>([&] { world.addFluidParticle(std::move(circle)); });
    EXPECT_EQ(message, "Invalid shape type");
    // The simulation exists by then, and the refused shape left the broad phase.
    EXPECT_NE(world.fluidSimulation, nullptr);
    EXPECT_EQ(world.proxyCount(), 0);
    EXPECT_TRUE(world.fluidParticles().empty());
}

TEST(WorldFluid, NeighboursComeFromTheBroadPhase) {
    vrWorld world(worldBox(), vrVec2{}, false);
    vrFluidParticle* a = pour(world, vrVec2(0.0f, 0.0f));
    vrFluidParticle* b = pour(world, vrVec2(0.2f, 0.0f));  // boxes overlap
    vrFluidParticle* c = pour(world, vrVec2(0.0f, 0.2f));  // overlaps a and, at the corner, b
    vrFluidParticle* far = pour(world, vrVec2(3.0f, 0.0f));
    EXPECT_EQ(world.fluidParticles().size(), 4u);
    EXPECT_EQ(world.proxyCount(), 4);
    EXPECT_EQ(neighbourIndices(a), (std::vector<int>{1, 2}));
    EXPECT_EQ(neighbourIndices(b), (std::vector<int>{0, 2}));
    EXPECT_EQ(neighbourIndices(c), (std::vector<int>{0, 1}));
    EXPECT_TRUE(neighbourIndices(far).empty());
    // Particle pairs are not contacts of the world.
    EXPECT_EQ(world.contactCount, 0);
    EXPECT_TRUE(world.fluidContacts.empty());

    // Moving apart ends the pair at the next commit.
    b->position = vrVec2(1.0f, 0.0f);
    b->oldPosition = b->position;
    world.step(dt, 3, 1);
    EXPECT_EQ(neighbourIndices(a), (std::vector<int>{2}));
    EXPECT_TRUE(neighbourIndices(b).empty());
}

TEST(WorldFluid, ParticlesThatBroughtTheirOwnProxiesAreFiledByIndex) {
    // Proxies made before the particles are numbered report their pairs while every index is
    // still 0; the world files them again once the particles have their indices.
    vrWorld world(worldBox(), vrVec2{}, false);
    std::vector<std::unique_ptr<vrFluidParticle>> batch;
    for (int i = 0; i < 4; ++i) {
        batch.push_back(std::make_unique<vrFluidParticle>(
            vrVec2(0.1f * static_cast<float>(i), 0.0f), particleRadius, 0.5f));
        batch.back()->createProxy(*world.broadPhase, vrTransform{});
    }
    for (auto& p : batch) world.addFluidParticle(std::move(p));
    const std::vector<vrFluidParticle*>& ps = world.fluidParticles();
    ASSERT_EQ(ps.size(), 4u);
    EXPECT_EQ(world.proxyCount(), 4);
    // Boxes 0.234 wide, 0.1 apart: each overlaps the next two on either side.
    EXPECT_EQ(neighbourIndices(ps[0]), (std::vector<int>{1, 2}));
    EXPECT_EQ(neighbourIndices(ps[1]), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(neighbourIndices(ps[2]), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(neighbourIndices(ps[3]), (std::vector<int>{1, 2}));
}

TEST(WorldFluid, AParticleInsideABallPushesItOutAndHandsItsForceOver) {
    vrWorld world(worldBox(), vrVec2{}, false);
    vrBody* ball = test::addBall(world, vrVec2(0.0f, 0.0f), 0.5f);
    vrFluidParticle* p = pour(world, vrVec2(0.3f, 0.0f));
    vrFluidParticle* outside = pour(world, vrVec2(0.0f, 0.6f));
    EXPECT_EQ(world.fluidContacts.size(), 2u);
    EXPECT_EQ(world.contactCount, 0);
    // Give the particle a force: the fluid contact hands half of it to the ball.
    p->force = vrVec2(2.0f, 0.0f);
    world.step(dt, 3, 1);
    // Out on the ball's surface along the line from its centre.
    EXPECT_NEAR(p->position.length(), 0.5f, 1e-4f);
    EXPECT_NEAR(p->position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(outside->position.y, 0.6f, 1e-6f);
    // Half the particle's force, after this step's solve; its line passes through the centre.
    EXPECT_VEC_NEAR(ball->force, vrVec2(1.0f, 0.0f), 1e-6f);
    EXPECT_NEAR(ball->torque, 0.0f, 1e-6f);
    // The forces were cleared after the contacts had them.
    EXPECT_VEC_NEAR(p->force, vrVec2(0.0f, 0.0f), 0.0f);
    // No manifold, no contact reported.
    for (const auto& [key, c] : world.fluidContacts) EXPECT_EQ(c->manifoldCount(), 0);
}

TEST(WorldFluid, ARemovedParticleLeavesTheBroadPhaseAndItsNeighbours) {
    vrWorld world(worldBox(), vrVec2{}, false);
    test::addBall(world, vrVec2(0.0f, -0.5f), 0.5f);
    vrFluidParticle* a = pour(world, vrVec2(0.0f, 0.1f));
    vrFluidParticle* b = pour(world, vrVec2(0.15f, 0.1f));
    ASSERT_EQ(world.fluidContacts.size(), 2u);
    std::unique_ptr<vrFluidParticle> back = world.fluidSimulation->removeParticle(b);
    ASSERT_EQ(back.get(), b);
    EXPECT_EQ(b->proxyId, nullProxy);
    EXPECT_TRUE(neighbourIndices(a).empty());
    EXPECT_EQ(world.fluidContacts.size(), 1u);
    EXPECT_EQ(world.fluidParticles().size(), 1u);
    back.reset();  // nothing refers to it any more
    for (int i = 0; i < 5; ++i) world.step(dt, 3, 1);
}

TEST(WorldFluid, DestroyingABodyEndsItsFluidContacts) {
    vrWorld world(worldBox(), vrVec2(0.0f, -10.0f), false);
    vrBody* ball = test::addBall(world, vrVec2(0.0f, 0.0f), 0.5f);
    pour(world, vrVec2(0.1f, 0.2f));
    ASSERT_EQ(world.fluidContacts.size(), 1u);
    world.step(dt, 3, 1);
    ASSERT_TRUE(world.destroyBody(ball));
    EXPECT_TRUE(world.fluidContacts.empty());
    for (int i = 0; i < 5; ++i) world.step(dt, 3, 1);  // no contact left pointing at the ball
}

TEST(WorldFluid, AParticleTheBroadPhaseHasNoRoomForIsNotKept) {
    vrWorld world(worldBox(), vrVec2{}, false);
    // Far apart, so that only the proxy pool runs out.
    for (int i = 0; i < maxProxies; ++i) {
        pour(world, vrVec2(-45.0f + 2.5f * static_cast<float>(i % 32),
                           -45.0f + 2.5f * static_cast<float>(i / 32)));
    }
    ASSERT_EQ(world.proxyCount(), maxProxies);
    EXPECT_THROW(pour(world, vrVec2(48.0f, 48.0f)), qk::Exception);
    EXPECT_EQ(world.fluidParticles().size(), static_cast<std::size_t>(maxProxies));
}

// A column of particles poured into a container under gravity.
struct Poured {
    vrWorld world{worldBox(), vrVec2(0.0f, -10.0f), false};
    float width;
    float height;

    Poured(int columns, int rows, float w = 3.0f, float ht = 6.0f) : width(w), height(ht) {
        test::addContainer(world, w, ht);
        const float spacing = 0.12f;
        const float x0 = -0.5f * spacing * static_cast<float>(columns - 1);
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < columns; ++i) {
                pour(world, vrVec2(x0 + spacing * static_cast<float>(i),
                                   0.3f + spacing * static_cast<float>(j)));
            }
        }
    }

    vrVec2 centreOfMass() const {
        vrVec2 sum;
        for (const vrFluidParticle* p : world.fluidParticles()) sum += p->position;
        return (1.0f / static_cast<float>(world.fluidParticles().size())) * sum;
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i) world.step(dt, 3, 1);
    }
};

TEST(WorldFluid, APouredColumnSettlesInsideItsContainer) {
    Poured f(12, 25);  // 300 particles
    const float startY = f.centreOfMass().y;
    f.run(300);
    const float y1 = f.centreOfMass().y;
    f.run(120);
    const float y2 = f.centreOfMass().y;

    for (const vrFluidParticle* p : f.world.fluidParticles()) {
        ASSERT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y));
        EXPECT_GT(p->position.x, -0.5f * f.width - 0.01f);
        EXPECT_LT(p->position.x, 0.5f * f.width + 0.01f);
        EXPECT_GT(p->position.y, -0.01f);
        EXPECT_LT(p->position.y, f.height);
    }
    EXPECT_LT(y1, startY);  // it fell
    // and has stopped falling: the last two seconds move the centre by a hair.
    EXPECT_NEAR(y2, y1, 0.02f);
}

TEST(WorldFluid, ABoxDroppedIntoTheFluidIsPushedByIt) {
    Poured f(12, 10);
    f.run(120);
    // The solve clears the body's force, so what it holds after a step is what the fluid gave.
    vrBody* box = test::addBox(f.world, vrVec2(0.0f, 2.2f), 0.3f, 0.3f, test::Material{0.5f});
    float pushedUp = 0.0f;
    for (int i = 0; i < 120; ++i) {
        f.world.step(dt, 3, 1);
        pushedUp += box->force.y;
    }
    EXPECT_GT(pushedUp, 0.0f);
    EXPECT_TRUE(std::isfinite(box->position().y));
    // It does not fall through the fluid to the floor.
    EXPECT_GT(box->position().y, 0.3f);
}

TEST(WorldFluid, RunsRepeatExactly) {
    Poured a(8, 8);
    Poured b(8, 8);
    a.run(90);
    b.run(90);
    const auto& pa = a.world.fluidParticles();
    const auto& pb = b.world.fluidParticles();
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pa[i]->position.x, pb[i]->position.x);
        EXPECT_EQ(pa[i]->position.y, pb[i]->position.y);
    }
}

}  // namespace
}  // namespace varnel
