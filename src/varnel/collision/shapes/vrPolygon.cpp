/*
 * Builds a convex outline once in body coordinates and answers geometric queries on it. The
 * constructor works in a fixed order: normals first, since the convexity tests and the core
 * vertices need them, then the centroid, which the core vertices need too. Queries bring points
 * and directions into the body frame and take results back to the world. Containment and segment
 * tests use the full outline, support and firstVertex use the core, and the bounding boxes come
 * from the oriented box alone.
 */
#include "varnel/collision/shapes/vrPolygon.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "varnel/common/vrChecks.hpp"
#include "varnel/common/vrConstants.hpp"

namespace varnel {

vrPolyDef::vrPolyDef(float density_, std::vector<vrVec2> vertices_)
    : vertices(std::move(vertices_)) {
    type = polygonShape;
    density = density_;
}

// The order is counter-clockwise for positive half widths, as the constructor of vrPolygon
// requires.
void vrPolyDef::setAsBox(float hx, float hy) {
    vertices = {vrVec2{-hx, -hy}, vrVec2{hx, -hy}, vrVec2{hx, hy}, vrVec2{-hx, hy}};
}

void vrPolyDef::setAsOrientedBox(float hx, float hy, vrVec2 center, float angle) {
    setAsBox(hx, hy);
    vrMat22 R;
    R.setAngle(angle);
    // Turning before moving makes the angle act about the box's own centre.
    for (vrVec2& v : vertices) v = center + mul(R, v);
}

namespace {
const char* const nonConvex = "Polygon is non-conved, or too skinny";
const char* const almostParallel =
    "Polygon edges are almost parallel, or vertices are not counter-clockwise";
}  // namespace

vrPolygon::vrPolygon(const vrPolyDef& def) : vrShape(def, polygonShape) {
    const std::size_t n = def.vertices.size();
    // Fewer than two vertices would divide by a zero area below, or read a vertex that does
    // not exist; two already fail the parallel-edge test, so these fail with it too.
    if (n < 2) throw vrShapeException(almostParallel);
    // NaN has to be stopped here: it makes the comparisons in the two tests below false, so a bad
    // vertex would pass both.
    for (const vrVec2& v : def.vertices) checkFinite("createShape", "vertex", v);

    vertexCount_ = static_cast<std::int32_t>(n);
    vertices_ = def.vertices;
    normals_.resize(n);
    coreVertices_.resize(n);

    for (std::size_t i = 0; i < n; ++i) {
        const vrVec2 e = vertices_[(i + 1) % n] - vertices_[i];
        // Points out of a counter-clockwise outline: the bottom edge (2, 0) gives (0, -1).
        normals_[i] = cross(e, 1.0f);
        normals_[i].normalize();
    }

    // Every other vertex must lie at least linearSlop behind every edge's line.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            // The edge's own ends lie on its line, with s about 0, and would fail the test.
            if (j == i || j == (i + 1) % n) continue;
            const float s = dot(normals_[i], vertices_[j] - vertices_[i]);
            if (s > -linearSlop) throw vrShapeException(nonConvex);
        }
    }

    // Each corner but the one at vertex 0 must turn left by at least angularSlop. A NaN angle
    // passes.
    for (std::size_t i = 1; i < n; ++i) {
        // Rounding can take the cross product of two unit vectors slightly past 1, where asin
        // gives NaN. A square corner gives 1, an angle of pi / 2.
        const float c = std::clamp(cross(normals_[i - 1], normals_[i]), -1.0f, 1.0f);
        const float angle = std::asin(c);
        if (angle < angularSlop) throw vrShapeException(almostParallel);
    }

    // Centroid of the fan from the origin.
    float totalArea = 0.0f;
    vrVec2 centerSum;
    for (std::size_t i = 0; i < n; ++i) {
        const vrVec2 p2 = vertices_[i];
        const vrVec2 p3 = vertices_[(i + 1) % n];
        // The area is signed, so where the origin lies outside the polygon the surplus parts of
        // the fan cancel out.
        const float triangleArea = 0.5f * cross(p2, p3);
        totalArea += triangleArea;
        centerSum += triangleArea * (1.0f / 3.0f) * (p2 + p3);
    }
    centroid_ = (1.0f / totalArea) * centerSum;

    // The smallest box over the edge directions; a later edge wins only when at least 5 %
    // smaller.
    std::vector<vrVec2> p = vertices_;
    // Repeating the first vertex lets the loop reach the closing edge as p[n - 1] to p[n].
    p.push_back(vertices_[0]);
    float minArea = floatMax;
    for (std::size_t i = 1; i <= n; ++i) {
        const vrVec2 root = p[i - 1];
        vrVec2 ux = p[i] - root;
        ux.normalize();
        const vrVec2 uy{-ux.y, ux.x};
        vrVec2 lower{floatMax, floatMax};
        vrVec2 upper{-floatMax, -floatMax};
        for (const vrVec2& q : p) {
            const vrVec2 d = q - root;
            const vrVec2 r{dot(ux, d), dot(uy, d)};
            lower = vrMin(lower, r);
            upper = vrMax(upper, r);
        }
        const float boxArea = (upper.x - lower.x) * (upper.y - lower.y);
        // For a square all four directions give about the same area, so the first edge's axes
        // stay.
        if (boxArea < obbAreaShare * minArea) {
            minArea = boxArea;
            obb_.R.col1 = ux;
            obb_.R.col2 = uy;
            // lower and upper are measured from root along the edge axes, so the midpoint is
            // turned back and offset by root.
            obb_.center = root + mul(obb_.R, 0.5f * (lower + upper));
            obb_.extents = 0.5f * (upper - lower);
        }
    }

    // Each core vertex is where the two adjacent edge lines meet once moved toiSlop inwards.
    for (std::size_t i = 0; i < n; ++i) {
        const vrVec2 nA = normals_[i == 0 ? n - 1 : i - 1];
        const vrVec2 nB = normals_[i];
        const vrVec2 v = vertices_[i] - centroid_;
        const vrVec2 d{dot(nA, v) - toiSlop, dot(nB, v) - toiSlop};
        // The rows of A are the two normals, so solving gives the point at both wanted distances.
        // For a square with corners at 1 and -1, the corner (1, 1) becomes (1 - toiSlop, 1 -
        // toiSlop).
        vrMat22 A;
        A.col1 = vrVec2{nA.x, nB.x};
        A.col2 = vrVec2{nA.y, nB.y};
        coreVertices_[i] = A.solve(d) + centroid_;
    }
}

