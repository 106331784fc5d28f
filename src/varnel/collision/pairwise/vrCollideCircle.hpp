#pragma once
// Narrow phase for circles: against a circle, a polygon, or a fluid particle. Each routine
// reads the shapes' placements from their bodies and neither allocates nor raises.
#include "varnel/collision/vrCollision.hpp"

namespace varnel {

class vrCircle;
class vrPolygon;
class vrFluidParticle;

// 0 or 1 point; touching circles count. Only the key of the point's id is written.
void collideCircles(vrManifold& manifold, const vrCircle& circle1, const vrCircle& circle2);

// 0 or 1 point; the polygon is the first shape. The id names the polygon face (incidentEdge)
// or, when the circle meets a corner, the vertex (incidentVertex); the other one is 255.
void collidePolygonAndCircle(vrManifold& manifold, const vrPolygon& polygon,
                             const vrCircle& circle);

// The particle counts as a point. When they touch, penetration is separation times normal and
// normal points from the circle's centre towards the particle.
bool collideCircleAndParticle(const vrCircle& circle, const vrFluidParticle& particle,
                              vrVec2& penetration, vrVec2& normal);

}  // namespace varnel
