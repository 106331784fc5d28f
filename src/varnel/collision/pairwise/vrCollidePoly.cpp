/*
 * Finds polygon contacts by looking for a separating face and, when there is none, clipping one
 * polygon's face against the other's. collidePolygons runs findMaxSeparation both ways, takes the
 * shallower face as reference, gets the opposing face from findIncidentEdge and trims it with
 * clipSegmentToLine; the points left at or below the reference face become the manifold.
 * nearestPolygonFeature is a separate search for round shapes, working in the polygon's frame.
 * Vertex i and the next one, wrapping at the end, bound face i throughout.
 */
#include "varnel/collision/pairwise/vrCollidePoly.hpp"

#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"

namespace varnel {

namespace {

// Ids keep only the low 8 bits of an index.
constexpr std::uint32_t feature(std::int32_t index) { return static_cast<std::uint8_t>(index); }

}  // namespace

// Keeps the part of the segment where dot(normal, v) <= offset and returns how many ends were
// written. The result is 0 when both ends are outside, and 1 when one end lies on the line and the
// other outside.
std::int32_t clipSegmentToLine(vrClipVertex out[2], const vrClipVertex in[2], vrVec2 normal,
                               float offset) {
    std::int32_t count = 0;
    const float d0 = dot(normal, in[0].v) - offset;
    const float d1 = dot(normal, in[1].v) - offset;

    if (d0 <= 0.0f) out[count++] = in[0];
    if (d1 <= 0.0f) out[count++] = in[1];

    // Strictly on both sides: add the crossing. An end exactly on the line adds nothing.
    if (d0 * d1 < 0.0f) {
        // The signs differ, so the divisor cannot be zero: d0 = 1 and d1 = -3 give t = 0.25, a
        // quarter of the way from in[0].
        const float t = d0 / (d0 - d1);
        out[count].v = in[0].v + t * (in[1].v - in[0].v);
        out[count].id = d0 > 0.0f ? in[0].id : in[1].id;
        ++count;
    }
    return count;
}

// Signed distance from face edge1 of poly1 to the vertex of poly2 lying furthest behind it. A
// positive result means that face separates the polygons; -0.2 means poly2 reaches 0.2 past it.
float edgeSeparation(const vrPolygon& poly1, const vrTransform& tf1, std::int32_t edge1,
                     const vrPolygon& poly2, const vrTransform& tf2) {
    const std::vector<vrVec2>& vertices1 = poly1.vertices();
    const std::vector<vrVec2>& normals1 = poly1.normals();
    const std::vector<vrVec2>& vertices2 = poly2.vertices();
    const std::int32_t count2 = poly2.vertexCount();

    const vrVec2 normalWorld = mul(tf1.R, normals1[edge1]);
    // Rotating the normal once into poly2's frame spares transforming each vertex in the loop.
    const vrVec2 normal1 = mulT(tf2.R, normalWorld);

    // poly2's deepest vertex along the face normal.
    std::int32_t index = 0;
    float minDot = floatMax;
    for (std::int32_t i = 0; i < count2; ++i) {
        const float d = dot(vertices2[i], normal1);
        if (d < minDot) {
            minDot = d;
            index = i;
        }
    }

    const vrVec2 v1 = mul(tf1, vertices1[edge1]);
    const vrVec2 v2 = mul(tf2, vertices2[index]);
    return dot(v2 - v1, normalWorld);
}

// Returns the largest separation found by climbing from a starting face to its neighbours. As soon
// as a face gives a positive value that value is returned and edgeIndex is left unwritten, so
// callers may use the index only when the result is not positive.
float findMaxSeparation(std::int32_t& edgeIndex, const vrPolygon& poly1, const vrTransform& tf1,
                        const vrPolygon& poly2, const vrTransform& tf2) {
    const std::int32_t count1 = poly1.vertexCount();
    const std::vector<vrVec2>& normals1 = poly1.normals();

    // Start at the face that looks most towards poly2's centroid.
    const vrVec2 d = mul(tf2, poly2.centroid()) - mul(tf1, poly1.centroid());
    const vrVec2 dLocal1 = mulT(tf1.R, d);

    std::int32_t edge = 0;
    float maxDot = -floatMax;
    for (std::int32_t i = 0; i < count1; ++i) {
        const float dd = dot(normals1[i], dLocal1);
        if (dd > maxDot) {
            maxDot = dd;
            edge = i;
        }
    }

    float s = edgeSeparation(poly1, tf1, edge, poly2, tf2);
    if (s > 0.0f) return s;

    const std::int32_t prevEdge = edge - 1 >= 0 ? edge - 1 : count1 - 1;
    const float sPrev = edgeSeparation(poly1, tf1, prevEdge, poly2, tf2);
    if (sPrev > 0.0f) return sPrev;

    const std::int32_t nextEdge = edge + 1 < count1 ? edge + 1 : 0;
    const float sNext = edgeSeparation(poly1, tf1, nextEdge, poly2, tf2);
    if (sNext > 0.0f) return sNext;

    std::int32_t bestEdge;
    float bestSeparation;
    std::int32_t increment;
    // Only one direction is climbed, that of the better neighbour. With s = -0.5, sPrev = -0.3 and
    // sNext = -0.4 the search goes backwards from prevEdge; if neither neighbour beats s, the
    // starting face is already the answer.
    if (sPrev > s && sPrev > sNext) {
        increment = -1;
        bestEdge = prevEdge;
        bestSeparation = sPrev;
    } else if (sNext > s) {
        increment = 1;
        bestEdge = nextEdge;
        bestSeparation = sNext;
    } else {
        edgeIndex = edge;
        return s;
    }

    // Climb while the separation strictly grows.
    for (;;) {
        if (increment == -1) {
            edge = bestEdge - 1 >= 0 ? bestEdge - 1 : count1 - 1;
        } else {
            edge = bestEdge + 1 < count1 ? bestEdge + 1 : 0;
        }
        s = edgeSeparation(poly1, tf1, edge, poly2, tf2);
        if (s > 0.0f) return s;
        // The strict comparison also guarantees an end: equal separations stop the walk instead of
        // circling the polygon.
        if (s > bestSeparation) {
            bestEdge = edge;
            bestSeparation = s;
        } else {
            break;
        }
    }

    edgeIndex = bestEdge;
    return bestSeparation;
}

// Writes the two world-space ends of the face of poly2 that opposes the reference face, with ids
// telling the ends apart. Clipping carries these ids along, and flip is left for collidePolygons
// to fill in.
void findIncidentEdge(vrClipVertex c[2], const vrPolygon& poly1, const vrTransform& tf1,
                      std::int32_t edge1, const vrPolygon& poly2, const vrTransform& tf2) {
    const std::vector<vrVec2>& normals1 = poly1.normals();
    const std::int32_t count2 = poly2.vertexCount();
    const std::vector<vrVec2>& vertices2 = poly2.vertices();
    const std::vector<vrVec2>& normals2 = poly2.normals();

    const vrVec2 normal1 = mulT(tf2.R, mul(tf1.R, normals1[edge1]));

    // The face of poly2 most anti-parallel to the reference face.
    std::int32_t index = 0;
    float minDot = floatMax;
    for (std::int32_t i = 0; i < count2; ++i) {
        const float d = dot(normal1, normals2[i]);
        if (d < minDot) {
            minDot = d;
            index = i;
        }
    }

    const std::int32_t i1 = index;
    const std::int32_t i2 = i1 + 1 < count2 ? i1 + 1 : 0;

    c[0].v = mul(tf2, vertices2[i1]);
    c[0].id.referenceEdge = feature(edge1);
    c[0].id.incidentEdge = feature(i1);
    c[0].id.incidentVertex = 0;

    c[1].v = mul(tf2, vertices2[i2]);
    c[1].id.referenceEdge = feature(edge1);
    c[1].id.incidentEdge = feature(i2);
    c[1].id.incidentVertex = 1;
}

// No contact is written unless both searches fail to find a separating face and both clips leave a
// full segment.
void collidePolygons(vrManifold& manifold, const vrPolygon& polyA, const vrPolygon& polyB) {
    manifold.pointCount = 0;
    const vrTransform tfA = shapeTransform(polyA);
    const vrTransform tfB = shapeTransform(polyB);

    std::int32_t edgeA = 0;
    const float separationA = findMaxSeparation(edgeA, polyA, tfA, polyB, tfB);
    if (separationA > 0.0f) return;

    std::int32_t edgeB = 0;
    const float separationB = findMaxSeparation(edgeB, polyB, tfB, polyA, tfA);
    if (separationB > 0.0f) return;

    const vrPolygon* poly1;
    const vrPolygon* poly2;
    vrTransform tf1;
    vrTransform tf2;
    std::int32_t edge1;
    std::uint32_t flip;
    // Keep A as the reference unless B's face is clearly shallower, so the choice does not
    // flicker between nearly equal faces.
    if (separationB > relativeTol * separationA + absoluteTol) {
        poly1 = &polyB;
        poly2 = &polyA;
        tf1 = tfB;
        tf2 = tfA;
        edge1 = edgeB;
        flip = 1;
    } else {
        poly1 = &polyA;
        poly2 = &polyB;
        tf1 = tfA;
        tf2 = tfB;
        edge1 = edgeA;
        flip = 0;
    }

    vrClipVertex incidentEdge[2] = {};
    findIncidentEdge(incidentEdge, *poly1, tf1, edge1, *poly2, tf2);

    const std::int32_t count1 = poly1->vertexCount();
    const std::vector<vrVec2>& vertices1 = poly1->vertices();

    vrVec2 v11 = vertices1[edge1];
    vrVec2 v12 = edge1 + 1 < count1 ? vertices1[edge1 + 1] : vertices1[0];

    // Despite its name this runs along the reference face, from v11 to v12. Turning it clockwise
    // gives frontNormal: (1, 0) becomes (0, -1), which points outwards when the vertices run
    // counter-clockwise.
    vrVec2 sideNormal = mul(tf1.R, v12 - v11);
    sideNormal.normalize();
    const vrVec2 frontNormal(sideNormal.y, -sideNormal.x);

    v11 = mul(tf1, v11);
    v12 = mul(tf1, v12);

    const float frontOffset = dot(frontNormal, v11);
    // Negated to match the negated normal in the first clip, so that clip keeps what lies beyond
    // v11 and the second what lies before v12. For a face from 0 to 2, an incident edge from 3 to
    // -1 is cut to 3..0 and then to 0..2.
    const float sideOffset1 = -dot(sideNormal, v11);
    const float sideOffset2 = dot(sideNormal, v12);

    // Clip the incident edge to the reference face's side planes.
    vrClipVertex clipPoints1[2] = {};
    vrClipVertex clipPoints2[2] = {};
    if (clipSegmentToLine(clipPoints1, incidentEdge, -sideNormal, sideOffset1) < 2) return;
    if (clipSegmentToLine(clipPoints2, clipPoints1, sideNormal, sideOffset2) < 2) return;

    // frontNormal points away from poly1, which is B when flipped; negating it keeps the manifold
    // normal pointing from A to B.
    manifold.normal = flip ? -frontNormal : frontNormal;

    std::int32_t pointCount = 0;
    for (const vrClipVertex& cv : clipPoints2) {
        const float separation = dot(frontNormal, cv.v) - frontOffset;
        // A clipped point above the reference face is not in contact.
        if (separation <= 0.0f) {
            vrManifoldPoint& cp = manifold.points[pointCount];
            cp.separation = separation;
            // Takes A and B rather than the reference and incident transforms, so the point's
            // frames do not depend on flip.
            setWorldPoint(cp, cv.v, tfA, tfB);
            cp.id = cv.id;
            cp.id.flip = flip;
            ++pointCount;
        }
    }
    manifold.pointCount = pointCount;
}

// Finds the face or corner of the polygon nearest to a circle's centre, given in the polygon's
// frame. feature may be partly written when the result is false, so it is valid only on true.
bool nearestPolygonFeature(const vrPolygon& polygon, vrVec2 localCenter, float radius,
                           vrPolygonFeature& feature) {
    const std::vector<vrVec2>& vertices = polygon.vertices();
    const std::vector<vrVec2>& normals = polygon.normals();
    const std::int32_t count = polygon.vertexCount();

    // The face the centre is least inside; first face wins ties.
    std::int32_t normalIndex = 0;
    float separation = -floatMax;
    for (std::int32_t i = 0; i < count; ++i) {
        const float s = dot(normals[i], localCenter - vertices[i]);
        // One face further away than the radius already rules out contact.
        if (s > radius) return false;
        if (s > separation) {
            separation = s;
            normalIndex = i;
        }
    }

    if (separation < floatEpsilon) {
        // Inside (or on) the polygon: out through the nearest face.
        feature.normal = normals[normalIndex];
        // Zero or negative inside, apart from a tiny positive value just under floatEpsilon, so
        // callers subtracting the radius get the full depth.
        feature.distance = separation;
        feature.incidentEdge = static_cast<std::uint8_t>(normalIndex);
        feature.incidentVertex = nullFeature;
        return true;
    }

    // Outside: the nearest point of that face, which may be one of its ends.
    const std::int32_t vertIndex1 = normalIndex;
    const std::int32_t vertIndex2 = normalIndex + 1 < count ? normalIndex + 1 : 0;
    vrVec2 e = vertices[vertIndex2] - vertices[vertIndex1];
    const float length = e.normalize();
    const float u = dot(localCenter - vertices[vertIndex1], e);

    vrVec2 p;
    // u is the centre's position along the face; beyond either end the corner is nearest, and the
    // id names a vertex instead of a face.
    if (u <= 0.0f) {
        p = vertices[vertIndex1];
        feature.incidentEdge = nullFeature;
        feature.incidentVertex = static_cast<std::uint8_t>(vertIndex1);
    } else if (u >= length) {
        p = vertices[vertIndex2];
        feature.incidentEdge = nullFeature;
        feature.incidentVertex = static_cast<std::uint8_t>(vertIndex2);
    } else {
        p = vertices[vertIndex1] + u * e;
        feature.incidentEdge = static_cast<std::uint8_t>(normalIndex);
        feature.incidentVertex = nullFeature;
    }

    vrVec2 d = localCenter - p;
    const float dist = d.length();
    d.normalize();
    // Passing the face test is not enough near a corner. For a square with corners at ±1 and a
    // centre at (1.3, 1.4), the top face is 0.4 away but the corner (1, 1) is 0.5, so a radius of
    // 0.45 misses.
    if (dist > radius) return false;
    feature.normal = d;
    feature.distance = dist;
    return true;
}

// Treats the particle as a circle of particleRadius, unlike the circle routine, which takes it as
// a point. The outputs are written only on contact.
bool collidePolygonAndParticle(const vrPolygon& polygon, const vrFluidParticle& particle,
                               vrVec2& penetration, vrVec2& normal) {
    const vrTransform tf = shapeTransform(polygon);
    vrPolygonFeature feature;
    if (!nearestPolygonFeature(polygon, mulT(tf, particle.position), particleRadius, feature)) {
        return false;
    }
    normal = mul(tf.R, feature.normal);
    // The factor is not positive on contact, so penetration points against the normal, into the
    // polygon.
    penetration = (feature.distance - particleRadius) * normal;
    return true;
}

}  // namespace varnel
