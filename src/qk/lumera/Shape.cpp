/*
 * Compares and intersects clip rectangles, and describes the box shape by its corners, its edges
 * and a half-open hit test.
 */
#include "qk/lumera/Shape.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace qk::lumera {

namespace {

// Comparing the bits rather than the values is what lets a NaN match itself.
bool sameBits(float a, float b) noexcept {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

bool operator==(const Rect& a, const Rect& b) noexcept {
    return sameBits(a.min.x, b.min.x) && sameBits(a.min.y, b.min.y) && sameBits(a.max.x, b.max.x) &&
           sameBits(a.max.y, b.max.y);
}

// On x, 0..10 and 20..30 give min 20 and max 10, an inverted result.
Rect intersect(const Rect& a, const Rect& b) noexcept {
    return Rect(std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y), std::min(a.max.x, b.max.x),
                std::min(a.max.y, b.max.y));
}

void Rectangle::outline(vec2 size, const OutlineSink& sink) const {
    const std::array<vec2, 4> corners{vec2(0, 0), vec2(0, size.y), vec2(size.x, size.y),
                                      vec2(size.x, 0)};
    sink(corners);
}

void Rectangle::edges(vec2 size, const EdgeSink& sink) const {
    // Same corner order as outline; the fourth edge returns to c0 and closes the loop.
    const vec2 c0(0, 0), c1(0, size.y), c2(size.x, size.y), c3(size.x, 0);
    sink(c0, c1);
    sink(c1, c2);
    sink(c2, c3);
    sink(c3, c0);
}

bool Rectangle::contains(vec2 size, vec2 point) const {
    return point.x >= 0 && point.y >= 0 && point.x < size.x && point.y < size.y;
}

std::unique_ptr<Shape> Rectangle::clone() const { return std::make_unique<Rectangle>(); }

}  // namespace qk::lumera
