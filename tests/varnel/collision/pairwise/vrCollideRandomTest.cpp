// Random poses of random convex shapes, checked against brute-force geometry in doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "varnel/collision/pairwise/NarrowPhaseFixture.hpp"
#include "varnel/collision/pairwise/vrCollideCircle.hpp"
#include "varnel/collision/pairwise/vrCollidePoly.hpp"

namespace varnel {
namespace {

struct P2 {
    double x, y;
};

std::vector<P2> worldOutline(const vrPolygon& p) {
    const vrTransform T = shapeTransform(p);
    std::vector<P2> out;
    for (const vrVec2& v : p.vertices()) {
        const vrVec2 w = mul(T, v);
        out.push_back({w.x, w.y});
    }
    return out;
}

// The largest gap between the two outlines' projections over every face normal of both:
// positive when they are apart, otherwise minus the smallest overlap.
double bruteSeparation(const std::vector<P2>& a, const std::vector<P2>& b) {
    double best = -1e300;
    for (const std::vector<P2>* poly : {&a, &b}) {
        const std::size_t n = poly->size();
        for (std::size_t i = 0; i < n; ++i) {
            const P2 p = (*poly)[i];
            const P2 q = (*poly)[(i + 1) % n];
            const double len = std::hypot(q.x - p.x, q.y - p.y);
            const double nx = (q.y - p.y) / len, ny = -(q.x - p.x) / len;
            double minA = 1e300, maxA = -1e300, minB = 1e300, maxB = -1e300;
            for (const P2& v : a) {
                const double d = v.x * nx + v.y * ny;
                minA = std::min(minA, d);
                maxA = std::max(maxA, d);
            }
            for (const P2& v : b) {
                const double d = v.x * nx + v.y * ny;
                minB = std::min(minB, d);
                maxB = std::max(maxB, d);
            }
            best = std::max(best, std::max(minB - maxA, minA - maxB));
        }
    }
    return best;
}

// Signed distance from a point to a convex outline: negative inside (minus the distance to
// the nearest face line).
double signedDistance(const std::vector<P2>& poly, P2 c) {
    const std::size_t n = poly.size();
    double maxFace = -1e300;
    double nearest = 1e300;
    for (std::size_t i = 0; i < n; ++i) {
        const P2 p = poly[i];
        const P2 q = poly[(i + 1) % n];
        const double ex = q.x - p.x, ey = q.y - p.y;
        const double len = std::hypot(ex, ey);
        maxFace = std::max(maxFace, ((c.x - p.x) * ey - (c.y - p.y) * ex) / len);
        const double t = std::clamp(((c.x - p.x) * ex + (c.y - p.y) * ey) / (len * len), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(c.x - (p.x + t * ex), c.y - (p.y + t * ey)));
    }
    return maxFace <= 0.0 ? maxFace : nearest;
}

class CollideRandomTest : public test::NarrowPhaseTest {
protected:
    std::mt19937 rng{20261221};

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    vrPolygon& randomPolygon() { return NarrowPhaseTest::randomPolygon(rng); }

    void randomPose(vrShape& s, float range = 1.2f) {
        place(s, vrVec2(uniform(-range, range), uniform(-range, range)), uniform(-piF, piF));
    }
};

// The face search climbs from the face that looks towards the other centroid and stops at the
// first local best, which is the true best for the shallow overlaps contacts keep. Far deeper
// overlaps (about half the smaller shape's width) may settle on a deeper face, or on one
// whose incident edge clips away: those pairs are held only to the properties every manifold
// keeps.
TEST_F(CollideRandomTest, PolygonPairsAgreeWithSeparatingAxes) {
    std::vector<vrPolygon*> pool;
    for (int i = 0; i < 64; ++i) pool.push_back(&randomPolygon());
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);

