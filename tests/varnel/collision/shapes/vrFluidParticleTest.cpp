/*
 * Checks a round fluid shape that keeps its own world position and moves by Verlet steps instead
 * of following a body. The difference position - oldPosition carries its motion: integrate reads
 * it, and resolveContact rewrites it for the next step. Boxes come from position and radius alone,
 * so the transforms handed to the box and proxy calls have no effect.
 */
#include "varnel/collision/shapes/vrFluidParticle.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "varnel/collision/nbody/vrBroadPhase.hpp"
#include "varnel/vrTestSupport.hpp"

namespace varnel {
namespace {

using test::identity;
using test::placed;

TEST(vrFluidParticle, Construction) {
    const vrFluidParticle p(vrVec2(1, 2), 0.25f, 2.0f);
    EXPECT_EQ(p.type(), fluidShape);
    EXPECT_EQ(p.position, vrVec2(1, 2));
    EXPECT_EQ(p.oldPosition, vrVec2(1, 2));
    EXPECT_EQ(p.velocity, vrVec2(0, 0));
    EXPECT_EQ(p.force, vrVec2(0, 0));
    EXPECT_EQ(p.radius, 0.25f);
    EXPECT_EQ(p.mass, 2.0f);
    EXPECT_EQ(p.invMass, 0.5f);
    // NaN stands for "not computed yet". It does not equal itself, so isnan is the check that
    // works.
    EXPECT_TRUE(std::isnan(p.density));
    EXPECT_TRUE(std::isnan(p.pressure));
    EXPECT_TRUE(p.neighbors.empty());
    EXPECT_EQ(p.index, 0);
    EXPECT_EQ(p.friction, 1.0f);
    EXPECT_EQ(p.restitution, 0.0f);
    EXPECT_EQ(p.body, nullptr);
    EXPECT_EQ(p.proxyId, nullProxy);
    EXPECT_EQ(p.filter.maskBits, 0xFFFFu);
    EXPECT_EQ(p.worldCenter(), vrVec2(1, 2));
}

TEST(vrFluidParticle, SetMass) {
    struct Case {
        float mass;
        float invMass;
    };
    // The mass is stored as given, but 0 and -1 both get an inverse of 0, which avoids a division
    // by zero and a negative response to forces.
    const Case cases[] = {{4.0f, 0.25f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    vrFluidParticle p(vrVec2(), 1.0f, 1.0f);
    for (const Case& c : cases) {
        p.setMass(c.mass);
        EXPECT_EQ(p.mass, c.mass);
        EXPECT_EQ(p.invMass, c.invMass) << c.mass;
    }
}

TEST(vrFluidParticle, PressureFromDensity) {
    vrFluidParticle p(vrVec2(), 1.0f, 1.0f);
    // The pairs lie on 0.1 * (density - 100): 150 gives 5 and 0 gives -10, so the pressure is not
    // cut off at zero.
    const float cases[][2] = {{100.0f, 0.0f}, {0.0f, -10.0f}, {150.0f, 5.0f}};
    for (const auto& c : cases) {
        p.density = c[0];
        p.computePressure();
        EXPECT_NEAR(p.pressure, c[1], 1e-5f) << c[0];
    }
}

TEST(vrFluidParticle, BoxIgnoresTheTransformAndOnlyTheSweptOneIsCached) {
    vrFluidParticle p(vrVec2(3, -1), 0.5f, 1.0f);
    vrAABB a;
    p.computeAABB(a, placed(100, 100, 2.0f));
    EXPECT_EQ(a.lowerBound, vrVec2(2.5f, -1.5f));
    EXPECT_EQ(a.upperBound, vrVec2(3.5f, -0.5f));
    // The plain box call leaves the cached bounds unset, unlike the polygon's.
    EXPECT_TRUE(std::isnan(p.maxX));
    vrAABB b;
    p.computeSweptAABB(b, placed(-7, 0, 0.0f), placed(9, 9, 1.0f));
    EXPECT_EQ(b.lowerBound, a.lowerBound);
    EXPECT_EQ(b.upperBound, a.upperBound);
    EXPECT_EQ(p.maxX, 3.5f);
    EXPECT_EQ(p.minY, -1.5f);
}

TEST(vrFluidParticle, IntegrateIsADampedVerletStep) {
    vrFluidParticle p(vrVec2(0, 0), 0.1f, 2.0f);
    p.oldPosition = vrVec2(-1, 0);  // moving +x by 1 per step
    p.force = vrVec2(0, 4);
    vrTimeStep step;
    // dt and inv_dt are set separately and have to agree: 1 / 0.5 = 2.
    step.dt = 0.5f;
    step.inv_dt = 2.0f;
    p.integrate(step, vrVec2(0, -10));
    // 0.25 * ((0, -10) + (0, 2)) + 0.99 * (1, 0)
    EXPECT_VEC_NEAR(p.position, vrVec2(0.99f, -2.0f), 1e-6f);
    EXPECT_EQ(p.oldPosition, vrVec2(0, 0));
    // The displacement of this step, (0.99, -2), divided by dt = 0.5.
    EXPECT_VEC_NEAR(p.velocity, vrVec2(1.98f, -4.0f), 1e-5f);

    // Without mass the force is ignored, gravity is not.
    vrFluidParticle still(vrVec2(0, 0), 0.1f, 0.0f);
    still.force = vrVec2(100, 100);
    still.integrate(step, vrVec2(0, -4));
    // position and oldPosition start out equal, so no motion is carried over and 0.25 * (0, -4) is
    // all that remains.
    EXPECT_VEC_NEAR(still.position, vrVec2(0, -1), 1e-6f);
}

TEST(vrFluidParticle, ResolveContact) {
    struct Case {
        const char* name;
        float restitution;
        float friction;
        // The normal part is reversed and scaled by restitution, the tangential part scaled by 1 -
        // friction: with 0.5 for both, (2, -1) turns into (2 * 0.5, 1 * 0.5).
        vrVec2 nextDisplacement;  // position - oldPosition after the correction
    };
    // Falling onto a floor with normal (0, 1) while sliding +x: displacement (2, -1).
    const Case cases[] = {
        {"sticks", 0.0f, 1.0f, {0, 0}},
        {"bounces and slides", 1.0f, 0.0f, {2, 1}},
        {"half and half", 0.5f, 0.5f, {1, 0.5f}},
    };
    for (const Case& c : cases) {
        vrFluidParticle p(vrVec2(2, -1), 0.1f, 1.0f);
        p.oldPosition = vrVec2(0, 0);
        p.resolveContact(vrVec2(0, -1), vrVec2(0, 1), c.restitution, c.friction);
        // The penetration is subtracted: (2, -1) - (0, -1) = (2, 0).
        EXPECT_VEC_NEAR(p.position, vrVec2(2, 0), 1e-6f) << c.name;
        EXPECT_VEC_NEAR(p.position - p.oldPosition, c.nextDisplacement, 1e-6f) << c.name;
    }
}

TEST(vrFluidParticle, NeighborsAndForcesAndTheBroadPhase) {
    vrFluidParticle a(vrVec2(0, 0), 0.5f, 1.0f);
    vrFluidParticle b(vrVec2(0.5f, 0), 0.5f, 1.0f);
    // Neighbours are keyed by index, which is 0 in a new particle; without this line a and b would
    // share a key.
    b.index = 7;
    a.addNeighbor(&a);
    a.addNeighbor(&b);
    a.addNeighbor(&b);
    // The particle itself counts as one entry, and adding b again does not make a third.
    EXPECT_EQ(a.neighbors.size(), 2u);
    EXPECT_EQ(a.neighbors.at(7), &b);
    a.removeNeighbor(&b);
    EXPECT_EQ(a.neighbors.count(7), 0u);

    a.addForce(vrVec2(1, 2));
    a.addForce(vrVec2(1, 2));
    EXPECT_EQ(a.force, vrVec2(2, 4));

    // A particle ready for a world: a proxy from its own box, the transform unused.
    class Ignore : public vrPairCallback {
        void* pairAdded(void*, void*) override { return nullptr; }
        void pairRemoved(void*, void*, void*) override {}
    } ignore;
    // The callback is declared before the broad phase that gets its address, so it is destroyed
    // after it.
    vrBroadPhase broadPhase(vrAABB(vrVec2(-5, -5), vrVec2(5, 5)), &ignore);
    a.createProxy(broadPhase, identity());
    b.createProxy(broadPhase, identity());
    // The boxes span -0.5 to 0.5 and 0 to 1 in x, so they overlap and creating the proxies is
    // enough to make the pair.
    EXPECT_EQ(broadPhase.pairManager.pairCount, 1);
    a.position = vrVec2(3, 3);
    EXPECT_TRUE(a.synchronize(broadPhase, identity(), identity()));
    // At (3, 3) the box starts at 2.5, clear of b's; the move is committed before the pairs are
    // counted again.
    broadPhase.commit();
    EXPECT_EQ(broadPhase.pairManager.pairCount, 0);
    a.destroyProxy(broadPhase);
    b.destroyProxy(broadPhase);
}

}  // namespace
}  // namespace varnel
