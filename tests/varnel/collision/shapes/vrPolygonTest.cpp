/*
 * Checks convex polygons from validation to mass, hits, support and boxes against values worked
 * out by hand. A polygon is built from a definition with counter-clockwise vertices; the
 * constructor validates them and throws if they fail, so the other tests start from accepted
 * shapes. Two outlines matter: the true vertices decide boxes and segment hits, while support
 * points and the sweep radius use core vertices drawn in by 0.04 from the sides. The polygons
 * stand on no body, and placements are passed in as transforms.
 */
#include "varnel/collision/shapes/vrPolygon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "varnel/vrTestSupport.hpp"

namespace varnel {
namespace {

using test::identity;
using test::messageOf;
using test::placed;

// Both texts are compared whole with the exception's message, so a change of wording in the
// polygon code has to be made here too.
const std::string nonConvex = "Polygon is non-conved, or too skinny";
const std::string parallel =
    "Polygon edges are almost parallel, or vertices are not counter-clockwise";

// hx and hy are half extents: box(1, 1) is 2 by 2 and has area 4.
vrPolyDef box(float hx, float hy, float density = 1.0f) {
    vrPolyDef def(density);
    def.setAsBox(hx, hy);
    return def;
}

TEST(vrPolygon, UnitBoxGeometryAndMass) {
    vrPolygon poly(box(1.0f, 1.0f));
    // Normal i belongs to the side from vertex i to vertex i + 1, so the list starts at the bottom
    // and runs counter-clockwise.
    const vrVec2 normals[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const vrVec2 cores[] = {{-0.96f, -0.96f}, {0.96f, -0.96f}, {0.96f, 0.96f}, {-0.96f, 0.96f}};
    // A wrong count ends the test here, before the loop indexes four entries.
    ASSERT_EQ(poly.vertexCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_VEC_NEAR(poly.normals()[static_cast<std::size_t>(i)], normals[i], 1e-6f) << i;
        EXPECT_VEC_NEAR(poly.coreVertices()[static_cast<std::size_t>(i)], cores[i], 1e-6f) << i;
    }
    EXPECT_VEC_NEAR(poly.centroid(), vrVec2(0, 0), 1e-6f);

    vrMassData md;
    poly.computeMass(md);
    EXPECT_FLOAT_EQ(poly.area, 4.0f);
    EXPECT_FLOAT_EQ(md.mass, 4.0f);
    EXPECT_VEC_NEAR(md.center, vrVec2(0, 0), 1e-6f);
    // m (w^2 + h^2) / 12 = 4 * (4 + 4) / 12; the centre is also the body origin, so no shift is
    // added.
    EXPECT_NEAR(md.I, 8.0f / 3.0f, 1e-5f);
}

TEST(vrPolygon, TriangleGeometryAndMass) {
    vrPolygon poly(vrPolyDef(2.0f, {{0, 0}, {2, 0}, {0, 2}}));
    EXPECT_VEC_NEAR(poly.centroid(), vrVec2(2.0f / 3.0f, 2.0f / 3.0f), 1e-6f);
    // Moving the slanted side x + y = 2 in by 0.04 gives x + y = 2 - 0.04 * sqrt(2) = 1.9434, and
    // at y = 0.04 that leaves x = 1.9034.
    const vrVec2 cores[] = {{0.04f, 0.04f}, {1.9034f, 0.04f}, {0.04f, 1.9034f}};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_VEC_NEAR(poly.coreVertices()[i], cores[i], 1e-4f) << i;
    EXPECT_VEC_NEAR(poly.normals()[1], vrVec2(std::sqrt(0.5f), std::sqrt(0.5f)), 1e-6f);

    vrMassData md;
    poly.computeMass(md);
    EXPECT_FLOAT_EQ(poly.area, 2.0f);
    EXPECT_FLOAT_EQ(md.mass, 4.0f);  // density 2
    EXPECT_VEC_NEAR(md.center, vrVec2(2.0f / 3.0f, 2.0f / 3.0f), 1e-6f);
    // Right triangle with legs 2 about the right-angle corner: m (a^2 + b^2) / 6.
    EXPECT_NEAR(md.I, 4.0f * 8.0f / 6.0f, 1e-5f);
}

// The inertia is taken about the body origin even though md.center is (3, 0): 10 / 12 of its own
// plus 2 * 9 for the shift makes 18.83.
TEST(vrPolygon, OffsetBoxMassIsAboutTheBodyOrigin) {
    vrPolyDef def(1.0f);
    def.setAsOrientedBox(1.0f, 0.5f, vrVec2(3, 0), 0.0f);
    vrPolygon poly(def);
    vrMassData md;
    poly.computeMass(md);
    EXPECT_FLOAT_EQ(md.mass, 2.0f);
    EXPECT_VEC_NEAR(md.center, vrVec2(3, 0), 1e-5f);
    // Own inertia m (w^2 + h^2) / 12 plus the shift m d^2.
    EXPECT_NEAR(md.I, 2.0f * (4.0f + 1.0f) / 12.0f + 2.0f * 9.0f, 1e-4f);
}

// Convexity is tested before winding, so an outline that fails both reports the first text. Fewer
// than three vertices are refused with the second text.
TEST(vrPolygon, ValidationErrorsInOrder) {
    struct Case {
        const char* name;
        std::vector<vrVec2> vertices;
        std::string error;  // "" when the polygon is accepted
    };
    // About 0.1746, far beyond the 0.004 to 0.006 where the convexity test changes its answer, so
    // the 1-degree cases depend on the straightness test alone.
    const float rise = 10.0f * std::tan(0.017453292f);  // a 1-degree turn over 10 units
    const Case cases[] = {
        {"ccw square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, ""},
        // Clockwise fails the convexity test before the winding test sees it.
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, nonConvex},
        {"reflex vertex", {{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}, nonConvex},
        // Vertex 2 lies 0.004 behind edge 0's line: inside the slop, so not convex enough.
        {"0.004 behind", {{0, 0}, {2, 0}, {3, 0.004f}, {1, 1}}, nonConvex},
        // At 0.006 it passes the convexity test; the nearly straight corner at vertex 1 then
        // fails the winding test.
        {"0.006 behind", {{0, 0}, {2, 0}, {3, 0.006f}, {1, 1}}, parallel},
        // A corner at vertex 1 that turns by 1 degree: convex, but too straight.
        {"1 degree at vertex 1", {{0, 0}, {10, 0}, {20, rise}, {20, 20}, {0, 20}}, parallel},
        // The same polygon starting at that corner: vertex 0 is not looked at.
        {"1 degree at vertex 0", {{10, 0}, {20, rise}, {20, 20}, {0, 20}, {0, 0}}, ""},
        {"two vertices", {{0, 0}, {1, 0}}, parallel},
        {"one vertex", {{1, 1}}, parallel},
        {"no vertex", {}, parallel},
    };
    for (const Case& c : cases) {
        // The constructor does the validation, so building the polygon is the whole trial.
        const std::string got =
            messageOf<vrShapeException>([&] { vrPolygon p(vrPolyDef(1.0f, c.vertices)); });
        EXPECT_EQ(got, c.error) << c.name;
    }
}

TEST(vrPolygon, TestPoint) {
    vrPolygon poly(box(1.0f, 0.5f));
    // Turned, the box spans 9.5 to 10.5 in x and -1 to 1 in y. The points (10, 0.9) and (10.6, 0)
    // would swap their answers if the rotation were dropped.
    const vrTransform T = placed(10, 0, 1.5707964f);  // long side now vertical
    struct Case {
        vrVec2 p;
        bool inside;
    };
    const Case cases[] = {
        {{10, 0}, true},     {{10, 0.9f}, true},  {{10.4f, 0}, true},
        {{10.6f, 0}, false}, {{10, 1.1f}, false}, {{0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(poly.testPoint(T, c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(vrPolygon, TestSegment) {
    vrPolygon poly(box(1.0f, 1.0f));
    const vrTransform moved = placed(5, 0, 0.0f);
    struct Case {
        const char* name;
        vrTransform T;
        vrSegment s;
        // Upper limit for lambda, which counts in segment lengths and may pass 1: going from x =
        // -3 to -2, the side at -1 lies at lambda 2, a miss with limit 1 and a hit with 2.5.
        float maxLambda;
        vrSegmentCollide result;
        // Share of the segment travelled up to the side it enters: from x = -3 to 3 the side at -1
        // is met after 2 of 6 units.
        float lambda;
        vrVec2 normal;
    };
    const Case cases[] = {
        {"from the left", identity(), {{-3, 0}, {3, 0}}, 1.0f, hit, 1.0f / 3.0f, {-1, 0}},
        {"from above", identity(), {{0.5f, 5}, {0.5f, -5}}, 1.0f, hit, 0.4f, {0, 1}},
        {"moved box", moved, {{5, -4}, {5, 0}}, 1.0f, hit, 0.75f, {0, -1}},
        {"starts inside", identity(), {{0, 0}, {3, 0}}, 1.0f, startsInside, 0.0f, {}},
        {"passes the corner", identity(), {{-3, 1}, {1, 5}}, 1.0f, miss, 0.0f, {}},
        {"parallel outside", identity(), {{-3, 1.5f}, {3, 1.5f}}, 1.0f, miss, 0.0f, {}},
        {"stops short", identity(), {{-3, 0}, {-2, 0}}, 1.0f, miss, 0.0f, {}},
        {"reaches with maxLambda", identity(), {{-3, 0}, {-2, 0}}, 2.5f, hit, 2.0f, {-1, 0}},
        {"points away", identity(), {{-3, 0}, {-5, 0}}, 1.0f, miss, 0.0f, {}},
    };
    for (const Case& c : cases) {
        float lambda = -1.0f;
        vrVec2 normal(9, 9);
        const vrSegmentCollide r = poly.testSegment(c.T, lambda, normal, c.s, c.maxLambda);
        EXPECT_EQ(r, c.result) << c.name;
        if (r == hit) {
            EXPECT_NEAR(lambda, c.lambda, 1e-5f) << c.name;
            EXPECT_VEC_NEAR(normal, c.normal, 1e-5f) << c.name;
        } else if (r == startsInside) {
            // A start inside writes 0 over the -1 set above. The normal is not checked in this
            // case.
            EXPECT_EQ(lambda, 0.0f) << c.name;
        }
    }
}

TEST(vrPolygon, SupportTakesTheFirstOfTiedCoreVertices) {
    vrPolygon poly(box(1.0f, 1.0f));
    // Core vertices 1 and 2 both reach 0.96 along +x and the lower index wins, the reverse of the
    // edge, where the second point does.
    EXPECT_VEC_NEAR(poly.support(identity(), vrVec2(1, 0)), vrVec2(0.96f, -0.96f), 1e-6f);
    EXPECT_VEC_NEAR(poly.support(identity(), vrVec2(-1, 1)), vrVec2(-0.96f, 0.96f), 1e-6f);
    // Turned a quarter: the body's (0, 1) side faces world -x.
    EXPECT_VEC_NEAR(poly.support(placed(2, 0, 1.5707964f), vrVec2(-1, 0.01f)),
                    vrVec2(2 - 0.96f, 0.96f), 1e-5f);
    EXPECT_VEC_NEAR(poly.firstVertex(placed(1, 1, 0.0f)), vrVec2(0.04f, 0.04f), 1e-6f);
}

TEST(vrPolygon, BoxesAndCache) {
    vrPolygon poly(box(2.0f, 1.0f));
    vrAABB a;
    poly.computeAABB(a, placed(1, 1, 0.0f));
    EXPECT_VEC_NEAR(a.lowerBound, vrVec2(-1, 0), 1e-5f);
    EXPECT_VEC_NEAR(a.upperBound, vrVec2(3, 2), 1e-5f);
    // The plain box call fills the cached bounds as well, so a later box call replaces them.
    EXPECT_EQ(poly.maxX, 3.0f);
    EXPECT_EQ(poly.minX, -1.0f);
    EXPECT_EQ(poly.maxY, 2.0f);
    EXPECT_EQ(poly.minY, 0.0f);

    // Turned 90 degrees the box swaps its extents.
    poly.computeAABB(a, placed(0, 0, 1.5707964f));
    EXPECT_VEC_NEAR(a.lowerBound, vrVec2(-1, -2), 1e-5f);
    EXPECT_VEC_NEAR(a.upperBound, vrVec2(1, 2), 1e-5f);

    vrAABB swept;
    // The swept box encloses the boxes at both ends: x runs from -2 to 10 + 2, y from -5 - 1 to 1.
    poly.computeSweptAABB(swept, placed(0, 0, 0.0f), placed(10, -5, 0.0f));
    EXPECT_VEC_NEAR(swept.lowerBound, vrVec2(-2, -6), 1e-5f);
    EXPECT_VEC_NEAR(swept.upperBound, vrVec2(12, 1), 1e-5f);
    const vrAABB cached = poly.cachedAABB();
    EXPECT_EQ(cached.lowerBound, swept.lowerBound);
    EXPECT_EQ(cached.upperBound, swept.upperBound);
}

TEST(vrPolygon, OrientedBoxOfASkewedQuad) {
    // A 4 x 1 rectangle turned by 30 degrees: the oriented box finds its own axes.
    vrPolyDef def(1.0f);
    def.setAsOrientedBox(2.0f, 0.5f, vrVec2(1, 2), 0.5235988f);
    vrPolygon poly(def);
    const vrOBB obb = poly.obb();
    EXPECT_VEC_NEAR(obb.center, vrVec2(1, 2), 1e-5f);
    EXPECT_VEC_NEAR(obb.extents, vrVec2(2.0f, 0.5f), 1e-5f);
    // The axis may point either way along the long side, so the absolute value of the dot product
    // is compared with 1.
    EXPECT_NEAR(std::fabs(dot(obb.R.col1, vrVec2(std::cos(0.5235988f), std::sin(0.5235988f)))),
                1.0f, 1e-5f);
}

TEST(vrPolygon, OrientedBoxChangesOnlyForAClearlySmallerBox) {
    // The triangle (0, 0), (a, 0), (1, 1): the box along edge 0 has area 1, the box along the
    // closing edge area a. Only a box at least 5 % smaller replaces the first one.
    struct Case {
        float a;
        vrVec2 axis;
        vrVec2 extents;
    };
    // Along the closing edge the half sizes are sqrt(2) / 2 = r and a / (2 sqrt(2)). Its area a
    // has to fall below 0.95: 0.97 keeps the first box, 0.9 replaces it. For a = 0.9 the box along
    // edge 1 has area 1.1 * 0.9 / 1.01 = 0.98, so it does not get in between.
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {0.97f, {1, 0}, {0.5f, 0.5f}},
        {0.9f, {-r, -r}, {r, 0.9f / (2.0f * std::sqrt(2.0f))}},
    };
    for (const Case& c : cases) {
        const vrPolygon poly(vrPolyDef(1.0f, {{0, 0}, {c.a, 0}, {1, 1}}));
        EXPECT_VEC_NEAR(poly.obb().R.col1, c.axis, 1e-5f) << c.a;
        EXPECT_VEC_NEAR(poly.obb().extents, c.extents, 1e-5f) << c.a;
    }
}

TEST(vrPolygon, SweepRadiusAndWorldVerticesOffABody) {
    vrPolygon poly(box(1.0f, 1.0f));
    poly.updateSweepRadius(vrVec2(0, 0));
    EXPECT_NEAR(poly.sweepRadius(), 0.96f * std::sqrt(2.0f), 1e-5f);
    // The radius depends on the centre passed in: from (1, 0) the farthest core vertices are those
    // at x = -0.96, which are 1.96 away in x and 0.96 in y.
    poly.updateSweepRadius(vrVec2(1, 0));
    EXPECT_NEAR(poly.sweepRadius(), std::sqrt(1.96f * 1.96f + 0.96f * 0.96f), 1e-5f);

    // A shape on no body stands at its body coordinates.
    EXPECT_EQ(poly.worldVertices(), poly.vertices());
    EXPECT_VEC_NEAR(poly.worldCenter(), vrVec2(0, 0), 1e-6f);
    poly.triangulate();
    // There is one triangle per side, not two for the whole box. The last one closes the ring from
    // vertex 3 back to vertex 0 and has no area.
    ASSERT_EQ(poly.triangles().size(), 4u);
    EXPECT_EQ(poly.triangles()[3].b, vrVec2(-1, 1));
    EXPECT_EQ(poly.triangles()[3].c, vrVec2(-1, -1));
    EXPECT_EQ(poly.triangles()[3].area, 0.0f);
}

}  // namespace
}  // namespace varnel
