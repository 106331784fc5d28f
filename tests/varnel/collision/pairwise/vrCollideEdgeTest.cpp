#include "varnel/collision/pairwise/vrCollideEdge.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "varnel/collision/pairwise/NarrowPhaseFixture.hpp"

namespace varnel {
namespace {

using test::identity;
using test::NarrowPhaseTest;
using test::placed;

constexpr std::uint32_t allBits = 0xFFFFFFFFu;
constexpr float s2 = 0.70710677f;

class CollideEdgeTest : public NarrowPhaseTest {
protected:
    // One free edge from a to b, on no body.
    static vrEdge edge(vrVec2 a, vrVec2 b) { return vrEdge(a, b, vrEdgeDef()); }

    // A floor running from (10, 0) to (0, 0) (front +y) that turns down into a wall from
    // (0, 0) to (0, -10) (front -x): a convex corner at the origin, solid below and right.
    std::pair<vrEdge*, vrEdge*> corner() {
        vrEdgeDef def;
        def.vertices = {{10, 0}, {0, 0}, {0, -10}};
        def.isLoop = false;
        auto* floor = static_cast<vrEdge*>(world.groundBody()->createShape(def));
        return {floor, floor->nextEdge()};
    }
};

TEST_F(CollideEdgeTest, CircleAgainstAFreeEdge) {
    // The edge from (2, 0) to (-2, 0): front +y; free ends own their half of the end region
    // in front of the edge line (corner 1 direction = normal, corner 2 = -normal).
    const vrEdge e = edge({2, 0}, {-2, 0});
    struct Case {
        const char* name;
        vrVec2 centre;
        int points;
        float separation;
        vrVec2 normal;
    };
    const Case cases[] = {
        {"in front, between the ends", {0.5f, 0.3f}, 1, -0.2f, {0, 1}},
        {"in front, beyond the radius", {0.5f, 0.6f}, 0, 0, {}},
        // One-sided but thick: a centre behind the line within the radius is pushed forward.
        {"behind, within the radius", {0.5f, -0.3f}, 1, -0.8f, {0, 1}},
        {"behind, beyond the radius", {0.5f, -0.6f}, 0, 0, {}},
        {"past the first end, in front", {2.3f, 0.3f}, 1, std::sqrt(0.18f) - 0.5f, {s2, s2}},
        {"past the first end, behind: the neighbour's", {2.3f, -0.1f}, 0, 0, {}},
        {"past the second end, in front", {-2.3f, 0.3f}, 1, std::sqrt(0.18f) - 0.5f, {-s2, s2}},
        {"past the second end, behind: the neighbour's", {-2.3f, -0.1f}, 0, 0, {}},
        // Exactly at an end: no direction of its own, the edge's normal is used.
        {"on the first end", {2, 0}, 1, -0.5f, {0, 1}},
        {"past an end beyond the radius", {2.4f, 0.4f}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vrCircle& ball = circle(0.5f, c.centre);
        vrManifold m;
        m.pointCount = 2;
        collideEdgeAndCircle(m, e, identity(), ball, shapeTransform(ball));
        ASSERT_EQ(m.pointCount, c.points);
        if (c.points == 0) continue;
        EXPECT_EQ(m.points[0].id.key(), 0u);
        EXPECT_NEAR(m.points[0].separation, c.separation, 1e-5f);
        EXPECT_VEC_NEAR(m.normal, c.normal, 1e-5f);
        // The point is the circle's surface point against the normal.
        const vrVec2 expected = c.centre - 0.5f * c.normal;
        EXPECT_VEC_NEAR(m.points[0].localPoint1, expected, 1e-5f);
        EXPECT_VEC_NEAR(mul(shapeTransform(ball), m.points[0].localPoint2), expected, 1e-5f);
    }
}

TEST_F(CollideEdgeTest, CircleAtAJoinIsTakenByOneEdgeOnly) {
    auto [floor, wall] = corner();
    const vrTransform ground = shapeTransform(*floor);
    // Around the corner's outside, from straight above to straight left: each position is
    // taken by exactly one of the two edges (the split is the corner direction).
    for (int k = 1; k < 16; ++k) {
        if (k == 8) continue;  // on the split itself both edges may claim it
        const float angle = 1.5707964f * (1.0f + static_cast<float>(k) / 16.0f);
        SCOPED_TRACE(angle);
        vrCircle& ball = circle(0.5f, 0.45f * vrVec2(std::cos(angle), std::sin(angle)));
        vrManifold m1, m2;
        collideEdgeAndCircle(m1, *floor, ground, ball, shapeTransform(ball));
        collideEdgeAndCircle(m2, *wall, ground, ball, shapeTransform(ball));
        EXPECT_EQ(m1.pointCount + m2.pointCount, 1);
    }
}

TEST_F(CollideEdgeTest, PolygonAgainstALongEdge) {
    // The floor from (10, 0) to (-10, 0), front +y, free ends.
    const vrEdge floor = edge({10, 0}, {-10, 0});
    // A box whose bottom face is slightly lower on the left.
    const std::vector<vrVec2> slanted = {
        {-0.5f, -0.52f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    struct Point {
        std::uint32_t feature;
        vrVec2 local1;  // polygon frame
        vrVec2 local2;  // edge frame
        float separation;
    };
    struct Case {
        const char* name;
        std::vector<vrVec2> vertices;
        vrVec2 at;
        float angle;
        int points;
        Point p0, p1;
    };
    const Case cases[] = {
        {"resting flat, sunk a little: the entering vertex first",
         {},
         {0, 0.49f},
         0,
         2,
         {0, {-0.5f, -0.5f}, {-0.5f, -0.01f}, -0.01f},
         {1, {0.5f, -0.5f}, {0.5f, -0.01f}, -0.01f}},
        {"lower vertices exactly on the line", {}, {0, 0.5f}, 0, 0, {}, {}},
        {"wholly above", {}, {0, 3}, 0, 0, {}, {}},
        // One-sided: behind the edge there is nothing to push against.
        {"wholly behind", {}, {0, -3}, 0, 0, {}, {}},
        {"one vertex dipping", {}, {0, 0.69f}, 0.7853982f, 1, {0, {-0.5f, -0.5f}, {}, 0}, {}},
        // Hanging over the second end: point 0 clamps to that end, its separation the height
        // of the bottom face where it passes the end (a fifth of the way from the right).
        {"hanging over the second end",
         slanted,
         {-10.3f, 0.49f},
         0,
         2,
         {0, {0.3f, -0.49f}, {-10, 0}, 0.2f * -0.03f + 0.8f * -0.01f},
         {1, {0.5f, -0.5f}, {-9.8f, -0.01f}, -0.01f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vrPolygon& p = c.vertices.empty() ? box(0.5f, 0.5f, c.at, c.angle)
                                          : polygon(c.vertices, c.at, c.angle);
        vrManifold m;
        m.pointCount = 2;
        collidePolyAndEdge(m, p, shapeTransform(p), floor, identity());
        ASSERT_EQ(m.pointCount, c.points);
        if (c.points == 0) continue;
        EXPECT_VEC_NEAR(m.normal, vrVec2(0, -1), 1e-6f);
        for (int i = 0; i < m.pointCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(m.points[i].id,
                      (vrContactId{0, i == 0 ? c.p0.feature : c.p1.feature, allBits, 0}));
        }
        if (c.points == 1) {
            // The diamond's bottom vertex (vertex 0 turned an eighth) is the one that dips.
            const vrVec2 tip = mul(shapeTransform(p), p.vertices()[0]);
            EXPECT_NEAR(tip.y, m.points[0].separation, 1e-6f);
            EXPECT_VEC_NEAR(m.points[0].localPoint2, tip, 1e-5f);
            continue;
        }
        const Point* expected[2] = {&c.p0, &c.p1};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_VEC_NEAR(m.points[i].localPoint1, expected[i]->local1, 1e-5f);
            EXPECT_VEC_NEAR(m.points[i].localPoint2, expected[i]->local2, 1e-5f);
            EXPECT_NEAR(m.points[i].separation, expected[i]->separation, 1e-5f);
        }
    }
}

TEST_F(CollideEdgeTest, PolygonOverTheFirstEndClampsItsSecondPoint) {
    // A tall box left of the corner, its right face 0.05 past the wall's line: the floor leaves
    // it to the wall, and the wall clamps the exiting point to its first end.
    auto [floor, wall] = corner();
    const vrTransform ground = shapeTransform(*floor);
    vrPolygon& post = box(0.5f, 2, {-0.45f, 0});
    vrManifold m;
    collidePolyAndEdge(m, post, shapeTransform(post), *floor, ground);
    EXPECT_EQ(m.pointCount, 0);
    collidePolyAndEdge(m, post, shapeTransform(post), *wall, ground);
    ASSERT_EQ(m.pointCount, 2);
    EXPECT_VEC_NEAR(m.normal, vrVec2(1, 0), 1e-6f);
    EXPECT_EQ(m.points[0].id.incidentEdge, 1u);
    EXPECT_VEC_NEAR(m.points[0].localPoint1, vrVec2(0.5f, -2), 1e-5f);
    EXPECT_NEAR(m.points[0].separation, -0.05f, 1e-5f);
    EXPECT_EQ(m.points[1].id.incidentEdge, 2u);
    EXPECT_VEC_NEAR(m.points[1].localPoint1, vrVec2(0.45f, 0), 1e-5f);
    EXPECT_VEC_NEAR(m.points[1].localPoint2, vrVec2(0, 0), 1e-6f);
    EXPECT_NEAR(m.points[1].separation, -0.05f, 1e-5f);
}

TEST_F(CollideEdgeTest, PolygonCornerAgainstAConvexEnd) {
    auto [floor, wall] = corner();
    ASSERT_TRUE(floor->corner2IsConvex());
    const vrTransform ground = shapeTransform(*floor);
    // A plank along the diagonal (1, -1) lying across the corner, the floor's end 0.05 into
    // its lower-left face; it reaches far deeper below the floor's line than that.
    vrPolygon& plank = box(2, 0.1f, 0.05f * vrVec2(s2, s2), -0.7853982f);
    vrManifold m;
    collidePolyAndEdge(m, plank, shapeTransform(plank), *floor, ground);
    ASSERT_EQ(m.pointCount, 1);
    // Face 2 (the plank's top, turned to face up-right) holds the deepest separation of the
    // floor's second end; the point sits on that end.
    EXPECT_EQ(m.points[0].id, (vrContactId{0, 2, allBits, 0}));
    EXPECT_VEC_NEAR(m.normal, vrVec2(s2, s2), 1e-5f);
    EXPECT_NEAR(m.points[0].separation, -0.15f, 1e-5f);
    EXPECT_VEC_NEAR(m.points[0].localPoint2, vrVec2(0, 0), 1e-6f);
    EXPECT_VEC_NEAR(mul(shapeTransform(plank), m.points[0].localPoint1), vrVec2(0, 0), 1e-5f);

    // The same plank against a free end (not convex) is taken by the face case instead.
    const vrEdge freeFloor = edge({10, 0}, {0, 0});
    collidePolyAndEdge(m, plank, shapeTransform(plank), freeFloor, identity());
    ASSERT_GE(m.pointCount, 1);
    EXPECT_VEC_NEAR(m.normal, vrVec2(0, -1), 1e-6f);
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// Random poses about one free edge: whatever the pose, no point for a shape apart from the
// edge (by the segment's own axes), none for a polygon wholly on one side of its line, at
// most two points, unit normals and finite, non-positive separations.
TEST_F(CollideEdgeTest, RandomPosesGiveSoundManifolds) {
    const vrEdge e = edge({2, 0}, {-2, 0});  // front +y
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> px(-4.0f, 4.0f), py(-2.0f, 2.0f), turn(-3.2f, 3.2f);
    const auto sound = [](const vrManifold& m) {
        EXPECT_LE(m.pointCount, 2);
        if (m.pointCount == 0) return;
        EXPECT_NEAR(m.normal.length(), 1.0f, 1e-4f);
        for (int i = 0; i < m.pointCount; ++i) {
            EXPECT_TRUE(std::isfinite(m.points[i].separation));
            EXPECT_LE(m.points[i].separation, 1e-5f);
            EXPECT_TRUE(m.points[i].localPoint1.isValid() && m.points[i].localPoint2.isValid());
        }
    };

    // A few shapes, placed anew for every pose.
    std::vector<vrPolygon*> polygons;
    std::vector<vrCircle*> circles;
    for (int i = 0; i < 40; ++i) polygons.push_back(&randomPolygon(rng));
    for (int i = 0; i < 10; ++i) circles.push_back(&circle(0.1f + 0.1f * static_cast<float>(i)));

    int touching = 0;
    for (int k = 0; k < 2000; ++k) {
        vrPolygon& p = *polygons[static_cast<std::size_t>(k) % polygons.size()];
        place(p, {px(rng), py(rng)}, turn(rng));
        vrManifold m;
        m.pointCount = 2;
        collidePolyAndEdge(m, p, shapeTransform(p), e, identity());
        sound(m);
        touching += m.pointCount > 0 ? 1 : 0;

        // Apart on the edge line's axis or on one of the polygon's face axes.
        const vrTransform T = shapeTransform(p);
        float lowest = floatMax, highest = -floatMax;
        for (const vrVec2& v : p.vertices()) {
            lowest = std::min(lowest, mul(T, v).y);
            highest = std::max(highest, mul(T, v).y);
        }
        bool apart = lowest > 1e-4f || highest < -1e-4f;
        for (std::size_t i = 0; i < p.normals().size() && !apart; ++i) {
            const vrVec2 n = mul(T.R, p.normals()[i]);
            const float face = dot(n, mul(T, p.vertices()[i]));
            apart = dot(n, e.vertex1()) - face > 1e-4f && dot(n, e.vertex2()) - face > 1e-4f;
        }
        if (apart) {
            EXPECT_EQ(m.pointCount, 0) << "pose " << k;
        }

        vrCircle& c = *circles[static_cast<std::size_t>(k) % circles.size()];
        place(c, {px(rng), py(rng)}, 0.0f);
        collideEdgeAndCircle(m, e, identity(), c, shapeTransform(c));
        sound(m);
        // Farther than the radius from the segment: nothing.
        const vrVec2 centre = mul(shapeTransform(c), c.localPosition());
        const float along = std::clamp(centre.x, -2.0f, 2.0f);
        if (distance(centre, vrVec2(along, 0)) > c.radius() + 1e-4f) {
            EXPECT_EQ(m.pointCount, 0) << "pose " << k;
        }
    }
    // The poses are close enough that a fair share touches.
    EXPECT_GT(touching, 200);
}

}  // namespace
}  // namespace varnel
