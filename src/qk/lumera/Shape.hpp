#pragma once
// Rectangles for clipping and the outline of a widget, used for hit tests and for drawing its
// background. Rectangle is the one shape and every widget's default.
#include <functional>
#include <limits>
#include <memory>
#include <span>

#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk::lumera {

// Two corners in window pixels (y downwards). The default is the no-clip rectangle: inverted
// as far as floats go, so that it can be told apart bit by bit and is never intersected.
struct Rect {
    vec2 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    vec2 max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};

    constexpr Rect() = default;
    constexpr Rect(vec2 amin, vec2 amax) : min(amin), max(amax) {}
    constexpr Rect(float x0, float y0, float x1, float y1) : min(x0, y0), max(x1, y1) {}

    // Bit-wise equality of all four floats: a NaN rectangle equals itself, -0 differs from 0.
    friend bool operator==(const Rect& a, const Rect& b) noexcept;
};

// The rectangle that means "nothing is clipped".
inline constexpr Rect noClipRect{};

inline bool isNoClip(const Rect& r) noexcept { return r == noClipRect; }

// Component-wise max of the minima and min of the maxima; disjoint rectangles give an
// inverted (empty) result, which is kept as it is.
Rect intersect(const Rect& a, const Rect& b) noexcept;

class Shape {
public:
    using OutlineSink = std::function<void(std::span<const vec2>)>;
    using EdgeSink = std::function<void(vec2 from, vec2 to)>;

    virtual ~Shape() = default;
    // The corner points of the outline at the given size, handed over once.
    virtual void outline(vec2 size, const OutlineSink& sink) const = 0;
    // Every edge of the outline, one call each.
    virtual void edges(vec2 size, const EdgeSink& sink) const = 0;
    virtual bool contains(vec2 size, vec2 point) const = 0;
    virtual std::unique_ptr<Shape> clone() const = 0;
};

// The axis-aligned box from (0, 0) to the size.
class Rectangle final : public Shape {
public:
    void outline(vec2 size, const OutlineSink& sink) const override;
    void edges(vec2 size, const EdgeSink& sink) const override;
    // 0 <= x < w and 0 <= y < h; a NaN anywhere answers false.
    bool contains(vec2 size, vec2 point) const override;
    std::unique_ptr<Shape> clone() const override;
};

}  // namespace qk::lumera
