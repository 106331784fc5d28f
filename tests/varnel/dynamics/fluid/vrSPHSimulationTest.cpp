/*
 * Checks the particle fluid against small hand-worked cases. LooseFluid adds particles, which the
 * simulation then owns, and links the pairs that should interact; a step derives density, pressure
 * and forces, moves the positions and separates pairs that are too close, and the tests read the
 * results through the raw pointers that add returned. Spacing isolates one effect at a time:
 * between 0.1171875 and the smoothing length 0.234375 a linked pair exerts forces but is not
 * separated, while below 0.1171875 it is moved apart. Zero mass switches the pair forces off,
 * which leaves separation as the only cause of movement.
 */
#include "varnel/dynamics/fluid/vrSPHSimulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/common/vrConstants.hpp"
#include "varnel/dynamics/fluid/FluidSupport.hpp"
#include "varnel/vrStepSupport.hpp"
#include "varnel/vrTestSupport.hpp"

namespace varnel {
namespace {

using test::particleRadius;
using test::pour;

constexpr float dt = 1.0f / 60.0f;
// Half the smoothing length, 0.234375 / 2. It is both the distance below which a linked pair is
// separated and the distance it ends at.
constexpr float d0 = 0.1171875f;

// Both fields have to describe the same step, so the inverse is derived here. A length of zero
// would make it infinite.
vrTimeStep stepOf(float length) {
    vrTimeStep ts;
    ts.dt = length;
    ts.inv_dt = 1.0f / length;
    return ts;
}

// A simulation without a world, fed particles by hand: neighbour tables are filled directly.
struct LooseFluid {
    vrSPHSimulation sim{nullptr};