bool vrPolygon::testPoint(const vrTransform& transform, vrVec2 point) const {
    const vrVec2 local = mulT(transform, point);
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
        // One edge with the point in front settles it; a point exactly on the outline counts as
        // inside.
        if (dot(normals_[i], local - vertices_[i]) > 0.0f) return false;
    }
    return true;
}

vrSegmentCollide vrPolygon::testSegment(const vrTransform& transform, float& lambda, vrVec2& normal,
                                        const vrSegment& segment, float maxLambda) const {
    // A rigid transform keeps fractions along the segment, so lambda found in the body frame also
    // holds in the world.
    const vrVec2 p1 = mulT(transform, segment.p1);
    const vrVec2 p2 = mulT(transform, segment.p2);
    const vrVec2 d = p2 - p1;
    float lower = 0.0f;
    float upper = maxLambda;
    std::int32_t index = -1;
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
        const float numerator = dot(normals_[i], vertices_[i] - p1);
        // The segment crosses the edge line at numerator / denominator. The tests below multiply
        // through instead of dividing, which flips the inequality for a negative denominator. From
        // (-3, 0) to (1, 0) against the left side x = -1, the values are -2 and -4, so the segment
        // enters at 0.5.
        const float denominator = dot(normals_[i], d);
        if (denominator == 0.0f) {
            // Parallel to this edge: outside it, the segment misses.
            if (numerator < 0.0f) return miss;
        } else if (denominator < 0.0f && numerator < lower * denominator) {
            lower = numerator / denominator;  // the segment enters here
            index = static_cast<std::int32_t>(i);
        } else if (denominator > 0.0f && numerator < upper * denominator) {
            upper = numerator / denominator;
        }
        // The part of the segment behind all edges so far is lower to upper; once that is empty,
        // no later edge can restore it.
        if (upper < lower) return miss;
    }
    // No entering edge means that p1 was behind or on every edge line. normal is written only on a
    // hit.
    if (index >= 0) {
        lambda = lower;
        normal = mul(transform.R, normals_[static_cast<std::size_t>(index)]);
        return hit;
    }
    lambda = 0.0f;
    return startsInside;
}

