#pragma once
// Narrow phase for convex polygons: polygon against polygon by separating axes and clipping,
// and polygon against a fluid particle. The routines read the shapes' placements from their
// bodies, use the polygons' vertices and normals (never the cores), and neither allocate nor
// raise.
#include <cstdint>

#include "varnel/collision/vrCollision.hpp"

namespace varnel {

class vrPolygon;
class vrFluidParticle;

// Choice of the reference face: the second polygon takes over only when its separation is
// larger than relativeTol times the first's plus absoluteTol.
inline constexpr float relativeTol = relativeTolerance;
inline constexpr float absoluteTol = absoluteTolerance;

// The radius the polygon-particle test gives a particle: a point, as the circle-particle test
// treats it.
inline constexpr float particleRadius = 0.0f;

// A point of the clipping, world coordinates, with the features it came from.
struct vrClipVertex {
    vrVec2 v;
    vrContactId id;
};

// 0, 1 or 2 points; A is the first shape, the normal points from A to B. Face and vertex
// indices in the ids are stored modulo 256.
void collidePolygons(vrManifold& manifold, const vrPolygon& polyA, const vrPolygon& polyB);

// The particle as a circle of particleRadius. When they touch, penetration is the (negative)
// separation times normal, and normal points out of the polygon.
bool collidePolygonAndParticle(const vrPolygon& polygon, const vrFluidParticle& particle,
                               vrVec2& penetration, vrVec2& normal);

// Where a round shape of the given radius, centred on a point of the polygon's frame, meets
// the polygon.
struct vrPolygonFeature {
    vrVec2 normal;  // polygon frame: the face normal when the centre is inside, else towards it
    float distance = 0.0f;  // of the centre from the outline along normal; not positive inside
    std::uint32_t incidentEdge = 0;    // the face, or 255 when the centre is nearest a vertex
    std::uint32_t incidentVertex = 0;  // that vertex, or 255
};

// False when the centre lies farther than radius from the polygon. A centre inside (or on the
// outline) takes the face it is least inside, the first on ties.
bool nearestPolygonFeature(const vrPolygon& polygon, vrVec2 localCenter, float radius,
                           vrPolygonFeature& feature);

// Keeps the part of the segment in[0]-in[1] where dot(normal, p) <= offset. A new end takes
// the id of the end that lay outside. Returns the number of vertices written to out.
std::int32_t clipSegmentToLine(vrClipVertex out[2], const vrClipVertex in[2], vrVec2 normal,
                               float offset);

// How far poly2 lies outside face edge1 of poly1 (negative: it reaches inside).
float edgeSeparation(const vrPolygon& poly1, const vrTransform& tf1, std::int32_t edge1,
                     const vrPolygon& poly2, const vrTransform& tf2);

// The largest face separation of poly1 against poly2, climbing from the face that looks
// towards poly2's centroid. edgeIndex is written only when the result is not positive.
float findMaxSeparation(std::int32_t& edgeIndex, const vrPolygon& poly1, const vrTransform& tf1,
                        const vrPolygon& poly2, const vrTransform& tf2);

// The edge of poly2 most anti-parallel to poly1's face edge1, as two clip vertices.
void findIncidentEdge(vrClipVertex c[2], const vrPolygon& poly1, const vrTransform& tf1,
                      std::int32_t edge1, const vrPolygon& poly2, const vrTransform& tf2);

}  // namespace varnel
