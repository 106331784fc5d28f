#include "varnel/collision/pairwise/vrCollideEdge.hpp"

#include <cmath>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrEdge.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"

namespace varnel {

namespace {

constexpr std::uint32_t allBits = 0xFFFFFFFFu;

vrContactId edgeId(std::int32_t feature) {
    vrContactId id;
    id.referenceEdge = 0;
    id.incidentEdge = static_cast<std::uint32_t>(feature);
    id.incidentVertex = allBits;
    id.flip = 0;
    return id;
}

// The one point of a circle against an edge: on the circle's surface against the normal.
void setCirclePoint(vrManifold& manifold, vrVec2 normal, float separation, vrVec2 c, float r,
                    const vrTransform& tf1, const vrTransform& tf2) {
    manifold.pointCount = 1;
    manifold.normal = normal;
    vrManifoldPoint& mp = manifold.points[0];
    mp.id.referenceEdge = 0;
    mp.separation = separation;
    setWorldPoint(mp, c - r * normal, tf1, tf2);
}

// A polygon vertex (polygon frame) below the edge line as a point of the face case.
void setVertexPoint(vrManifoldPoint& mp, vrVec2 vertex, float separation, const vrTransform& tf1,
                    const vrTransform& tf2) {
    mp.localPoint1 = vertex;
    mp.localPoint2 = mulT(tf2, mul(tf1, vertex));
    mp.separation = separation;
}

// The height below the edge, blended along the polygon side to where it passes the edge's
// end; the near height alone when the ratio is not clearly inside (0, 1).
float blendedSeparation(float ratio, float nearH, float farH, float fallback) {
    return ratio > edgeSlop && ratio < 1.0f ? ratio * nearH + (1.0f - ratio) * farH : fallback;
}

}  // namespace

void collideEdgeAndCircle(vrManifold& manifold, const vrEdge& edge, const vrTransform& tf1,
                          const vrCircle& circle, const vrTransform& tf2) {
    manifold.pointCount = 0;
    const vrVec2 c = mul(tf2, circle.localPosition());
    const vrVec2 cLocal = mulT(tf1, c);
    const vrVec2 n = edge.normal();
    const vrVec2 a = edge.vertex1();
    const vrVec2 b = edge.vertex2();
    const float r = circle.radius();

    vrVec2 d;
    const float dirDist = dot(cLocal - a, edge.direction());
    if (dirDist <= 0.0f) {
        // Beyond the first corner direction the neighbouring edge owns the circle.
        if (dot(cLocal - a, edge.corner1Direction()) < 0.0f) return;
        d = c - mul(tf1, a);
    } else if (dirDist >= edge.length()) {
        if (dot(cLocal - b, edge.corner2Direction()) > 0.0f) return;
        d = c - mul(tf1, b);
    } else {
        const float separation = dot(cLocal - a, n);
        if (separation > r || separation < -r) return;
        setCirclePoint(manifold, mul(tf1.R, n), separation - r, c, r, tf1, tf2);
        return;
    }

    // Against one end of the edge.
    const float distSqr = dot(d, d);
    if (distSqr > r * r) return;
    float separation;
    vrVec2 normal;
    if (distSqr < floatEpsilon) {
        separation = -r;
        normal = mul(tf1.R, n);
    } else {
        separation = d.normalize() - r;
        normal = d;
    }
    setCirclePoint(manifold, normal, separation, c, r, tf1, tf2);
}

void collidePolyAndEdge(vrManifold& manifold, const vrPolygon& polygon, const vrTransform& tf1,
                        const vrEdge& edge, const vrTransform& tf2) {
    manifold.pointCount = 0;
    // Everything in the polygon's frame.
    const vrVec2 a = mul(tf2, edge.vertex1());
    const vrVec2 b = mul(tf2, edge.vertex2());
    const vrVec2 nWorld = mul(tf2.R, edge.normal());
    const vrVec2 aLocal = mulT(tf1, a);
    const vrVec2 bLocal = mulT(tf1, b);
    const vrVec2 nLocal = mulT(tf1.R, nWorld);

    const std::vector<vrVec2>& vertices = polygon.vertices();
    const std::vector<vrVec2>& normals = polygon.normals();
    const std::int32_t count = polygon.vertexCount();

    // Separation of the edge's ends against each face, and where the outline crosses the
    // edge line, in one pass.
    float sepMax = -floatMax;
    bool fromEnd1 = false;
    std::int32_t sepIndex = -1;
    float max1 = -floatMax;
    float max2 = -floatMax;
    std::int32_t index1 = -1;
    std::int32_t index2 = -1;
    std::int32_t enterStart = -1;
    std::int32_t enterEnd = -1;
    std::int32_t exitStart = -1;
    float enterH = 0.0f;
    float exitH = 0.0f;
    float deepest = floatMax;
    float prevH = count > 0 ? dot(vertices[count - 1] - aLocal, nLocal) : 0.0f;

    for (std::int32_t i = 0; i < count; ++i) {
        const float s1 = dot(aLocal - vertices[i], normals[i]);
        const float s2 = dot(bLocal - vertices[i], normals[i]);
        if (s1 <= s2) {
            if (s1 > sepMax) {
                sepMax = s1;
                fromEnd1 = true;
                sepIndex = i;
            }
        } else if (s2 > sepMax) {
            sepMax = s2;
            fromEnd1 = false;
            sepIndex = i;
        }
        if (s1 > max1) {
            max1 = s1;
            index1 = i;
        }
        if (s2 > max2) {
            max2 = s2;
            index2 = i;
        }

        const float h = dot(vertices[i] - aLocal, nLocal);
        const std::int32_t prev = i > 0 ? i - 1 : count - 1;
        if (h >= 0.0f && prevH < 0.0f) {
            exitStart = prev;
            exitH = prevH;
        } else if (h < 0.0f && prevH >= 0.0f) {
            enterStart = prev;
            enterEnd = i;
            enterH = h;
        }
        if (h < deepest) deepest = h;
        prevH = h;
    }

    // Wholly above or wholly below the line: a polygon behind the edge gets no contact.
    if (enterStart == -1) return;
    // The edge lies outside one of the polygon's faces.
    if (sepMax > 0.0f) return;

    // An end of the edge against a polygon face, when that end's corner is convex and it
    // reaches less deep into the polygon than the polygon reaches below the edge.
    if (((fromEnd1 && edge.corner1IsConvex()) || (!fromEnd1 && edge.corner2IsConvex())) &&
        sepMax > deepest + linearSlop) {
        if (fromEnd1) {
            const vrVec2 t = mulT(tf1.R, mul(tf2.R, edge.corner1Direction()));
            if (dot(normals[index1], t) >= 0.0f) return;
        } else {
            const vrVec2 t = mulT(tf1.R, mul(tf2.R, edge.corner2Direction()));
            if (dot(normals[index2], t) <= 0.0f) return;
        }
        manifold.pointCount = 1;
        manifold.normal = mul(tf1.R, normals[sepIndex]);
        vrManifoldPoint& mp = manifold.points[0];
        mp.separation = sepMax;
        mp.id = edgeId(sepIndex);
        if (fromEnd1) {
            mp.localPoint1 = aLocal;
            mp.localPoint2 = edge.vertex1();
        } else {
            mp.localPoint1 = bLocal;
            mp.localPoint2 = edge.vertex2();
        }
        return;
    }

    // The polygon's lower outline against the edge.
    manifold.normal = -nWorld;
    if (enterEnd == exitStart) {
        // A single vertex dips below the line.
        manifold.pointCount = 1;
        vrManifoldPoint& mp = manifold.points[0];
        mp.id = edgeId(enterEnd);
        setVertexPoint(mp, vertices[enterEnd], enterH, tf1, tf2);
        return;
    }

    const float length = edge.length();
    const vrVec2 eLocal(-nLocal.y, nLocal.x);
    const float enterE = dot(vertices[enterEnd] - aLocal, eLocal);
    const std::int32_t next = enterEnd + 1 < count ? enterEnd + 1 : 0;
    if (next != exitStart) {
        exitStart = next;
        exitH = dot(vertices[next] - aLocal, nLocal);
    }
    const float exitE = dot(vertices[exitStart] - aLocal, eLocal);

    vrManifoldPoint& p0 = manifold.points[0];
    p0.id = edgeId(enterEnd);
    if (enterE <= length) {
        setVertexPoint(p0, vertices[enterEnd], enterH, tf1, tf2);
    } else {
        // Past the edge's second end: clamp there, with the side's height at that place.
        p0.localPoint1 = bLocal;
        p0.localPoint2 = edge.vertex2();
        p0.separation =
            blendedSeparation((length - exitE) / (enterE - exitE), enterH, exitH, enterH);
    }

    vrManifoldPoint& p1 = manifold.points[1];
    p1.id = edgeId(exitStart);
    if (exitE >= 0.0f) {
        setVertexPoint(p1, vertices[exitStart], exitH, tf1, tf2);
    } else {
        // Before the edge's first end: clamp there likewise.
        p1.localPoint1 = aLocal;
        p1.localPoint2 = edge.vertex1();
        p1.separation = blendedSeparation(-enterE / (exitE - enterE), exitH, enterH, exitH);
    }
    manifold.pointCount = 2;
}

}  // namespace varnel