vrAABB vrPolygon::boxUnder(const vrTransform& transform) const {
    const vrMat22 A = mul(transform.R, obb_.R);
    // Each world half width sums the absolute axis components times the extents: extents (1, 1)
    // turned by 45 degrees give about 1.41 both ways. The result encloses the polygon but may be
    // looser than its vertices need.
    const vrVec2 h = mul(vrAbs(A), obb_.extents);
    const vrVec2 p = transform.position + mul(transform.R, obb_.center);
    vrAABB box;
    box.lowerBound = p - h;
    box.upperBound = p + h;
    return box;
}

void vrPolygon::computeAABB(vrAABB& box, const vrTransform& transform) {
    box = boxUnder(transform);
    storeCachedAABB(box);
}

void vrPolygon::computeSweptAABB(vrAABB& box, const vrTransform& transform1,
                                 const vrTransform& transform2) {
    const vrAABB a = boxUnder(transform1);
    const vrAABB b = boxUnder(transform2);
    box.lowerBound = vrMin(a.lowerBound, b.lowerBound);
    box.upperBound = vrMax(a.upperBound, b.upperBound);
    storeCachedAABB(box);
}

void vrPolygon::computeMass(vrMassData& massData) {
    area = 0.0f;
    vrVec2 centerSum;
    float I = 0.0f;
    const std::size_t n = vertices_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const vrVec2 e1 = vertices_[i];
        const vrVec2 e2 = vertices_[(i + 1) % n];
        const float k = cross(e1, e2);
        const float triangleArea = 0.5f * k;
        area += triangleArea;
        centerSum += triangleArea * (1.0f / 3.0f) * (e1 + e2);
        const float ix = e1.x * e1.x + e1.x * e2.x + e2.x * e2.x;
        const float iy = e1.y * e1.y + e1.y * e2.y + e2.y * e2.y;
        // Inertia of one fan triangle about the body origin, not the centre of mass. For the
        // square with corners at 1 and -1, each of the four adds 2/3, in total 8/3 at density 1.
        I += k * (ix + iy) / 12.0f;
    }
    massData.mass = density * area;
    // Dividing by the area rather than the mass keeps the centre valid at density 0.
    massData.center = (1.0f / area) * centerSum;
    massData.I = density * I;
}

// Takes center in body coordinates, like the core vertices. The result holds for that center only,
// so a new one needs another call.
void vrPolygon::updateSweepRadius(vrVec2 center) {
    sweepRadius_ = 0.0f;
    for (const vrVec2& core : coreVertices_) {
        sweepRadius_ = std::max(sweepRadius_, (core - center).length());
    }
}

void vrPolygon::triangulate() {
    triangles_.clear();
    const vrVec2 c = worldCenter();
    const std::vector<vrVec2> w = worldVertices();
    for (std::size_t i = 0; i < w.size(); ++i) {
        vrTri2 t{};
        t.a = c;
        t.b = w[i];
        t.c = w[(i + 1) % w.size()];
        triangles_.push_back(t);
    }
}

vrVec2 vrPolygon::worldCenter() const { return mul(bodyTransform(), centroid_); }

vrVec2 vrPolygon::support(const vrTransform& transform, vrVec2 direction) const {
    // A direction has no position, so only the rotation is undone.
    const vrVec2 local = mulT(transform.R, direction);
    std::size_t best = 0;
    float bestValue = dot(coreVertices_[0], local);
    for (std::size_t i = 1; i < coreVertices_.size(); ++i) {
        const float value = dot(coreVertices_[i], local);
        // On a tie the lower index stays, so equal input picks the same vertex.
        if (value > bestValue) {
            best = i;
            bestValue = value;
        }
    }
    return mul(transform, coreVertices_[best]);
}

vrVec2 vrPolygon::firstVertex(const vrTransform& transform) const {
    return mul(transform, coreVertices_[0]);
}

vrVec2 vrPolygon::worldCentroid(const vrTransform& transform) const {
    return mul(transform, centroid_);
}

std::vector<vrVec2> vrPolygon::worldVertices() const {
    const vrTransform T = bodyTransform();
    std::vector<vrVec2> out;
    out.reserve(vertices_.size());
    for (const vrVec2& v : vertices_) out.push_back(mul(T, v));
    return out;
}

}  // namespace varnel