    int apart = 0, overlapping = 0;
    for (int trial = 0; trial < 12000; ++trial) {
        vrPolygon& a = *pool[pick(rng)];
        vrPolygon* bp = pool[pick(rng)];
        while (bp == &a) bp = pool[pick(rng)];
        vrPolygon& b = *bp;
        randomPose(a);
        randomPose(b);
        const float size = std::min(std::min(a.obb().extents.x, a.obb().extents.y),
                                    std::min(b.obb().extents.x, b.obb().extents.y));
        if (trial % 3 != 0) {
            // Most pairs near contact: find where B, moved out from A along a random
            // direction, just touches, then set it a little nearer or farther.
            const float heading = uniform(-piF, piF);
            const vrVec2 u(std::cos(heading), std::sin(heading));
            const vrVec2 origin = shapeTransform(a).position;
            const float angle = shapeTransform(b).R.getAngle();
            float lo = 0.0f, hi = 10.0f;
            for (int step = 0; step < 40; ++step) {
                const float mid = 0.5f * (lo + hi);
                place(b, origin + mid * u, angle);
                (bruteSeparation(worldOutline(a), worldOutline(b)) > 0.0 ? hi : lo) = mid;
            }
            place(b, origin + (lo + uniform(-0.3f * size, 0.1f)) * u, angle);
        }
        const std::vector<P2> wa = worldOutline(a), wb = worldOutline(b);
        const double sep = bruteSeparation(wa, wb);

        vrManifold m;
        m.pointCount = 2;
        collidePolygons(m, a, b);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " separation " << sep);
        if (sep > 1e-4) {
            ++apart;
            ASSERT_EQ(m.pointCount, 0);
            continue;
        }
        const bool shallow = sep > -0.25 * static_cast<double>(size);
        if (sep < -0.01 && shallow) {
            ++overlapping;
            ASSERT_GE(m.pointCount, 1);
        }
        if (m.pointCount == 0) continue;
        ASSERT_NEAR(m.normal.length(), 1.0f, 1e-5f);
        // The normal is a face normal of A, or of B reversed.
        bool faceNormal = false;
        for (const vrVec2& n : a.normals()) {
            faceNormal = faceNormal || distance(mul(shapeTransform(a).R, n), m.normal) < 1e-5f;
        }
        for (const vrVec2& n : b.normals()) {
            faceNormal = faceNormal || distance(-mul(shapeTransform(b).R, n), m.normal) < 1e-5f;
        }
        EXPECT_TRUE(faceNormal);
        // No point is deeper than the reference face allows, and the reference face is within
        // the choice tolerances of the shallowest axis.
        const double deepest =
            (sep - static_cast<double>(absoluteTol)) / static_cast<double>(relativeTol) - 1e-4;
        for (int i = 0; i < m.pointCount; ++i) {
            const vrManifoldPoint& mp = m.points[i];
            ASSERT_LE(mp.separation, 0.0f);
            if (shallow) {
                EXPECT_GE(mp.separation, deepest);
            }
            EXPECT_LT(distance(test::worldPoint1(a, mp), test::worldPoint2(b, mp)), 1e-4f);
        }
    }
    EXPECT_GT(apart, 2000);
    EXPECT_GT(overlapping, 2000);
}

TEST_F(CollideRandomTest, PolygonCirclePairsAgreeWithBruteDistance) {
    std::vector<vrPolygon*> polygons;
    for (int i = 0; i < 32; ++i) polygons.push_back(&randomPolygon());
    std::vector<vrCircle*> circles;
    for (int i = 0; i < 16; ++i)
        circles.push_back(&circle(uniform(0.05f, 1.0f), {}, 0.0f,
                                  vrVec2(uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f))));

    int apart = 0, overlapping = 0;
    for (int trial = 0; trial < 10000; ++trial) {
        vrPolygon& p = *polygons[trial % polygons.size()];
        vrCircle& c = *circles[(trial / 7) % circles.size()];
        randomPose(p);
        randomPose(c);
        const vrVec2 centre = mul(shapeTransform(c), c.localPosition());
        const double sd = signedDistance(worldOutline(p), {centre.x, centre.y});
        const double r = c.radius();

        vrManifold m;
        m.pointCount = 2;
        collidePolygonAndCircle(m, p, c);
        SCOPED_TRACE(testing::Message()
                     << "trial " << trial << " distance " << sd << " radius " << r);
        if (sd > r + 1e-4) {
            ++apart;
            ASSERT_EQ(m.pointCount, 0);
            continue;
        }
        if (sd < r - 1e-4) {
            ++overlapping;
            ASSERT_EQ(m.pointCount, 1);
        }
        if (m.pointCount == 0) continue;
        ASSERT_NEAR(m.normal.length(), 1.0f, 1e-5f);
        ASSERT_LE(m.points[0].separation, 0.0f);
        EXPECT_NEAR(m.points[0].separation, sd - r, 1e-4);
        EXPECT_LT(distance(test::worldPoint1(p, m.points[0]), test::worldPoint2(c, m.points[0])),
                  1e-4f);
    }
    EXPECT_GT(apart, 1000);
    EXPECT_GT(overlapping, 1000);
}

}  // namespace
}  // namespace varnel
