#pragma once
// Narrow phase against one edge of an edge chain. An edge is one-sided and owns only the
// region between its corner directions, so a shape at the join of two edges is taken by one
// of them. Every point these routines write has key 0. Neither allocates nor raises.
#include "varnel/collision/vrCollision.hpp"

namespace varnel {

class vrCircle;
class vrEdge;
class vrPolygon;

// 0 or 1 point; the edge is the first shape. A centre up to the radius behind the edge line
// still gets a point, pushed towards the front.
void collideEdgeAndCircle(vrManifold& manifold, const vrEdge& edge, const vrTransform& tf1,
                          const vrCircle& circle, const vrTransform& tf2);

// 0, 1 or 2 points; the polygon is the first shape, so the normal points towards the edge.
// Ids are {0, polygon face or vertex index, all bits set, 0}.
void collidePolyAndEdge(vrManifold& manifold, const vrPolygon& polygon, const vrTransform& tf1,
                        const vrEdge& edge, const vrTransform& tf2);

}  // namespace varnel