    // The simulation takes ownership; the returned pointer stays usable until the particle is
    // removed and released, or the fluid is destroyed.
    vrFluidParticle* add(vrVec2 at, float mass = 0.5f) {
        return sim.addParticle(std::make_unique<vrFluidParticle>(at, particleRadius, mass));
    }
    // Each particle has its own neighbour table, so a pair needs an entry on both sides.
    static void link(vrFluidParticle* a, vrFluidParticle* b) {
        a->addNeighbor(b);
        b->addNeighbor(a);
    }
};

TEST(SPHSimulation, ConstructionSetsTheFluidConstants) {
    const vrSPHSimulation sim(nullptr);
    // Exact comparison works because 0.234375 is 15/64, which a float holds without rounding. The
    // three kernels must carry the same length as the simulation.
    EXPECT_EQ(sim.smoothingLength, 0.234375f);
    EXPECT_EQ(sim.viscosity, 0.002f);
    EXPECT_EQ(sim.poly6.smoothingLength, 0.234375f);
    EXPECT_EQ(sim.spiky.smoothingLength, 0.234375f);
    EXPECT_EQ(sim.viscosityKernel.smoothingLength, 0.234375f);
    EXPECT_EQ(sim.particleCount(), 0u);
}

TEST(SPHSimulation, AddingNumbersParticlesAndEntersThemInTheirOwnTable) {
    LooseFluid f;
    vrFluidParticle* a = f.add(vrVec2(0.0f, 0.0f));
    vrFluidParticle* b = f.add(vrVec2(5.0f, 0.0f));
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(b->index, 1);
    // The single entry is the particle itself, keyed by its index 1. Particle a is absent because
    // nothing has linked the two.
    EXPECT_EQ(b->neighbors.size(), 1u);
    EXPECT_EQ(b->neighbors.at(1), b);
    EXPECT_TRUE(b->isSimulated());
    ASSERT_EQ(f.sim.particles().size(), 2u);
    EXPECT_EQ(f.sim.particles()[0], a);

    // Removal hands the particle back; later additions never reuse its index.
    std::unique_ptr<vrFluidParticle> back = f.sim.removeParticle(a);
    EXPECT_EQ(back.get(), a);
    EXPECT_FALSE(back->isSimulated());
    EXPECT_EQ(f.sim.particleCount(), 1u);
    // The pointer is still valid here because back owns the particle; removing one that is no
    // longer simulated yields null.
    EXPECT_EQ(f.sim.removeParticle(a), nullptr);
    EXPECT_EQ(f.add(vrVec2(9.0f, 0.0f))->index, 2);
}

TEST(SPHSimulation, RefusesAParticleOnceEverySixteenBitIndexIsTaken) {
    LooseFluid f;
    // Fills indices 0 to 65535, so the next add is the first one that has no index left.
    for (std::size_t i = 0; i < vrSPHSimulation::maxParticles; ++i) f.add(vrVec2{});
    EXPECT_EQ(f.sim.particles().back()->index, 65535);
    const std::string message = test::messageOf<vrFluidLimitException>([&] { f.add(vrVec2{}); });
    EXPECT_EQ(message, "Too many fluid particles: all 65536 particle indices are in use");
    EXPECT_EQ(f.sim.particleCount(), vrSPHSimulation::maxParticles);
}

TEST(SPHSimulation, ALoneParticleCountsItselfAndFallsWithDampedVerlet) {
    LooseFluid f;
    vrFluidParticle* p = f.add(vrVec2(1.0f, 2.0f), 0.5f);
    const vrVec2 g(0.0f, -10.0f);
    f.sim.step(g, stepOf(dt));
    // Its own entry at r = 0, raised to FLT_EPSILON.
    const float h2 = 0.234375f * 0.234375f;
    const float own = f.sim.poly6.factor * std::pow(h2 - floatEpsilon, 3.0f);
    EXPECT_NEAR(p->density, 0.5f * own, 1e-3f);
    EXPECT_NEAR(p->pressure, (p->density - 100.0f) * 0.1f, 1e-4f);
    // Gravity acts in this step, yet the accumulator stays zero: gravity enters when positions are
    // integrated, and a particle's own table entry exerts no force on it.
    EXPECT_VEC_NEAR(p->force, vrVec2(0.0f, 0.0f), 0.0f);
    // First step from rest: dt^2 g; the second adds 0.99 of the first displacement.
    const float fall1 = dt * dt * 10.0f;
    EXPECT_VEC_NEAR(p->position, vrVec2(1.0f, 2.0f - fall1), 1e-6f);
    f.sim.step(g, stepOf(dt));
    // With dt = 1/60, fall1 is 10/3600 = 0.002778. The second displacement is 1.99 times that,
    // 0.005528, so y ends at 2 - 0.008306 = 1.991694. The velocity checked next is that last
    // displacement over dt, about -0.3317.
    EXPECT_VEC_NEAR(p->position, vrVec2(1.0f, 2.0f - fall1 - (fall1 + 0.99f * fall1)), 1e-6f);
    EXPECT_VEC_NEAR(p->velocity, vrVec2(0.0f, -(1.99f * fall1) / dt), 1e-4f);
}

TEST(SPHSimulation, PairForcesAreEqualAndOppositeAndPushApartUnderPressure) {
    LooseFluid f;
    // Heavy particles: dense, so the pressure is positive.
    vrFluidParticle* a = f.add(vrVec2(0.0f, 0.0f), 2.0f);
    // At 0.15 the pair is inside the smoothing length but beyond 0.1171875, so the forces are not
    // mixed with separation.
    vrFluidParticle* b = f.add(vrVec2(0.15f, 0.0f), 2.0f);
    LooseFluid::link(a, b);
    f.sim.step(vrVec2{}, stepOf(dt));
    ASSERT_GT(a->pressure, 0.0f);
    EXPECT_LT(a->force.x, 0.0f);
    EXPECT_GT(b->force.x, 0.0f);
    EXPECT_NEAR(a->force.x + b->force.x, 0.0f, 1e-3f);
    EXPECT_NEAR(a->force.y, 0.0f, 1e-5f);

    // clearForces resets every accumulator.
    f.sim.clearForces();
    EXPECT_VEC_NEAR(a->force, vrVec2(0.0f, 0.0f), 0.0f);
    EXPECT_VEC_NEAR(b->force, vrVec2(0.0f, 0.0f), 0.0f);
}

TEST(SPHSimulation, ViscosityPullsVelocitiesTogether) {
    LooseFluid f;
    vrFluidParticle* a = f.add(vrVec2(0.0f, 0.0f), 0.5f);
    vrFluidParticle* b = f.add(vrVec2(0.0f, 0.2f), 0.5f);
    LooseFluid::link(a, b);
    // b moves right: the viscous force drags a along and holds b back. Pressure acts along y.
    b->oldPosition = b->position - vrVec2(0.01f, 0.0f);
    b->velocity = vrVec2(0.6f, 0.0f);
    f.sim.step(vrVec2{}, stepOf(dt));
    EXPECT_GT(a->force.x, 0.0f);
    EXPECT_LT(b->force.x, 0.0f);
}

TEST(SPHSimulation, ANeighbourWithoutDensityAddsNoForce) {
    LooseFluid f;
    // A massless neighbour has density 0: the pair gives no pressure or viscosity force.
    vrFluidParticle* a = f.add(vrVec2(0.0f, 0.0f), 0.0f);
    // Its own table entry gives b a density above zero, yet b must feel nothing either: a pair
    // with one empty side is dropped for both particles.
    vrFluidParticle* b = f.add(vrVec2(0.15f, 0.0f), 2.0f);
    LooseFluid::link(a, b);
    f.sim.step(vrVec2{}, stepOf(dt));
    EXPECT_EQ(a->density, 0.0f);
    EXPECT_VEC_NEAR(a->force, vrVec2(0.0f, 0.0f), 0.0f);
    EXPECT_VEC_NEAR(b->force, vrVec2(0.0f, 0.0f), 0.0f);
}

TEST(SPHSimulation, CloseParticlesEndHalfTheSmoothingLengthApart) {
    const struct {
        const char* name;
        vrVec2 offset;  // of the second particle from the first
    } cases[] = {{"along x", vrVec2(0.05f, 0.0f)},
                 {"slanted", vrVec2(0.03f, -0.04f)},
                 {"barely close", vrVec2(0.0f, 0.117f)}};
    for (const auto& c : cases) {
        LooseFluid f;
        // Massless, so only the separation moves them.
        vrFluidParticle* a = f.add(vrVec2(1.0f, 1.0f), 0.0f);
        // For the first case each particle moves (0.1171875 - 0.05) / 2 = 0.03359 outwards, from x
        // = 1 to 0.96641 and from 1.05 to 1.08359. The last case is only 0.0001875 below the
        // limit.
        vrFluidParticle* b = f.add(vrVec2(1.0f, 1.0f) + c.offset, 0.0f);
        LooseFluid::link(a, b);
        f.sim.step(vrVec2{}, stepOf(dt));
        const vrVec2 d = b->position - a->position;
        EXPECT_NEAR(d.length(), d0, 1e-5f) << c.name;
        // Along their line, about their midpoint.
        EXPECT_NEAR(cross(d, c.offset), 0.0f, 1e-6f) << c.name;
        EXPECT_VEC_NEAR(0.5f * (a->position + b->position), vrVec2(1.0f, 1.0f) + 0.5f * c.offset,
                        1e-6f);
        // Position and Verlet state moved together: no velocity came of it.
        EXPECT_VEC_NEAR(a->position - a->oldPosition, vrVec2(0.0f, 0.0f), 1e-6f) << c.name;
        EXPECT_VEC_NEAR(b->position - b->oldPosition, vrVec2(0.0f, 0.0f), 1e-6f) << c.name;
    }
}

TEST(SPHSimulation, CoincidentParticlesSeparateVertically) {
    LooseFluid f;
    // Equal positions give no direction to separate along, so the vertical is used. Each particle
    // moves 0.05859375, to y = 3.05859375 and 2.94140625.
    vrFluidParticle* a = f.add(vrVec2(2.0f, 3.0f), 0.0f);
    vrFluidParticle* b = f.add(vrVec2(2.0f, 3.0f), 0.0f);
    LooseFluid::link(a, b);
    f.sim.step(vrVec2{}, stepOf(dt));
    // a is visited first; b, its neighbour, moves down.
    EXPECT_VEC_NEAR(a->position, vrVec2(2.0f, 3.0f + d0 * 0.5f), 1e-6f);
    EXPECT_VEC_NEAR(b->position, vrVec2(2.0f, 3.0f - d0 * 0.5f), 1e-6f);
    EXPECT_VEC_NEAR(a->position - a->oldPosition, vrVec2(0.0f, 0.0f), 0.0f);
}

TEST(SPHSimulation, FarParticlesAreLeftAloneBySeparation) {
    LooseFluid f;
    vrFluidParticle* a = f.add(vrVec2(0.0f, 0.0f), 0.0f);
    // 0.2 is still within the smoothing length, so being linked and in kernel range is not enough
    // to trigger separation.
    vrFluidParticle* b = f.add(vrVec2(0.2f, 0.0f), 0.0f);
    LooseFluid::link(a, b);
    f.sim.step(vrVec2{}, stepOf(dt));
    EXPECT_VEC_NEAR(a->position, vrVec2(0.0f, 0.0f), 0.0f);
    EXPECT_VEC_NEAR(b->position, vrVec2(0.2f, 0.0f), 0.0f);
}

}  // namespace
}  // namespace varnel
