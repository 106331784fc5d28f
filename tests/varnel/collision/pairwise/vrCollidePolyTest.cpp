#include "varnel/collision/pairwise/vrCollidePoly.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "varnel/collision/pairwise/NarrowPhaseFixture.hpp"

namespace varnel {
namespace {

using test::NarrowPhaseTest;
using test::worldPoint1;
using test::worldPoint2;

using CollidePolyTest = NarrowPhaseTest;

struct ExpectedPoint {
    vrVec2 world;
    float separation;
    vrContactId id;
};

void expectPoints(const vrManifold& m, const vrShape& a, const vrShape& b,
                  std::initializer_list<ExpectedPoint> expected) {
    ASSERT_EQ(m.pointCount, static_cast<std::int32_t>(expected.size()));
    int i = 0;
    for (const ExpectedPoint& e : expected) {
        SCOPED_TRACE(i);
        const vrManifoldPoint& mp = m.points[i++];
        EXPECT_VEC_NEAR(worldPoint1(a, mp), e.world, 1e-4f);
        EXPECT_VEC_NEAR(worldPoint2(b, mp), e.world, 1e-4f);
        EXPECT_NEAR(mp.separation, e.separation, 1e-4f);
        EXPECT_EQ(mp.id, e.id);
    }
}

// Boxes of half size 1; faces 0 bottom, 1 right, 2 top, 3 left.
TEST_F(CollidePolyTest, BoxOnBoxGivesTwoPointsSharingTheKey) {
    vrPolygon& lower = box(1, 1, {0, 0});
    vrPolygon& upper = box(1, 1, {0.3f, 1.9f});

    vrManifold m;
    collidePolygons(m, lower, upper);
    EXPECT_VEC_NEAR(m.normal, vrVec2(0, 1), 1e-6f);
    // Equal depths keep the first box as the reference: its top face, no flip. The second
    // point is where the incident edge was cut by the reference face's side, and carries the
    // id of the end that was cut away.
    expectPoints(m, lower, upper,
                 {{{-0.7f, 0.9f}, -0.1f, {2, 0, 0, 0}}, {{1.0f, 0.9f}, -0.1f, {2, 1, 1, 0}}});
    EXPECT_EQ(m.points[0].id.key(), m.points[1].id.key());

    // The other order: the normal still points from the first shape to the second.
    vrManifold swapped;
    collidePolygons(swapped, upper, lower);
    EXPECT_VEC_NEAR(swapped.normal, vrVec2(0, -1), 1e-6f);
    expectPoints(swapped, upper, lower,
                 {{{1.0f, 1.0f}, -0.1f, {0, 2, 0, 0}}, {{-0.7f, 1.0f}, -0.1f, {0, 3, 1, 0}}});
}

TEST_F(CollidePolyTest, SeparatedOnEitherPolygonsAxesGivesNoPoints) {
    struct Case {
        const char* name;
        vrVec2 at;
        float angle;
    };
    const Case cases[] = {
        {"apart along a face of the first", {2.6f, 0}, 0.0f},
        // A diamond off the first box's corner: only one of the second's faces separates.
        {"apart along a face of the second only", {1.6f, 1.6f}, 0.7853982f},
        {"a hair's gap between faces", {1.5001f, 0.5f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vrPolygon& a = box(1, 1);
        vrPolygon& b = box(0.5f, 0.5f, c.at, c.angle);
        vrManifold m;
        m.pointCount = 2;
        collidePolygons(m, a, b);
        EXPECT_EQ(m.pointCount, 0);
        collidePolygons(m, b, a);
        EXPECT_EQ(m.pointCount, 0);
    }
}

// A small box tilted by 0.1 rad resting on a wide floor: one bottom corner dips 0.0974 into
// the floor, the other stays above it.
TEST_F(CollidePolyTest, ReferenceFaceFlipsOnlyWhenClearlyShallower) {
    vrPolygon& floor = box(2, 0.5f);
    vrPolygon& tilted = box(0.5f, 0.5f, {0, 0.95f}, 0.1f);
    const vrVec2 dipping = mul(shapeTransform(tilted), vrVec2(-0.5f, -0.5f));
    const float depth = dipping.y - 0.5f;

    // Floor first: its top face is the reference.
    vrManifold m;
    collidePolygons(m, floor, tilted);
    EXPECT_VEC_NEAR(m.normal, vrVec2(0, 1), 1e-6f);
    expectPoints(m, floor, tilted, {{dipping, depth, {2, 0, 0, 0}}});

    // Tilted box first: its own best face is far deeper, so the floor's face takes over and
    // the flip word says so; the normal still points from the first shape to the second.
    collidePolygons(m, tilted, floor);
    EXPECT_VEC_NEAR(m.normal, vrVec2(0, -1), 1e-6f);
    expectPoints(m, tilted, floor, {{dipping, depth, {2, 0, 0, 1}}});
}

TEST_F(CollidePolyTest, ReferenceChoiceFollowsTheTolerances) {
    // Two equal boxes, the upper one turned by a range of small angles, in both orders. The
    // flip word must follow separationB > 0.98 separationA + 0.001 exactly.
    int flips = 0, keeps = 0, keptAlthoughShallower = 0;
    for (int k = -20; k <= 20; ++k) {
        const float angle = 0.004f * static_cast<float>(k);
        vrPolygon& lower = box(1, 1);
        vrPolygon& upper = box(1, 1, {0, 1.9f}, angle);
        for (int order = 0; order < 2; ++order) {
            SCOPED_TRACE(testing::Message() << "angle " << angle << " order " << order);
            const vrPolygon& a = order == 0 ? lower : upper;
            const vrPolygon& b = order == 0 ? upper : lower;
            std::int32_t edgeA = -1, edgeB = -1;
            const float sepA = findMaxSeparation(edgeA, a, shapeTransform(a), b, shapeTransform(b));
            const float sepB = findMaxSeparation(edgeB, b, shapeTransform(b), a, shapeTransform(a));
            ASSERT_LE(sepA, 0.0f);
            ASSERT_LE(sepB, 0.0f);
            const bool flip = sepB > relativeTol * sepA + absoluteTol;
            vrManifold m;
            collidePolygons(m, a, b);
            ASSERT_GE(m.pointCount, 1);
            for (int i = 0; i < m.pointCount; ++i) {
                EXPECT_EQ(m.points[i].id.flip, flip ? 1u : 0u);
                EXPECT_EQ(m.points[i].id.referenceEdge,
                          static_cast<std::uint32_t>(flip ? edgeB : edgeA));
            }
            flips += flip;
            keeps += !flip;
            keptAlthoughShallower += !flip && sepB > sepA;
        }
    }
    EXPECT_GT(flips, 0);
    EXPECT_GT(keeps, 0);
    EXPECT_GT(keptAlthoughShallower, 0);
}

TEST_F(CollidePolyTest, ClipSegmentToLineBoundaries) {
    struct Case {
        const char* name;
        vrVec2 p0, p1;
        int count;
        vrVec2 out0, out1;
        std::uint32_t id0, id1;  // incidentEdge of the outputs
    };
    // The line x = 1, keeping x <= 1. Input ids: end 0 has incidentEdge 10, end 1 has 11.
    const Case cases[] = {
        {"both inside", {0, 0}, {0.5f, 1}, 2, {0, 0}, {0.5f, 1}, 10, 11},
        {"both outside", {2, 0}, {3, 1}, 0, {}, {}, 0, 0},
        {"end 1 outside: the cut takes its id", {0, 0}, {2, 2}, 2, {0, 0}, {1, 1}, 10, 11},
        {"end 0 outside: the cut takes its id", {2, 2}, {0, 0}, 2, {0, 0}, {1, 1}, 11, 10},
        {"one end on the line, the other outside", {1, 0}, {2, 1}, 1, {1, 0}, {}, 10, 0},
        {"one end on the line, the other inside", {1, 0}, {0, 1}, 2, {1, 0}, {0, 1}, 10, 11},
        {"both on the line", {1, 0}, {1, 1}, 2, {1, 0}, {1, 1}, 10, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vrClipVertex in[2] = {};
        in[0].v = c.p0;
        in[0].id.incidentEdge = 10;
        in[1].v = c.p1;
        in[1].id.incidentEdge = 11;
        vrClipVertex out[2] = {};
        ASSERT_EQ(clipSegmentToLine(out, in, vrVec2(1, 0), 1.0f), c.count);
        if (c.count >= 1) {
            EXPECT_VEC_NEAR(out[0].v, c.out0, 1e-6f);
            EXPECT_EQ(out[0].id.incidentEdge, c.id0);
        }
        if (c.count == 2) {
            EXPECT_VEC_NEAR(out[1].v, c.out1, 1e-6f);
            EXPECT_EQ(out[1].id.incidentEdge, c.id1);
        }
    }
}

TEST_F(CollidePolyTest, SeparationSearchHelpers) {
    // A box and a unit triangle placed 0.25 to the right of the box's right face.
    vrPolygon& a = box(1, 1);
    vrPolygon& tri = polygon({{0, -0.5f}, {1, 0}, {0, 0.5f}}, {1.25f, 0});
    const vrTransform tfA = shapeTransform(a);
    const vrTransform tfT = shapeTransform(tri);
    EXPECT_NEAR(edgeSeparation(a, tfA, 1, tri, tfT), 0.25f, 1e-6f);
    EXPECT_NEAR(edgeSeparation(a, tfA, 2, tri, tfT), -1.5f, 1e-6f);

    std::int32_t edge = -7;
    EXPECT_NEAR(findMaxSeparation(edge, a, tfA, tri, tfT), 0.25f, 1e-6f);
    EXPECT_EQ(edge, -7);  // not written for a positive separation

    // Pushed in: the climb settles on the right face.
    place(tri, {0.75f, 0.1f}, 0.0f);
    EXPECT_NEAR(findMaxSeparation(edge, a, tfA, tri, shapeTransform(tri)), -0.25f, 1e-6f);
    EXPECT_EQ(edge, 1);

    // A tall post beside the box's right face: its centroid is high, so the search starts at
    // the top face and has to move to the right one.
    vrPolygon& post = polygon({{0, 0}, {0.2f, 0}, {0.2f, 5.5f}, {0, 5.5f}}, {1.05f, -0.5f});
    EXPECT_NEAR(findMaxSeparation(edge, a, tfA, post, shapeTransform(post)), 0.05f, 1e-6f);
    place(post, {0.95f, -0.5f}, 0.0f);
    EXPECT_NEAR(findMaxSeparation(edge, a, tfA, post, shapeTransform(post)), -0.05f, 1e-6f);
    EXPECT_EQ(edge, 1);

    vrClipVertex c[2];
    findIncidentEdge(c, a, tfA, 1, tri, shapeTransform(tri));
    // The triangle's face most against +x is its left face, from vertex 2 to vertex 0.
    EXPECT_VEC_NEAR(c[0].v, vrVec2(0.75f, 0.6f), 1e-6f);
    EXPECT_VEC_NEAR(c[1].v, vrVec2(0.75f, -0.4f), 1e-6f);
    EXPECT_EQ(c[0].id, (vrContactId{1, 2, 0, 0}));
    EXPECT_EQ(c[1].id, (vrContactId{1, 0, 1, 0}));
}

TEST_F(CollidePolyTest, PointsAreKeptInBothBodiesFrames) {
    // A turned pair: the local points must map back onto one world point each.
    vrPolygon& a = box(1, 0.5f, {3, -2}, 0.6f);
    vrPolygon& b = polygon(regular(6, 0.6f), {3, -2}, -0.3f);
    place(b, mul(shapeTransform(a), vrVec2(0.2f, 0.95f)), -0.3f);
    vrManifold m;
    collidePolygons(m, a, b);
    ASSERT_GE(m.pointCount, 1);
    EXPECT_NEAR(m.normal.length(), 1.0f, 1e-5f);
    for (int i = 0; i < m.pointCount; ++i) {
        EXPECT_VEC_NEAR(worldPoint1(a, m.points[i]), worldPoint2(b, m.points[i]), 1e-5f);
        EXPECT_LE(m.points[i].separation, 0.0f);
    }
}

}  // namespace
}  // namespace varnel
