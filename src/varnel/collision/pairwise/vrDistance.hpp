#pragma once
// Closest distance between the cores of two shapes (each shape shrunk by toiSlop), with a
// witness point on each core. Circles and polygons are served; any pair with an edge or a
// fluid particle gives 0 and leaves the witness points alone.
#include <cstdint>

#include "varnel/common/vrMath.hpp"

namespace varnel {

class vrShape;
class vrCircle;
class vrPolygon;

// Caps and tolerances of the iterative search.
inline constexpr std::int32_t distanceMaxIterations = 20;

// One vertex of the search's simplex: the support points on both shapes and their
// difference (second minus first).
struct vrSimplexVertex {
    vrVec2 p1;
    vrVec2 p2;
    vrVec2 w;
};

struct vrSimplex {
    vrSimplexVertex v[3];
    std::int32_t count = 0;
};

// x1 ends on shape1's core and x2 on shape2's; the result is 0 when the cores overlap.
float distance(vrVec2& x1, vrVec2& x2, const vrShape& shape1, const vrTransform& tf1,
               const vrShape& shape2, const vrTransform& tf2);

float distanceCircles(vrVec2& x1, vrVec2& x2, const vrCircle& circle1, const vrTransform& tf1,
                      const vrCircle& circle2, const vrTransform& tf2);
float distancePolygonCircle(vrVec2& x1, vrVec2& x2, const vrPolygon& polygon,
                            const vrTransform& tf1, const vrCircle& circle, const vrTransform& tf2);
float distancePolygons(vrVec2& x1, vrVec2& x2, const vrPolygon& polygon1, const vrTransform& tf1,
                       const vrPolygon& polygon2, const vrTransform& tf2);
// The polygon's core against a single world point (tf2 is the identity for it).
float distancePolygonPoint(vrVec2& x1, vrVec2& x2, const vrPolygon& polygon, const vrTransform& tf1,
                           vrVec2 point, const vrTransform& tf2);

// Steps of the search: reduce the simplex to the part nearest the origin and place the
// witness points on it. Each returns the new vertex count.
std::int32_t simplexEdgeStep(vrVec2& x1, vrVec2& x2, vrSimplex& simplex);
std::int32_t simplexTriangleStep(vrVec2& x1, vrVec2& x2, vrSimplex& simplex);
// True when w equals one of the first count simplex differences within a relative tolerance.
bool simplexContains(vrVec2 w, const vrSimplex& simplex, std::int32_t count);

}  // namespace varnel
