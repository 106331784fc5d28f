#include "varnel/collision/pairwise/vrCollideCircle.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "varnel/collision/pairwise/NarrowPhaseFixture.hpp"
#include "varnel/collision/pairwise/vrCollidePoly.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"

namespace varnel {
namespace {

using test::NarrowPhaseTest;
using test::worldPoint1;
using test::worldPoint2;

using CollideCircleTest = NarrowPhaseTest;

// A manifold with garbage in it, to show that a routine clears or overwrites what it must.
vrManifold dirtyManifold() {
    vrManifold m;
    m.pointCount = 2;
    m.points[0].id = {7, 7, 7, 7};
    m.points[0].separation = 99.0f;
    return m;
}

TEST_F(CollideCircleTest, CircleCircleTable) {
    struct Case {
        const char* name;
        float r1, r2;
        vrVec2 c1, c2;
        int points;
        float separation;
        vrVec2 normal;
        vrVec2 point;  // world
    };
    const float beyond = std::nextafter(2.0f, 3.0f);
    const Case cases[] = {
        {"apart", 1, 1, {0, 0}, {3, 0}, 0, 0, {}, {}},
        {"touching", 1, 1, {0, 0}, {2, 0}, 1, 0.0f, {1, 0}, {1, 0}},
        {"one ulp beyond touching", 1, 1, {0, 0}, {beyond, 0}, 0, 0, {}, {}},
        {"overlapping", 1, 0.5f, {1, 1}, {1, 2.2f}, 1, -0.3f, {0, 1}, {1, 1.85f}},
        // Same centre: +y by convention, the point midway between the surface points.
        {"coincident", 1, 0.5f, {3, 4}, {3, 4}, 1, -1.5f, {0, 1}, {3, 4.25f}},
        // Closer than sqrt(FLT_EPSILON) counts as coincident too.
        {"nearly coincident", 1, 1, {0, 0}, {2e-4f, 0}, 1, -2.0f, {0, 1}, {1e-4f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vrCircle& a = circle(c.r1, c.c1, 0.7f);
        vrCircle& b = circle(c.r2, c.c2, -1.1f);
        vrManifold m = dirtyManifold();
        collideCircles(m, a, b);
        ASSERT_EQ(m.pointCount, c.points);
        if (c.points == 0) continue;
        EXPECT_NEAR(m.points[0].separation, c.separation, 1e-5f);
        EXPECT_VEC_NEAR(m.normal, c.normal, 1e-6f);
        EXPECT_EQ(m.points[0].id.key(), 0u);
        // Both local points name the same world point.
        EXPECT_VEC_NEAR(worldPoint1(a, m.points[0]), c.point, 1e-4f);
        EXPECT_VEC_NEAR(worldPoint2(b, m.points[0]), c.point, 1e-4f);
    }
}

TEST_F(CollideCircleTest, CircleCentresOffTheBodyOrigin) {
    // Bodies turned a quarter: the local centres must be placed by the rotation.
    vrCircle& a = circle(1.0f, {0, 0}, 1.5707964f, {1, 0});  // centre at (0, 1)
    vrCircle& b = circle(1.0f, {0, 3}, 0.0f, {0, -0.5f});    // centre at (0, 2.5)
    vrManifold m;
    collideCircles(m, a, b);
    ASSERT_EQ(m.pointCount, 1);
    EXPECT_NEAR(m.points[0].separation, -0.5f, 1e-5f);
    EXPECT_VEC_NEAR(m.normal, vrVec2(0, 1), 1e-5f);
    EXPECT_VEC_NEAR(worldPoint1(a, m.points[0]), vrVec2(0, 1.75f), 1e-5f);
    EXPECT_VEC_NEAR(m.points[0].localPoint2, vrVec2(0, -1.25f), 1e-5f);
}

// A unit box (half size 1) at the origin against a circle of radius 0.5. Faces: 0 bottom,
// 1 right, 2 top, 3 left; vertex i starts face i.
TEST_F(CollideCircleTest, PolygonCircleRegionsAndIds) {
    struct Case {
        const char* name;
        vrVec2 centre;
        int points;
        std::uint32_t incidentEdge, incidentVertex;
        float separation;
        vrVec2 normal;
        vrVec2 point;  // world: the circle's surface point along the normal
    };
    const float d = std::sqrt(0.08f);
    const float s = 0.70710677f;
    const Case cases[] = {
        {"face region", {1.3f, 0}, 1, 1, 255, -0.2f, {1, 0}, {0.8f, 0}},
        {"face region, beyond the radius", {1.6f, 0}, 0, 0, 0, 0, {}, {}},
        {"vertex region past the face's end",
         {1.2f, 1.2f},
         1,
         255,
         2,
         d - 0.5f,
         {s, s},
         {1.2f - 0.5f * s, 1.2f - 0.5f * s}},
        {"vertex region before the face's start",
         {-1.2f, -1.2f},
         1,
         255,
         0,
         d - 0.5f,
         {-s, -s},
         {-1.2f + 0.5f * s, -1.2f + 0.5f * s}},
        // Within the radius of both faces' lines but not of the corner.
        {"vertex region, beyond the radius", {1.4f, 1.4f}, 0, 0, 0, 0, {}, {}},
        {"centre inside", {0.5f, 0.2f}, 1, 1, 255, -1.0f, {1, 0}, {0.0f, 0.2f}},
        {"centre on a face", {1.0f, 0.3f}, 1, 1, 255, -0.5f, {1, 0}, {0.5f, 0.3f}},
        {"centre at the middle: first face wins", {0, 0}, 1, 0, 255, -1.5f, {0, -1}, {0, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vrPolygon& p = box(1, 1);
        vrCircle& ball = circle(0.5f, c.centre, 2.0f);
        vrManifold m = dirtyManifold();
        collidePolygonAndCircle(m, p, ball);
        ASSERT_EQ(m.pointCount, c.points);
        if (c.points == 0) continue;
        const vrManifoldPoint& mp = m.points[0];
        EXPECT_EQ(mp.id.referenceEdge, 0u);
        EXPECT_EQ(mp.id.incidentEdge, c.incidentEdge);
        EXPECT_EQ(mp.id.incidentVertex, c.incidentVertex);
        EXPECT_EQ(mp.id.flip, 0u);
        EXPECT_NEAR(mp.separation, c.separation, 1e-5f);
        EXPECT_VEC_NEAR(m.normal, c.normal, 1e-5f);
        EXPECT_VEC_NEAR(worldPoint1(p, mp), c.point, 1e-5f);
        EXPECT_VEC_NEAR(worldPoint2(ball, mp), c.point, 1e-5f);
    }
}

TEST_F(CollideCircleTest, PolygonCircleOnATurnedBody) {
    // The box turned a quarter: world +x is the box's face 0 (its local -y).
    vrPolygon& p = box(1, 1, {5, 5}, 1.5707964f);
    vrCircle& ball = circle(0.5f, {6.3f, 5});
    vrManifold m;
    collidePolygonAndCircle(m, p, ball);
    ASSERT_EQ(m.pointCount, 1);
    EXPECT_EQ(m.points[0].id.incidentEdge, 0u);
    EXPECT_EQ(m.points[0].id.incidentVertex, 255u);
    EXPECT_VEC_NEAR(m.normal, vrVec2(1, 0), 1e-5f);
    EXPECT_NEAR(m.points[0].separation, -0.2f, 1e-5f);
    EXPECT_VEC_NEAR(m.points[0].localPoint1, vrVec2(0, -0.8f), 1e-5f);
}

TEST_F(CollideCircleTest, CircleParticle) {
    struct Case {
        const char* name;
        vrVec2 particle;
        bool touches;
        vrVec2 penetration, normal;
    };
    const Case cases[] = {
        {"inside", {1.5f, 1}, true, {-1.5f, 0}, {1, 0}},
        {"on the circle", {1, 3}, true, {0, 0}, {0, 1}},
        {"at the centre", {1, 1}, true, {0, -2}, {0, 1}},
        {"outside", {3.5f, 1}, false, {9, 9}, {9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vrCircle& ball = circle(2.0f, {1, 1});
        // The particle's own radius plays no part.
        vrFluidParticle particle(c.particle, 0.7f, 1.0f);
        vrVec2 penetration(9, 9), normal(9, 9);
        EXPECT_EQ(collideCircleAndParticle(ball, particle, penetration, normal), c.touches);
        EXPECT_VEC_NEAR(penetration, c.penetration, 1e-5f);
        EXPECT_VEC_NEAR(normal, c.normal, 1e-5f);
    }
}

TEST_F(CollideCircleTest, PolygonParticleTreatsTheParticleAsAPoint) {
    struct Case {
        const char* name;
        vrVec2 particle;
        bool touches;
        vrVec2 penetration, normal;
    };
    const Case cases[] = {
        {"inside, nearest the right face", {0.5f, 0.2f}, true, {-0.5f, 0}, {1, 0}},
        {"on the top face", {0.2f, 1}, true, {0, 0}, {0, 1}},
        {"just outside", {1.001f, 0}, false, {9, 9}, {9, 9}},
        {"beyond a corner", {1.01f, 1.01f}, false, {9, 9}, {9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vrPolygon& p = box(1, 1, {0, 0});
        vrFluidParticle particle(c.particle, 0.7f, 1.0f);
        vrVec2 penetration(9, 9), normal(9, 9);
        EXPECT_EQ(collidePolygonAndParticle(p, particle, penetration, normal), c.touches);
        // Finite numbers, never the NaN of an unset radius.
        EXPECT_TRUE(penetration.isValid());
        EXPECT_VEC_NEAR(penetration, c.penetration, 1e-5f);
        EXPECT_VEC_NEAR(normal, c.normal, 1e-5f);
    }
}

TEST_F(CollideCircleTest, BothParticleTestsAgreeOnAPointParticle) {
    // Particles on a line through a circle and through a square: each routine touches exactly
    // when the point is inside or on its own outline, whatever the particle's radius.
    vrCircle& ball = circle(1.0f, {0, 0});
    vrPolygon& square = box(1, 1, {10, 0});
    for (float x = -1.5f; x <= 1.5f; x += 0.125f) {
        SCOPED_TRACE(x);
        vrVec2 pen, n;
        vrFluidParticle inCircle(vrVec2(x, 0), 0.3f, 1.0f);
        EXPECT_EQ(collideCircleAndParticle(ball, inCircle, pen, n), std::fabs(x) <= 1.0f);
        vrFluidParticle inSquare(vrVec2(10 + x, 0), 0.3f, 1.0f);
        EXPECT_EQ(collidePolygonAndParticle(square, inSquare, pen, n), std::fabs(x) <= 1.0f);
        if (std::fabs(x) <= 1.0f) {
            EXPECT_NEAR(n.length(), 1.0f, 1e-5f);
            EXPECT_LE(dot(pen, n), 0.0f);
        }
    }
}

}  // namespace
}  // namespace varnel
