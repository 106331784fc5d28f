#include "varnel/collision/pairwise/vrDistance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "varnel/collision/pairwise/NarrowPhaseFixture.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"

namespace varnel {
namespace {

using test::identity;
using test::NarrowPhaseTest;
using test::placed;

using DistanceTest = NarrowPhaseTest;

TEST_F(DistanceTest, CirclesMeasureBetweenTheirCores) {
    struct Case {
        const char* name;
        vrVec2 c1, c2;
        float expected;
        vrVec2 x1, x2;
    };
    const vrVec2 u(0.6f, 0.8f);  // the centre line
    const Case cases[] = {
        // Radii 1 shrink to 0.96 each: the gap of 3 - 1.92.
        {"three apart",
         {1, 1},
         vrVec2(1, 1) + 3.0f * u,
         1.08f,
         vrVec2(1, 1) + 0.96f * u,
         vrVec2(1, 1) + 2.04f * u},
        {"cores overlap",
         {1, 1},
         vrVec2(1, 1) + 1.5f * u,
         0.0f,
         vrVec2(1, 1) + 0.96f * u,
         vrVec2(1, 1) + 0.96f * u},
        {"coincident centres", {1, 1}, {1, 1}, 0.0f, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vrCircle& a = circle(1.0f);
        vrCircle& b = circle(1.0f);
        vrVec2 x1, x2;
        // Placed by the transforms handed in, not by the bodies.
        EXPECT_NEAR(
            distance(x1, x2, a, placed(c.c1.x, c.c1.y, 0.3f), b, placed(c.c2.x, c.c2.y, -2.0f)),
            c.expected, 1e-5f);
        EXPECT_VEC_NEAR(x1, c.x1, 1e-5f);
        EXPECT_VEC_NEAR(x2, c.x2, 1e-5f);
    }
}

TEST_F(DistanceTest, PolygonAndCircleInEitherOrder) {
    // A box of half size 1 (core half size 0.96) and a circle of radius 0.5 (core 0.46).
    vrPolygon& p = box(1, 1);
    vrCircle& c = circle(0.5f);
    struct Case {
        const char* name;
        vrVec2 centre;
        float expected;
        vrVec2 onPolygon, onCircle;
    };
    const float s = 0.70710677f;
    const Case cases[] = {
        {"off a face", {3, 0.5f}, 1.58f, {0.96f, 0.5f}, {2.54f, 0.5f}},
        {"off a corner",
         vrVec2(0.96f, 0.96f) + 2.0f * vrVec2(s, s),
         1.54f,
         {0.96f, 0.96f},
         vrVec2(0.96f, 0.96f) + 1.54f * vrVec2(s, s)},
        // Within the circle's core radius of the polygon's core: touching, one witness.
        {"centre near the core", {1.2f, 0}, 0.0f, {0.96f, 0}, {0.96f, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const vrTransform tfC = placed(k.centre.x, k.centre.y, 0.0f);
        vrVec2 x1, x2;
        EXPECT_NEAR(distance(x1, x2, p, identity(), c, tfC), k.expected, 1e-4f);
        EXPECT_VEC_NEAR(x1, k.onPolygon, 1e-4f);
        EXPECT_VEC_NEAR(x2, k.onCircle, 1e-4f);
        // Swapped roles: the same distance, and x1 stays on the first shape.
        vrVec2 y1, y2;
        EXPECT_NEAR(distance(y1, y2, c, tfC, p, identity()), k.expected, 1e-4f);
        EXPECT_VEC_NEAR(y1, k.onCircle, 1e-4f);
        EXPECT_VEC_NEAR(y2, k.onPolygon, 1e-4f);
    }
}

TEST_F(DistanceTest, PolygonPairs) {
    vrPolygon& a = box(1, 1);
    vrPolygon& b = box(0.5f, 0.5f);
    vrVec2 x1, x2;
    // Faces parallel, 1 apart between the outlines: 1.08 between the cores.
    EXPECT_NEAR(distance(x1, x2, a, identity(), b, placed(2.5f, 0.2f, 0.0f)), 1.08f, 1e-4f);
    EXPECT_NEAR(x1.x, 0.96f, 1e-4f);
    EXPECT_NEAR(x2.x, 2.04f, 1e-4f);
    EXPECT_NEAR(x1.y, x2.y, 1e-4f);
    // Corner to corner along the diagonal.
    const float d = std::sqrt(2.0f) * (3.0f - 0.96f - 0.46f);
    EXPECT_NEAR(distance(x1, x2, a, identity(), b, placed(3, 3, 0.0f)), d, 1e-4f);
    EXPECT_VEC_NEAR(x1, vrVec2(0.96f, 0.96f), 1e-4f);
    EXPECT_VEC_NEAR(x2, vrVec2(2.54f, 2.54f), 1e-4f);
    // Overlapping cores: the search closes a triangle round the origin.
    EXPECT_EQ(distance(x1, x2, a, identity(), b, placed(0.8f, 0.3f, 0.5f)), 0.0f);
}

struct P2 {
    double x, y;
};

std::vector<P2> worldCore(const vrPolygon& p, const vrTransform& T) {
    std::vector<P2> out;
    for (const vrVec2& v : p.coreVertices()) {
        const vrVec2 w = mul(T, v);
        out.push_back({w.x, w.y});
    }
    return out;
}

double pointSegment(P2 c, P2 p, P2 q) {
    const double ex = q.x - p.x, ey = q.y - p.y;
    const double t =
        std::clamp(((c.x - p.x) * ex + (c.y - p.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    return std::hypot(c.x - (p.x + t * ex), c.y - (p.y + t * ey));
}

// Distance from a point to a convex outline, 0 inside.
double pointOutline(P2 c, const std::vector<P2>& poly) {
    double nearest = 1e300;
    bool inside = true;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const P2 p = poly[i], q = poly[(i + 1) % poly.size()];
        inside = inside && (q.x - p.x) * (c.y - p.y) - (q.y - p.y) * (c.x - p.x) >= 0.0;
        nearest = std::min(nearest, pointSegment(c, p, q));
    }
    return inside ? 0.0 : nearest;
}

// Between two convex outlines: 0 when they overlap, else the nearest vertex-to-edge distance.
double bruteDistance(const std::vector<P2>& a, const std::vector<P2>& b) {
    double best = 1e300;
    for (const P2& v : a) best = std::min(best, pointOutline(v, b));
    for (const P2& v : b) best = std::min(best, pointOutline(v, a));
    // Crossing outlines with no vertex inside the other are caught by an edge crossing.
    for (std::size_t i = 0; i < a.size(); ++i) {
        const P2 p = a[i], q = a[(i + 1) % a.size()];
        for (std::size_t j = 0; j < b.size(); ++j) {
            const P2 r = b[j], t = b[(j + 1) % b.size()];
            const auto side = [](P2 o, P2 d, P2 x) {
                return (d.x - o.x) * (x.y - o.y) - (d.y - o.y) * (x.x - o.x);
            };
            if (side(p, q, r) * side(p, q, t) < 0.0 && side(r, t, p) * side(r, t, q) < 0.0)
                return 0.0;
        }
    }
    return best;
}

TEST_F(DistanceTest, RandomPolygonPairsAgreeWithBruteForce) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-2.5f, 2.5f), turn(-piF, piF);
    std::vector<vrPolygon*> pool;
    for (int i = 0; i < 32; ++i) pool.push_back(&randomPolygon(rng));
    int apart = 0, overlapping = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const vrPolygon& a = *pool[static_cast<std::size_t>(trial) % pool.size()];
        const vrPolygon& b = *pool[static_cast<std::size_t>(trial / 3 + 1) % pool.size()];
        const vrTransform ta = placed(coord(rng), coord(rng), turn(rng));
        const vrTransform tb = placed(coord(rng), coord(rng), turn(rng));
        const std::vector<P2> ca = worldCore(a, ta), cb = worldCore(b, tb);
        const double expected = bruteDistance(ca, cb);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " expected " << expected);

        vrVec2 x1, x2;
        const double d = distance(x1, x2, a, ta, b, tb);
        if (expected > 1e-3) {
            ++apart;
            // The search stops once it gains under 1 % of the squared distance, so the result
            // may lie a little above the true distance, never below it.
            EXPECT_GE(d, expected - 1e-4);
            EXPECT_LE(d, expected / 0.99 + 1e-4);
            // The witnesses lie on the cores and span the distance.
            EXPECT_LT(pointOutline({x1.x, x1.y}, ca), 1e-4);
            EXPECT_LT(pointOutline({x2.x, x2.y}, cb), 1e-4);
            EXPECT_NEAR(distance(x1, x2), d, 1e-4);
        } else if (expected == 0.0) {
            ++overlapping;
            EXPECT_LT(d, 1e-3);
        }
    }
    EXPECT_GT(apart, 1000);
    EXPECT_GT(overlapping, 500);
}

TEST_F(DistanceTest, EdgesAndParticlesAreNotServed) {
    vrPolygon& p = box(1, 1);
    vrCircle& c = circle(1.0f);
    const vrEdge e(vrVec2(0, 0), vrVec2(2, 0), vrEdgeDef());
    vrFluidParticle particle(vrVec2(5, 5), 0.1f, 1.0f);
    const vrShape* others[] = {&e, &particle};
    for (const vrShape* other : others) {
        for (const vrShape* solid :
             {static_cast<const vrShape*>(&p), static_cast<const vrShape*>(&c)}) {
            vrVec2 x1(7, 7), x2(8, 8);
            EXPECT_EQ(distance(x1, x2, *solid, identity(), *other, placed(9, 9, 0)), 0.0f);
            EXPECT_EQ(distance(x1, x2, *other, placed(9, 9, 0), *solid, identity()), 0.0f);
            EXPECT_EQ(x1, vrVec2(7, 7));
            EXPECT_EQ(x2, vrVec2(8, 8));
        }
    }
}

TEST_F(DistanceTest, SimplexSteps) {
    // Witness points equal to the differences (first shape at the origin) make the barycentric
    // results readable.
    auto vertex = [](vrVec2 w) { return vrSimplexVertex{vrVec2(), w, w}; };
    vrSimplex s;
    vrVec2 x1, x2;

    // Segment from (-1, 1) to (3, 1): nearest the origin at (0, 1).
    s.v[0] = vertex({3, 1});
    s.v[1] = vertex({-1, 1});
    EXPECT_EQ(simplexEdgeStep(x1, x2, s), 2);
    EXPECT_VEC_NEAR(x2, vrVec2(0, 1), 1e-6f);
    // The newest vertex alone is nearest: the simplex shrinks to it.
    s.v[0] = vertex({3, 1});
    s.v[1] = vertex({1, 1});
    EXPECT_EQ(simplexEdgeStep(x1, x2, s), 1);
    EXPECT_EQ(s.v[0].w, vrVec2(1, 1));
    EXPECT_EQ(x2, vrVec2(1, 1));

    // Triangles, c = v[2] the newest: the origin inside, in the region of c, or nearest the
    // edge b-c or a-c (the search came from a-b, so that edge is not a candidate).
    auto triangle = [&](vrVec2 a, vrVec2 b, vrVec2 c) {
        s.v[0] = vertex(a);
        s.v[1] = vertex(b);
        s.v[2] = vertex(c);
        return simplexTriangleStep(x1, x2, s);
    };
    EXPECT_EQ(triangle({-1, -1}, {1, -1}, {0, 1}), 3);
    EXPECT_VEC_NEAR(x2, vrVec2(0, 0), 1e-6f);

    EXPECT_EQ(triangle({3, 1}, {3, -1}, {1, 0}), 1);
    EXPECT_EQ(x2, vrVec2(1, 0));
    EXPECT_EQ(s.v[0].w, vrVec2(1, 0));

    EXPECT_EQ(triangle({2, 0}, {1, -1}, {1, 2}), 2);
    EXPECT_VEC_NEAR(x2, vrVec2(1, 0), 1e-6f);
    EXPECT_EQ(s.v[0].w, vrVec2(1, 2));
    EXPECT_EQ(s.v[1].w, vrVec2(1, -1));

    EXPECT_EQ(triangle({1, -1}, {2, 0}, {1, 2}), 2);
    EXPECT_VEC_NEAR(x2, vrVec2(1, 0), 1e-6f);
    EXPECT_EQ(s.v[0].w, vrVec2(1, -1));
    EXPECT_EQ(s.v[1].w, vrVec2(1, 2));

    // A difference already in the simplex, within the relative tolerance, is found again.
    EXPECT_TRUE(simplexContains(vrVec2(1.000001f, 2), s, 2));
    EXPECT_FALSE(simplexContains(vrVec2(1.001f, 2), s, 2));
    EXPECT_FALSE(simplexContains(vrVec2(1, 2), s, 0));
}

}  // namespace
}  // namespace varnel
