/*
 * Measures how far apart two convex cores are and places a witness point on each, choosing the
 * method by the pair of shape types. Circle pairs are solved in closed form. Pairs with a polygon
 * go through an iterative search that knows a shape only by a start vertex and a support function;
 * a circle enters it as its bare centre and has its core radius taken off afterwards. The search
 * carries its current answer from pass to pass in x1 and x2, so these are working state as well as
 * results.
 */
#include "varnel/collision/pairwise/vrDistance.hpp"

#include <cmath>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"

namespace varnel {

namespace {

// What the search needs of a convex core: a start vertex and the support along a direction.
struct PolygonCore {
    // Held by reference, so the polygon must outlive this wrapper; the callers below build one
    // just for the length of the search.
    const vrPolygon& polygon;
    vrVec2 first(const vrTransform& tf) const { return polygon.firstVertex(tf); }
    vrVec2 support(const vrTransform& tf, vrVec2 d) const { return polygon.support(tf, d); }
};

// A single world point: its own support in every direction, placed by the identity.
struct PointCore {
    vrVec2 point;
    vrVec2 first(const vrTransform&) const { return point; }
    vrVec2 support(const vrTransform&, vrVec2) const { return point; }
};

vrTransform identityTransform() {
    vrTransform T;
    T.setIdentity();
    return T;
}

// GJK on the Minkowski difference of two cores.
template <class Core1, class Core2>
float gjkDistance(vrVec2& x1, vrVec2& x2, const Core1& shape1, const vrTransform& tf1,
                  const Core2& shape2, const vrTransform& tf2) {
    vrSimplex simplex;
    x1 = shape1.first(tf1);
    x2 = shape2.first(tf2);
    float vSqr = 0.0f;

    for (std::int32_t iter = 0; iter < distanceMaxIterations; ++iter) {
        // v runs from core 1 to core 2, so core 1 is asked for its support along v and core 2
        // against it. That makes w the point of the difference with the smallest dot(v, w), and
        // vSqr - vw tells how much v could still shrink.
        const vrVec2 v = x2 - x1;
        const vrVec2 w1 = shape1.support(tf1, v);
        const vrVec2 w2 = shape2.support(tf2, -v);
        vSqr = dot(v, v);
        const vrVec2 w = w2 - w1;
        const float vw = dot(v, w);
        // No real progress, or a support point seen before: v is as short as it gets. The
        // witnesses stay the two points v runs between (on the first pass, the start
        // vertices), so that they are as far apart as the distance returned.
        if (vSqr - vw <= distanceProgressTolerance * vSqr ||
            simplexContains(w, simplex, simplex.count)) {
            return std::sqrt(vSqr);
        }

        switch (simplex.count) {
            // The start vertices only supply the first direction and are not stored; the first
            // support pair takes their place.
            case 0:
                simplex.v[0] = {w1, w2, w};
                x1 = w1;
                x2 = w2;
                simplex.count = 1;
                break;
            case 1:
                simplex.v[1] = {w1, w2, w};
                simplex.count = simplexEdgeStep(x1, x2, simplex);
                break;
            default:
                simplex.v[2] = {w1, w2, w};
                simplex.count = simplexTriangleStep(x1, x2, simplex);
                break;
        }

        // The origin lies in the triangle: the cores overlap.
        if (simplex.count == 3) return 0.0f;

        float maxSqr = -floatMax;
        for (std::int32_t i = 0; i < simplex.count; ++i) {
            const float s = dot(simplex.v[i].w, simplex.v[i].w);
            if (s > maxSqr) maxSqr = s;
        }
        // v has shrunk to rounding noise against the simplex's size.
        if (vSqr <= distanceDegenerateTolerance * maxSqr) return (x2 - x1).length();
    }
    return std::sqrt(vSqr);
}

}  // namespace

// Compares per axis, with a margin that grows with the coordinates but never drops below the
// tolerance itself: at a magnitude of 99 it is 100 times the tolerance, at 0 exactly once. Without
// this test a repeated support point could make a simplex with no extent.
bool simplexContains(vrVec2 w, const vrSimplex& simplex, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        const vrVec2 d = vrAbs(w - simplex.v[i].w);
        const vrVec2 m = vrMax(vrAbs(w), vrAbs(simplex.v[i].w));
        if (d.x < distanceDuplicateTolerance * (m.x + 1.0f) &&
            d.y < distanceDuplicateTolerance * (m.y + 1.0f)) {
            return true;
        }
    }
    return false;
}

