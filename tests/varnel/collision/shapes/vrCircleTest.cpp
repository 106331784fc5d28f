/*
 * Checks the circle shape by itself, with no body attached, against values worked out by hand.
 * Each test builds a circle from a definition and, where a pose matters, hands the transform
 * straight to the query. Segment queries run from a table of cases. The box and sweep radius test
 * depends on order, because those calls leave their results in the circle for later expectations
 * to read.
 */
#include "varnel/collision/shapes/vrCircle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "varnel/vrTestSupport.hpp"

namespace varnel {
namespace {

using test::identity;
using test::placed;

// Takes the radius first, whereas vrCircleDef takes the density first.
vrCircle makeCircle(float radius, vrVec2 at = {}, float density = 1.0f) {
    vrCircleDef def(density, radius);
    def.localPosition = at;
    return vrCircle(def);
}

TEST(vrCircle, DefinitionAndConstruction) {
    vrCircleDef def(2.5f, 3.0f);
    EXPECT_EQ(def.type, circleShape);
    EXPECT_EQ(def.density, 2.5f);
    EXPECT_EQ(def.radius, 3.0f);
    EXPECT_EQ(def.localPosition, vrVec2(0, 0));
    EXPECT_EQ(def.friction, 1.0f);

    def.friction = 0.3f;
    def.restitution = 0.7f;
    def.isSensor = true;
    def.filter.groupIndex = -4;
    const vrCircle c(def);
    EXPECT_EQ(c.type(), circleShape);
    EXPECT_EQ(c.friction, 0.3f);
    EXPECT_EQ(c.restitution, 0.7f);
    EXPECT_TRUE(c.isSensor());
    EXPECT_EQ(c.filter.groupIndex, -4);
    // A freshly built circle is detached: no proxy, body or next shape, and a sweep radius of 0
    // until updateSweepRadius runs.
    EXPECT_EQ(c.proxyId, nullProxy);
    EXPECT_EQ(c.sweepRadius(), 0.0f);
    EXPECT_EQ(c.body, nullptr);
    EXPECT_EQ(c.next, nullptr);
    EXPECT_FLOAT_EQ(c.area, 9.0f * 3.14159265f);
    // No box computed yet.
    EXPECT_TRUE(std::isnan(c.maxX));
}

TEST(vrCircle, MassAboutTheBodyOrigin) {
    vrCircle c = makeCircle(1.0f, vrVec2(2, 0), 2.0f);
    vrMassData md;
    c.computeMass(md);
    const float pi = 3.14159265f;
    EXPECT_FLOAT_EQ(md.mass, 2.0f * pi);
    EXPECT_EQ(md.center, vrVec2(2, 0));
    // Parallel axis theorem: mass times (r²/2 + d²), with r = 1 and the centre d = 2 from the
    // origin.
    EXPECT_FLOAT_EQ(md.I, 2.0f * pi * (0.5f + 4.0f));
}

TEST(vrCircle, TestPoint) {
    const vrCircle c = makeCircle(1.0f, vrVec2(1, 0));
    const vrTransform T = placed(0, 5, 1.5707964f);  // centre now at (0, 6)
    EXPECT_TRUE(c.testPoint(T, vrVec2(0, 6)));
    EXPECT_TRUE(c.testPoint(T, vrVec2(0, 7)));  // on the rim
    EXPECT_FALSE(c.testPoint(T, vrVec2(0, 7.01f)));
    // This is where the centre would be if the rotation were ignored.
    EXPECT_FALSE(c.testPoint(T, vrVec2(1, 5)));
    // Ordered comparisons with NaN are false, so the inside test must be one that has to succeed,
    // not one that rejects.
    EXPECT_FALSE(c.testPoint(T, vrVec2(std::numeric_limits<float>::quiet_NaN(), 6)));
}

TEST(vrCircle, TestSegment) {
    const vrCircle c = makeCircle(1.0f, vrVec2(0, 0));
    struct Case {
        const char* name;
        vrSegment s;
        float maxLambda;
        vrSegmentCollide result;
        float lambda;
        vrVec2 normal;
    };
    // Lambda counts segment lengths: from x = -3 to 1 the rim at -1 is 2 of 4 along, so 0.5. A
    // segment of length 0.5 needs 2 / 0.5 = 4, which only a larger maxLambda permits.
    const Case cases[] = {
        {"head on", {{-3, 0}, {1, 0}}, 1.0f, hit, 0.5f, {-1, 0}},
        {"from above", {{0, 3}, {0, -3}}, 1.0f, hit, 1.0f / 3.0f, {0, 1}},
        {"starts inside", {{0.5f, 0}, {5, 0}}, 1.0f, startsInside, 0.0f, {}},
        {"too short", {{-3, 0}, {-2.5f, 0}}, 1.0f, miss, 0.0f, {}},
        {"long enough with maxLambda", {{-3, 0}, {-2.5f, 0}}, 5.0f, hit, 4.0f, {-1, 0}},
        {"passes by", {{-3, 1.5f}, {3, 1.5f}}, 1.0f, miss, 0.0f, {}},
        {"zero length outside", {{-3, 0}, {-3, 0}}, 1.0f, miss, 0.0f, {}},
        {"points away", {{-3, 0}, {-6, 0}}, 1.0f, miss, 0.0f, {}},
    };
    for (const Case& k : cases) {
        // Starting values no case expects, so a result left unwritten shows up.
        float lambda = -1.0f;
        vrVec2 normal(9, 9);
        const vrSegmentCollide r = c.testSegment(identity(), lambda, normal, k.s, k.maxLambda);
        EXPECT_EQ(r, k.result) << k.name;
        if (r == hit) {
            EXPECT_NEAR(lambda, k.lambda, 1e-5f) << k.name;
            EXPECT_VEC_NEAR(normal, k.normal, 1e-5f) << k.name;
        } else if (r == startsInside) {
            EXPECT_EQ(lambda, 0.0f) << k.name;
        }
    }
}

TEST(vrCircle, BoxesSupportAndSweepRadius) {
    vrCircle c = makeCircle(0.5f, vrVec2(1, 0));
    vrAABB box;
    c.computeAABB(box, placed(2, 2, 0.0f));
    EXPECT_EQ(box.lowerBound, vrVec2(2.5f, 1.5f));
    EXPECT_EQ(box.upperBound, vrVec2(3.5f, 2.5f));
    EXPECT_EQ(c.cachedAABB().upperBound, box.upperBound);

    // The centre moves from (1, 0) to (-3, 3), and the box covers both ends widened by the radius.
    c.computeSweptAABB(box, placed(0, 0, 0.0f), placed(-4, 3, 0.0f));
    EXPECT_VEC_NEAR(box.lowerBound, vrVec2(-3.5f, -0.5f), 1e-6f);
    EXPECT_VEC_NEAR(box.upperBound, vrVec2(1.5f, 3.5f), 1e-6f);
    EXPECT_EQ(c.minX, -3.5f);
    EXPECT_EQ(c.maxY, 3.5f);

    // The support point lies on the outline, the direction normalized first.
    EXPECT_VEC_NEAR(c.support(identity(), vrVec2(0, 10)), vrVec2(1, 0.5f), 1e-6f);
    // The quarter turn carries the centre to (0, 1), then the support goes 0.5 towards -x.
    EXPECT_VEC_NEAR(c.support(placed(0, 0, 1.5707964f), vrVec2(-3, 0)), vrVec2(-0.5f, 1), 1e-6f);

    // From (1, 0) to (-2, 4) is 5; the radius adds 0.5 and the core's inset takes off 0.04.
    c.updateSweepRadius(vrVec2(-2, 4));
    EXPECT_NEAR(c.sweepRadius(), 5.0f + 0.5f - 0.04f, 1e-5f);
    EXPECT_VEC_NEAR(c.worldCenter(), vrVec2(1, 0), 1e-6f);
}

}  // namespace
}  // namespace varnel
