/*
 * Pins down the exact values that Rect and Rectangle produce: how rectangles compare and
 * intersect, and which corners, edges and points a Rectangle reports for a size passed with each
 * call. The tests share no state.
 */
#include "qk/lumera/Shape.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qk::lumera {
namespace {

TEST(Rect, DefaultIsTheNoClipRectangle) {
    const Rect r;
    EXPECT_EQ(r.min.x, 3.4028235e38f);
    EXPECT_EQ(r.min.y, 3.4028235e38f);
    EXPECT_EQ(r.max.x, -3.4028235e38f);
    EXPECT_EQ(r.max.y, -3.4028235e38f);
    EXPECT_TRUE(isNoClip(r));
    EXPECT_FALSE(isNoClip(Rect(0, 0, 10, 10)));
}

TEST(Rect, EqualityComparesBits) {
    // NaN never equals itself under ==, while 0.0 and -0.0 are equal, so a plain float comparison
    // would fail the first two checks.
    const float nan = std::nanf("");
    EXPECT_EQ(Rect(nan, 0, 1, 1), Rect(nan, 0, 1, 1));
    EXPECT_NE(Rect(0.0f, 0, 1, 1), Rect(-0.0f, 0, 1, 1));
    EXPECT_NE(Rect(0, 0, 1, 1), Rect(0, 0, 1, 2));
}

TEST(Rect, IntersectionIsNotNormalised) {
    // The larger minimum and the smaller maximum win on each axis: x runs from max(0, 5) to
    // min(10, 20), y from max(0, -5) to min(10, 8).
    EXPECT_EQ(intersect(Rect(0, 0, 10, 10), Rect(5, -5, 20, 8)), Rect(5, 0, 10, 8));
    // Disjoint rectangles leave an inverted result.
    EXPECT_EQ(intersect(Rect(0, 0, 10, 10), Rect(20, 20, 30, 30)), Rect(20, 20, 10, 10));
}

TEST(Rectangle, OutlineAndEdgesRunRoundTheBox) {
    const Rectangle r;
    std::vector<vec2> corners;
    int calls = 0;
    r.outline(vec2(4, 3), [&](std::span<const vec2> pts) {
        ++calls;
        // assign keeps only the last batch of points, so the call count is what shows there was
        // just one.
        corners.assign(pts.begin(), pts.end());
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(corners, (std::vector<vec2>{{0, 0}, {0, 3}, {4, 3}, {4, 0}}));

    std::vector<std::pair<vec2, vec2>> edges;
    r.edges(vec2(4, 3), [&](vec2 a, vec2 b) { edges.emplace_back(a, b); });
    const std::vector<std::pair<vec2, vec2>> expected{
        {{0, 0}, {0, 3}}, {{0, 3}, {4, 3}}, {{4, 3}, {4, 0}}, {{4, 0}, {0, 0}}};
    EXPECT_EQ(edges, expected);
}

TEST(Rectangle, ContainsIsHalfOpen) {
    const Rectangle r;
    const float nan = std::nanf("");
    struct Case {
        vec2 p;
        bool inside;
    };
    // Zero counts as inside, the full width 10 and height 5 do not, and a NaN coordinate or size
    // is never inside.
    const Case cases[] = {
        {{0, 0}, true},      {{9.9f, 4.9f}, true}, {{10, 0}, false},  {{0, 5}, false},
        {{-0.1f, 2}, false}, {{nan, 2}, false},    {{2, nan}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.contains(vec2(10, 5), c.p), c.inside) << c.p.x << ", " << c.p.y;
    EXPECT_FALSE(r.contains(vec2(nan, 5), vec2(1, 1)));
}

TEST(Rectangle, CloneIsAnotherRectangle) {
    const Rectangle r;
    auto copy = r.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), &r);
    EXPECT_NE(dynamic_cast<Rectangle*>(copy.get()), nullptr);
}

}  // namespace
}  // namespace qk::lumera