// Projects the origin on the edge, measured from the newest vertex v[1]. For w values (3, 1) and
// (-1, 1) the length is 4 and lambda is 1, then 0.25 as a fraction, which gives the point (0, 1).
// There is no clamp at the v[0] end: the search adds v[1] only after progress towards the origin
// from v[0], so the projection cannot fall beyond v[0].
std::int32_t simplexEdgeStep(vrVec2& x1, vrVec2& x2, vrSimplex& simplex) {
    vrSimplexVertex* v = simplex.v;
    const vrVec2 r = -v[1].w;
    vrVec2 d = v[0].w - v[1].w;
    const float length = d.normalize();
    float lambda = dot(r, d);

    if (lambda <= 0.0f || length < floatEpsilon) {
        // The newest vertex alone is nearest the origin.
        x1 = v[1].p1;
        x2 = v[1].p2;
        // The survivor must sit in slot 0, because the next pass writes its new vertex to slot 1.
        v[0] = v[1];
        return 1;
    }

    lambda /= length;
    x1 = v[1].p1 + lambda * (v[0].p1 - v[1].p1);
    x2 = v[1].p2 + lambda * (v[0].p2 - v[1].p2);
    return 2;
}

// Only regions that touch the newest vertex c are tested, since c was added for lying nearer the
// origin than the edge a-b. The same weights that place the origin are applied to p1 and p2, which
// keeps each witness on its own core.
std::int32_t simplexTriangleStep(vrVec2& x1, vrVec2& x2, vrSimplex& simplex) {
    vrSimplexVertex* v = simplex.v;
    const vrVec2 a = v[0].w;
    const vrVec2 b = v[1].w;
    const vrVec2 c = v[2].w;

    const vrVec2 ab = b - a;
    const vrVec2 ac = c - a;
    const vrVec2 bc = c - b;

    // Each pair holds the unscaled position of the origin along an edge that ends in c, and its
    // sum is the squared edge length. With b = (1, -1) and c = (1, 3), un is 4 and ud is 12, so
    // lambda is 0.25 and the nearest point is (1, 0).
    const float sn = -dot(a, ac);
    const float sd = dot(c, ac);
    const float un = -dot(b, bc);
    const float ud = dot(c, bc);

    // The region of the newest vertex.
    if (sd <= 0.0f && ud <= 0.0f) {
        x1 = v[2].p1;
        x2 = v[2].p2;
        v[0] = v[2];
        return 1;
    }

    // Multiplying by n makes the signs independent of the winding: a value that is not positive
    // means the origin is on or beyond the edge opposite that vertex.
    const float n = cross(ab, ac);
    const float vc = n * cross(a, b);
    const float va = n * cross(b, c);

    // The edge b-c.
    if (va <= 0.0f && un >= 0.0f && ud >= 0.0f && un + ud > 0.0f) {
        const float lambda = un / (un + ud);
        x1 = v[1].p1 + lambda * (v[2].p1 - v[1].p1);
        x2 = v[1].p2 + lambda * (v[2].p2 - v[1].p2);
        // c overwrites the vertex that dropped out, so the kept pair fills slots 0 and 1.
        v[0] = v[2];
        return 2;
    }

    // The edge a-c.
    const float vb = n * cross(c, a);
    if (vb <= 0.0f && sn >= 0.0f && sd >= 0.0f && sn + sd > 0.0f) {
        const float lambda = sn / (sn + sd);
        x1 = v[0].p1 + lambda * (v[2].p1 - v[0].p1);
        x2 = v[0].p2 + lambda * (v[2].p2 - v[0].p2);
        v[1] = v[2];
        return 2;
    }

    // Inside the triangle.
    const float denom = 1.0f / (va + vb + vc);
    // va, vb and vc add up to n squared, so dividing by their sum gives barycentric weights.
    const float u = va * denom;
    const float vv = vb * denom;
    const float w = 1.0f - u - vv;
    x1 = u * v[0].p1 + vv * v[1].p1 + w * v[2].p1;
    x2 = u * v[0].p2 + vv * v[1].p2 + w * v[2].p2;
    return 3;
}

