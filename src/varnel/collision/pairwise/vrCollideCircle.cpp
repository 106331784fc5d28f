#include "varnel/collision/pairwise/vrCollideCircle.hpp"

#include <cmath>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"

namespace varnel {

void collideCircles(vrManifold& manifold, const vrCircle& circle1, const vrCircle& circle2) {
    manifold.pointCount = 0;
    const vrTransform tf1 = shapeTransform(circle1);
    const vrTransform tf2 = shapeTransform(circle2);
    const vrVec2 p1 = mul(tf1, circle1.localPosition());
    const vrVec2 p2 = mul(tf2, circle2.localPosition());
    const vrVec2 d = p2 - p1;
    const float distSqr = dot(d, d);
    const float r1 = circle1.radius();
    const float r2 = circle2.radius();
    const float radiusSum = r1 + r2;
    if (radiusSum * radiusSum < distSqr) return;

    float separation;
    vrVec2 normal;
    // Coincident centres have no direction of their own: push along +y.
    if (distSqr < floatEpsilon) {
        separation = -radiusSum;
        normal.set(0.0f, 1.0f);
    } else {
        const float dist = std::sqrt(distSqr);
        separation = dist - radiusSum;
        normal = (1.0f / dist) * d;
    }

    manifold.pointCount = 1;
    vrManifoldPoint& mp = manifold.points[0];
    mp.id.referenceEdge = 0;
    mp.separation = separation;
    // Midway between the two surface points.
    const vrVec2 p = 0.5f * ((p1 + r1 * normal) + (p2 - r2 * normal));
    mp.localPoint1 = mulT(tf1, p);
    mp.localPoint2 = mulT(tf2, p);
    manifold.normal = normal;
}

void collidePolygonAndCircle(vrManifold& manifold, const vrPolygon& polygon, const vrCircle& circle) {
    manifold.pointCount = 0;
    const vrTransform tf1 = shapeTransform(polygon);
    const vrTransform tf2 = shapeTransform(circle);
    const vrVec2 c = mul(tf2, circle.localPosition());
    const vrVec2 cLocal = mulT(tf1, c);
    const float r = circle.radius();

    const std::vector<vrVec2>& vertices = polygon.vertices();
    const std::vector<vrVec2>& normals = polygon.normals();
    const std::int32_t count = polygon.vertexCount();

    // The face the centre is least inside; first face wins ties.
    std::int32_t normalIndex = 0;
    float separation = -floatMax;
    for (std::int32_t i = 0; i < count; ++i) {
        const float s = dot(normals[i], cLocal - vertices[i]);
        if (s > r) return;
        if (s > separation) {
            separation = s;
            normalIndex = i;
        }
    }

    vrManifoldPoint& mp = manifold.points[0];
    mp.id.referenceEdge = 0;
    mp.id.flip = 0;

    if (separation < floatEpsilon) {
        // The centre is inside (or on) the polygon: push out through the nearest face.
        const vrVec2 normal = mul(tf1.R, normals[normalIndex]);
        manifold.pointCount = 1;
        manifold.normal = normal;
        mp.id.incidentEdge = static_cast<std::uint8_t>(normalIndex);
        mp.id.incidentVertex = nullFeature;
        const vrVec2 position = c - r * normal;
        mp.localPoint1 = mulT(tf1, position);
        mp.localPoint2 = mulT(tf2, position);
        mp.separation = separation - r;
        return;
    }

    // Outside: the nearest point of that face, which may be one of its ends.
    const std::int32_t vertIndex1 = normalIndex;
    const std::int32_t vertIndex2 = normalIndex + 1 < count ? normalIndex + 1 : 0;
    vrVec2 e = vertices[vertIndex2] - vertices[vertIndex1];
    const float length = e.normalize();
    const float u = dot(cLocal - vertices[vertIndex1], e);

    vrVec2 p;
    std::uint32_t incidentEdge;
    std::uint32_t incidentVertex;
    if (u <= 0.0f) {
        p = vertices[vertIndex1];
        incidentEdge = nullFeature;
        incidentVertex = static_cast<std::uint8_t>(vertIndex1);
    } else if (u >= length) {
        p = vertices[vertIndex2];
        incidentEdge = nullFeature;
        incidentVertex = static_cast<std::uint8_t>(vertIndex2);
    } else {
        p = vertices[vertIndex1] + u * e;
        incidentEdge = static_cast<std::uint8_t>(normalIndex);
        incidentVertex = nullFeature;
    }

    vrVec2 d = cLocal - p;
    const float dist = d.length();
    d.normalize();
    if (dist > r) return;

    const vrVec2 normal = mul(tf1.R, d);
    manifold.pointCount = 1;
    manifold.normal = normal;
    mp.id.incidentEdge = incidentEdge;
    mp.id.incidentVertex = incidentVertex;
    const vrVec2 position = c - r * normal;
    mp.localPoint1 = mulT(tf1, position);
    mp.localPoint2 = mulT(tf2, position);
    mp.separation = dist - r;
}

bool collideCircleAndParticle(const vrCircle& circle, const vrFluidParticle& particle,
                              vrVec2& penetration, vrVec2& normal) {
    const vrTransform tf = shapeTransform(circle);
    const vrVec2 c = mul(tf, circle.localPosition());
    const vrVec2 d = particle.position - c;
    const float distSqr = dot(d, d);
    const float r = circle.radius();
    if (r * r < distSqr) return false;

    float separation;
    vrVec2 n;
    if (distSqr < floatEpsilon) {
        separation = -r;
        n.set(0.0f, 1.0f);
    } else {
        const float dist = std::sqrt(distSqr);
        separation = dist - r;
        n = (1.0f / dist) * d;
    }
    penetration = separation * n;
    normal = n;
    return true;
}

}  // namespace varnel
