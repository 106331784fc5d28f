/*
 * Checks a one-sided line shape with small examples worked out by hand, starting from the edge (0,
 * 0)-(2, 0), whose front is the side its normal (0, -1) points to. The edges are built directly,
 * stand on no body and get their placement as a transform. Geometry and segment hits come first,
 * then boxes, mass and support, and last the area below a liquid surface. Box and centroid
 * variables are reused inside a test, so the order of calls matters there.
 */
#include "varnel/collision/shapes/vrEdge.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "varnel/vrTestSupport.hpp"

namespace varnel {
namespace {

using test::identity;
using test::placed;

TEST(vrEdge, DefinitionDefaults) {
    const vrEdgeDef def;
    EXPECT_EQ(def.type, edgeShape);
    EXPECT_TRUE(def.isLoop);
    EXPECT_TRUE(def.vertices.empty());
    EXPECT_EQ(def.friction, 1.0f);
    EXPECT_EQ(def.filter.maskBits, 0xFFFFu);
}

TEST(vrEdge, FreeEdgeGeometry) {
    const vrEdgeDef def;
    const vrEdge e(vrVec2(0, 0), vrVec2(2, 0), def);
    EXPECT_EQ(e.type(), edgeShape);
    EXPECT_EQ(e.direction(), vrVec2(1, 0));
    EXPECT_EQ(e.length(), 2.0f);
    EXPECT_EQ(e.normal(), vrVec2(0, -1));
    // The core points are drawn in by 0.04 along the edge and 0.04 against the normal, so (2, 0)
    // becomes (1.96, 0.04).
    EXPECT_VEC_NEAR(e.coreVertex1(), vrVec2(0.04f, 0.04f), 1e-7f);
    EXPECT_VEC_NEAR(e.coreVertex2(), vrVec2(1.96f, 0.04f), 1e-7f);
    EXPECT_EQ(e.corner1Direction(), vrVec2(0, -1));
    EXPECT_EQ(e.corner2Direction(), vrVec2(0, 1));
    EXPECT_FALSE(e.corner1IsConvex());
    EXPECT_FALSE(e.corner2IsConvex());
    EXPECT_EQ(e.nextEdge(), nullptr);
    EXPECT_EQ(e.prevEdge(), nullptr);
    EXPECT_EQ(e.area, 0.0f);
    EXPECT_TRUE(e.triangles().empty());
    // A line has no inside: even its own midpoint is not contained.
    EXPECT_FALSE(e.testPoint(identity(), vrVec2(1, 0)));
    EXPECT_VEC_NEAR(e.firstVertex(placed(1, 1, 0.0f)), vrVec2(1.04f, 1.04f), 1e-6f);
}

TEST(vrEdge, ZeroLengthEdgeKeepsAZeroDirection) {
    const vrEdge e(vrVec2(1, 1), vrVec2(1, 1), vrEdgeDef());
    EXPECT_EQ(e.length(), 0.0f);
    // Two equal vertices give no direction; it stays zero instead of turning into NaN, and the
    // 0.04 offsets vanish with it, which leaves the core point on the vertex.
    EXPECT_EQ(e.direction(), vrVec2(0, 0));
    EXPECT_EQ(e.coreVertex1(), vrVec2(1, 1));
}

TEST(vrEdge, OneSidedSegmentTest) {
    const vrEdge e(vrVec2(0, 0), vrVec2(2, 0), vrEdgeDef());
    struct Case {
        const char* name;
        vrTransform T;
        vrSegment s;
        float maxLambda;
        vrSegmentCollide result;
        // Fraction of the segment travelled at the hit: (1, -1) to (1, 1) meets y = 0 at 1 / 2,
        // and for the turned edge (3, 1) to (-1, 1) meets x = 0 at 3 / 4.
        float lambda;
        vrVec2 normal;
    };
    const Case cases[] = {
        {"from the front", identity(), {{1, -1}, {1, 1}}, 1.0f, hit, 0.5f, {0, -1}},
        {"from behind", identity(), {{1, 1}, {1, -1}}, 1.0f, miss, 0.0f, {}},
        {"beyond the second end", identity(), {{2.1f, -1}, {2.1f, 1}}, 1.0f, miss, 0.0f, {}},
        {"before the first end", identity(), {{-0.1f, -1}, {-0.1f, 1}}, 1.0f, miss, 0.0f, {}},
        {"ends on the line", identity(), {{1, -1}, {1, 0}}, 1.0f, hit, 1.0f, {0, -1}},
        {"stops short", identity(), {{1, -1}, {1, -0.5f}}, 1.0f, miss, 0.0f, {}},
        {"parallel", identity(), {{-1, -1}, {3, -1}}, 1.0f, miss, 0.0f, {}},
        {"along the edge itself", identity(), {{-1, 0}, {3, 0}}, 1.0f, miss, 0.0f, {}},
        {"starts past the line", identity(), {{1, 0.5f}, {1, 1}}, 1.0f, miss, 0.0f, {}},
        // Turned a quarter the edge runs up the y axis with its front towards +x.
        {"turned edge", placed(0, 0, 1.5707964f), {{3, 1}, {-1, 1}}, 1.0f, hit, 0.75f, {1, 0}},
    };
    for (const Case& c : cases) {
        // Neither start value can come from a real hit, so a hit that leaves them unwritten fails
        // the test.
        float lambda = -1.0f;
        vrVec2 normal(9, 9);
        EXPECT_EQ(e.testSegment(c.T, lambda, normal, c.s, c.maxLambda), c.result) << c.name;
        if (c.result == hit) {
            EXPECT_NEAR(lambda, c.lambda, 1e-5f) << c.name;
            EXPECT_VEC_NEAR(normal, c.normal, 1e-5f) << c.name;
        }
    }
}

TEST(vrEdge, BoxesMassSupportAndSweepRadius) {
    vrEdge e(vrVec2(0, 0), vrVec2(2, 0), vrEdgeDef());
    vrAABB box;
    e.computeAABB(box, identity());
    EXPECT_EQ(box.lowerBound, vrVec2(0, 0));
    EXPECT_EQ(box.upperBound, vrVec2(2, 0));  // no height
    EXPECT_EQ(e.maxX, 2.0f);
    EXPECT_EQ(e.maxY, 0.0f);

    // The swept box joins the boxes at both placements: (0, 0)-(2, 0) and the upright (0, 0)-(0,
    // 2) give (0, 0)-(2, 2), and the cached maxY follows.
    e.computeSweptAABB(box, identity(), placed(0, 0, 1.5707964f));
    EXPECT_VEC_NEAR(box.lowerBound, vrVec2(0, 0), 1e-6f);
    EXPECT_VEC_NEAR(box.upperBound, vrVec2(2, 2), 1e-6f);
    EXPECT_NEAR(e.maxY, 2.0f, 1e-6f);

    vrEdgeDef heavy;
    heavy.density = 5.0f;
    vrEdge dense(vrVec2(3, 4), vrVec2(5, 4), heavy);
    vrMassData md;
    // The old 9 has to be overwritten. Density 5 does not count, since an edge has no mass, and
    // its first vertex is reported as the centre.
    md.mass = 9.0f;
    dense.computeMass(md);
    EXPECT_EQ(md.mass, 0.0f);
    EXPECT_EQ(md.center, vrVec2(3, 4));
    EXPECT_EQ(md.I, 0.0f);

    // Ties go to the second core point.
    EXPECT_VEC_NEAR(e.support(identity(), vrVec2(0, 1)), e.coreVertex2(), 1e-7f);
    EXPECT_VEC_NEAR(e.support(identity(), vrVec2(-1, 0)), e.coreVertex1(), 1e-7f);
    EXPECT_EQ(e.worldCenter(), vrVec2(0, 0));

    e.updateSweepRadius(vrVec2(0, 0));
    // Distance to the farther core point (1.96, 0.04), not to the vertex (2, 0).
    EXPECT_NEAR(e.sweepRadius(), std::sqrt(1.96f * 1.96f + 0.04f * 0.04f), 1e-6f);
}

TEST(vrEdge, SubmergedArea) {
    const vrEdge e(vrVec2(0, 0), vrVec2(2, 0), vrEdgeDef());
    const vrVec2 up(0, 1);
    vrVec2 c(7, 7);
    // Both ends above the surface y = -1: nothing, c untouched.
    EXPECT_EQ(e.computeSubmergedArea(up, -1.0f, identity(), c), 0.0f);
    EXPECT_EQ(c, vrVec2(7, 7));
    // Both ends below the surface y = 1: the fan triangle from (0, 1).
    EXPECT_NEAR(e.computeSubmergedArea(up, 1.0f, identity(), c), 1.0f, 1e-6f);
    // Mean of (0, 1), (0, 0) and (2, 0).
    EXPECT_VEC_NEAR(c, vrVec2(2.0f / 3.0f, 1.0f / 3.0f), 1e-6f);
    // A rising edge (0, 0)-(2, 2) that the surface y = 1 cuts halfway: its upper end gives
    // way to the crossing point (1, 1).
    const vrEdge rising(vrVec2(0, 0), vrVec2(2, 2), vrEdgeDef());
    // Triangle (0, 1), (0, 0), (1, 1): 1 wide at the surface and 1 deep, so 1 / 2.
    EXPECT_NEAR(rising.computeSubmergedArea(up, 1.0f, identity(), c), 0.5f, 1e-6f);
    EXPECT_VEC_NEAR(c, vrVec2(1.0f / 3.0f, 2.0f / 3.0f), 1e-6f);
}

}  // namespace
}  // namespace varnel
