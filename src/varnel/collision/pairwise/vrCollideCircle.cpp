/*
 * Finds the contact of a circle with another circle, a polygon or a particle. Each routine brings
 * the centres into a common frame, rejects shapes that are too far apart, and derives a unit
 * normal from the first shape to the second and a separation that is negative on overlap. The
 * round cases share roundSeparation, while the polygon case leaves the search to
 * nearestPolygonFeature.
 */
#include "varnel/collision/pairwise/vrCollideCircle.hpp"

#include <cmath>

#include "varnel/collision/pairwise/vrCollidePoly.hpp"
#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"

namespace varnel {

namespace {

// Two round shapes whose centres lie d apart (distSqr = |d|^2) and whose radii add up to
// radiusSum: the separation and the unit normal along d. Coincident centres have no direction
// of their own and push along +y.
void roundSeparation(vrVec2 d, float distSqr, float radiusSum, float& separation, vrVec2& normal) {
    // Also keeps the division by dist below away from zero.
    if (distSqr < floatEpsilon) {
        separation = -radiusSum;
        normal.set(0.0f, 1.0f);
    } else {
        const float dist = std::sqrt(distSqr);
        separation = dist - radiusSum;
        normal = (1.0f / dist) * d;
    }
}

}  // namespace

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
    // Compares squares so that a miss costs no square root; the strict test lets exact touching
    // through.
    if (radiusSum * radiusSum < distSqr) return;

    float separation;
    vrVec2 normal;
    roundSeparation(d, distSqr, radiusSum, separation, normal);

    // With radii 1 and 1 and centres 1.5 apart, separation is -0.5, the surface points lie at 1
    // and 0.5 along the normal, and the contact point at 0.75.
    manifold.pointCount = 1;
    vrManifoldPoint& mp = manifold.points[0];
    mp.id.referenceEdge = 0;
    mp.separation = separation;
    // Midway between the two surface points.
    setWorldPoint(mp, 0.5f * ((p1 + r1 * normal) + (p2 - r2 * normal)), tf1, tf2);
    manifold.normal = normal;
}

void collidePolygonAndCircle(vrManifold& manifold, const vrPolygon& polygon,
                             const vrCircle& circle) {
    manifold.pointCount = 0;
    const vrTransform tf1 = shapeTransform(polygon);
    const vrTransform tf2 = shapeTransform(circle);
    const vrVec2 c = mul(tf2, circle.localPosition());
    const float r = circle.radius();

    vrPolygonFeature feature;
    // The search runs in the polygon's frame, so the centre goes in through mulT and the normal
    // comes back by rotation alone.
    if (!nearestPolygonFeature(polygon, mulT(tf1, c), r, feature)) return;

    const vrVec2 normal = mul(tf1.R, feature.normal);
    manifold.pointCount = 1;
    manifold.normal = normal;
    vrManifoldPoint& mp = manifold.points[0];
    mp.id.referenceEdge = 0;
    mp.id.incidentEdge = feature.incidentEdge;
    mp.id.incidentVertex = feature.incidentVertex;
    mp.id.flip = 0;
    // The point of the circle reaching furthest against the normal, not a midpoint as between two
    // circles.
    setWorldPoint(mp, c - r * normal, tf1, tf2);
    mp.separation = feature.distance - r;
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
    roundSeparation(d, distSqr, r, separation, n);
    // Separation is not positive here, so this vector points from the particle back towards the
    // centre: radius 1 and distance 0.75 give a length of 0.25.
    penetration = separation * n;
    normal = n;
    return true;
}

}  // namespace varnel