float distanceCircles(vrVec2& x1, vrVec2& x2, const vrCircle& circle1, const vrTransform& tf1,
                      const vrCircle& circle2, const vrTransform& tf2) {
    const vrVec2 p1 = mul(tf1, circle1.localPosition());
    const vrVec2 p2 = mul(tf2, circle2.localPosition());
    vrVec2 d = p2 - p1;
    const float dSqr = dot(d, d);
    const float r1 = circle1.radius() - toiSlop;
    const float r2 = circle2.radius() - toiSlop;
    const float r = r1 + r2;
    // normalize returns the length and leaves d as a unit vector. Two circles of radius 1 with
    // centres 5 apart give 3 + 2 * toiSlop, as both cores are smaller than the circles.
    if (dSqr > r * r) {
        const float dLen = d.normalize();
        const float dist = dLen - r;
        x1 = p1 + r1 * d;
        x2 = p2 - r2 * d;
        return dist;
    }
    // Overlapping cores share one witness, on the rim of the first core towards the second centre.
    if (dSqr > distanceSquaredEpsilon) {
        d.normalize();
        x1 = p1 + r1 * d;
        x2 = x1;
        return 0.0f;
    }
    // Centres this close give no usable direction, so the first centre serves as both witnesses.
    x1 = p1;
    x2 = x1;
    return 0.0f;
}

float distancePolygonPoint(vrVec2& x1, vrVec2& x2, const vrPolygon& polygon, const vrTransform& tf1,
                           vrVec2 point, const vrTransform& tf2) {
    return gjkDistance(x1, x2, PolygonCore{polygon}, tf1, PointCore{point}, tf2);
}

float distancePolygonCircle(vrVec2& x1, vrVec2& x2, const vrPolygon& polygon,
                            const vrTransform& tf1, const vrCircle& circle,
                            const vrTransform& tf2) {
    const vrVec2 point = mul(tf2, circle.localPosition());
    float dist = distancePolygonPoint(x1, x2, polygon, tf1, point, identityTransform());
    const float r = circle.radius() - toiSlop;
    // Beyond r the witnesses are apart and d can be normalized; x2 then moves from the centre back
    // to the core's rim. Otherwise both witnesses end on the polygon's core.
    if (dist > r) {
        dist -= r;
        vrVec2 d = x2 - x1;
        d.normalize();
        x2 -= r * d;
        return dist;
    }
    x2 = x1;
    return 0.0f;
}

float distancePolygons(vrVec2& x1, vrVec2& x2, const vrPolygon& polygon1, const vrTransform& tf1,
                       const vrPolygon& polygon2, const vrTransform& tf2) {
    return gjkDistance(x1, x2, PolygonCore{polygon1}, tf1, PolygonCore{polygon2}, tf2);
}

// The casts are unchecked, so type() must agree with the object's real class.
float distance(vrVec2& x1, vrVec2& x2, const vrShape& shape1, const vrTransform& tf1,
               const vrShape& shape2, const vrTransform& tf2) {
    const vrShapeType type1 = shape1.type();
    const vrShapeType type2 = shape2.type();
    if (type1 == circleShape && type2 == circleShape) {
        return distanceCircles(x1, x2, static_cast<const vrCircle&>(shape1), tf1,
                               static_cast<const vrCircle&>(shape2), tf2);
    }
    if (type1 == polygonShape && type2 == circleShape) {
        return distancePolygonCircle(x1, x2, static_cast<const vrPolygon&>(shape1), tf1,
                                     static_cast<const vrCircle&>(shape2), tf2);
    }
    if (type1 == circleShape && type2 == polygonShape) {
        // Swapped roles, swapped outputs: x1 stays on the first shape.
        return distancePolygonCircle(x2, x1, static_cast<const vrPolygon&>(shape2), tf2,
                                     static_cast<const vrCircle&>(shape1), tf1);
    }
    if (type1 == polygonShape && type2 == polygonShape) {
        return distancePolygons(x1, x2, static_cast<const vrPolygon&>(shape1), tf1,
                                static_cast<const vrPolygon&>(shape2), tf2);
    }
    // Edges and fluid particles take no part in continuous collision.
    return 0.0f;
}

}  // namespace varnel
