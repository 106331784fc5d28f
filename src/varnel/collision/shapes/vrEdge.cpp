/*
 * Implements one straight, one-sided piece of a chain, with its ray test, bounds, submerged area
 * and links to its neighbours. Ray tests, boxes and submerged area use the true vertices, while
 * support, firstVertex and the sweep radius use the core vertices set slightly behind them. An
 * edge starts unlinked with default corners, and the two link setters then replace the core vertex
 * and corner data of one end each.
 */
#include "varnel/collision/shapes/vrEdge.hpp"

#include <algorithm>
#include <cmath>

#include "varnel/common/vrChecks.hpp"
#include "varnel/common/vrConstants.hpp"

namespace varnel {

vrEdgeDef::vrEdgeDef() { type = edgeShape; }

vrEdge::vrEdge(vrVec2 a, vrVec2 b, const vrEdgeDef& def)
    : vrShape(def, edgeShape), vertex1_(a), vertex2_(b) {
    checkFinite("createShape", "vertex", a);
    checkFinite("createShape", "vertex", b);
    direction_ = b - a;
    length_ = direction_.normalize();  // a zero-length edge keeps direction (0, 0)
    // The normal points to the right of a to b. From (0, 0) to (2, 0) it is (0, -1), and the core
    // points become (toiSlop, toiSlop) and (2 - toiSlop, toiSlop).
    normal_ = vrVec2{direction_.y, -direction_.x};
    // Each core point lies toiSlop behind the edge line and toiSlop in from its end.
    coreVertex1_ = a - toiSlop * (normal_ - direction_);
    coreVertex2_ = b - toiSlop * (normal_ + direction_);
    corner1Direction_ = normal_;
    corner2Direction_ = -normal_;
}

// A neighbour's link is cleared only if it still points here, so one that has been joined to
// another edge keeps its new link.
vrEdge::~vrEdge() {
    if (prevEdge_ && prevEdge_->nextEdge_ == this) prevEdge_->nextEdge_ = nullptr;
    if (nextEdge_ && nextEdge_->prevEdge_ == this) nextEdge_->prevEdge_ = nullptr;
}

vrSegmentCollide vrEdge::testSegment(const vrTransform& transform, float& lambda, vrVec2& normal,
                                     const vrSegment& segment, float maxLambda) const {
    const vrVec2 r = segment.p2 - segment.p1;
    const vrVec2 w1 = mul(transform, vertex1_);
    const vrVec2 d = mul(transform, vertex2_) - w1;
    // n has the edge's length, and a, denom and mu2 stay undivided until a hit is sure. For the
    // edge (0, 0) to (2, 0) and a segment from (1, -1) to (1, 1), denom is 4 and a is 2, so lambda
    // is 0.5.
    vrVec2 n{d.y, -d.x};
    const float slop = edgeSlop;
    const float denom = -dot(r, n);
    // Parallel, or reaching the edge from behind.
    if (!(denom > slop)) return miss;
    const vrVec2 b = segment.p1 - w1;
    const float a = dot(b, n);
    if (!(0.0f <= a && a <= maxLambda * denom)) return miss;
    // mu2 / denom is the position along the edge. The slop lengthens both ends a little, so that a
    // ray through a join does not slip between two edges.
    const float mu2 = -r.x * b.y + r.y * b.x;
    if (!(-slop * denom <= mu2 && mu2 <= denom * (1.0f + slop))) return miss;
    lambda = a / denom;
    n.normalize();
    normal = n;
    return hit;
}

void vrEdge::computeAABB(vrAABB& box, const vrTransform& transform) {
    const vrVec2 w1 = mul(transform, vertex1_);
    const vrVec2 w2 = mul(transform, vertex2_);
    box.lowerBound = vrMin(w1, w2);
    box.upperBound = vrMax(w1, w2);
    storeCachedAABB(box);
}

void vrEdge::computeSweptAABB(vrAABB& box, const vrTransform& transform1,
                              const vrTransform& transform2) {
    const vrVec2 a1 = mul(transform1, vertex1_);
    const vrVec2 a2 = mul(transform1, vertex2_);
    const vrVec2 b1 = mul(transform2, vertex1_);
    const vrVec2 b2 = mul(transform2, vertex2_);
    box.lowerBound = vrMin(vrMin(a1, a2), vrMin(b1, b2));
    box.upperBound = vrMax(vrMax(a1, a2), vrMax(b1, b2));
    storeCachedAABB(box);
}

void vrEdge::computeMass(vrMassData& massData) {
    massData.mass = 0.0f;
    massData.center = vertex1_;
    massData.I = 0.0f;
}

// The farthest point of a segment is one of its ends. The link setters move the core vertices
// without renewing this radius, so it must be updated after linking.
void vrEdge::updateSweepRadius(vrVec2 center) {
    const vrVec2 a = coreVertex1_ - center;
    const vrVec2 b = coreVertex2_ - center;
    sweepRadius_ = std::sqrt(std::max(dot(a, a), dot(b, b)));
}

vrVec2 vrEdge::support(const vrTransform& transform, vrVec2 direction) const {
    const vrVec2 p1 = mul(transform, coreVertex1_);
    const vrVec2 p2 = mul(transform, coreVertex2_);
    return dot(p1, direction) > dot(p2, direction) ? p1 : p2;
}

// The area is signed by the turn from p1 to p2 around o. Summed over a closed chain with the same
// normal and offset, the parts outside the outline cancel.
float vrEdge::computeSubmergedArea(vrVec2 normal, float offset, const vrTransform& transform,
                                   vrVec2& c) const {
    const vrVec2 o = offset * normal;
    vrVec2 p1 = mul(transform, vertex1_);
    vrVec2 p2 = mul(transform, vertex2_);
    const float d1 = dot(normal, p1) - offset;
    const float d2 = dot(normal, p2) - offset;
    if (d1 > 0.0f) {
        if (d2 > 0.0f) return 0.0f;
        // Moves the end above the surface to the crossing point. Heights d1 = 1 and d2 = -3 give
        // 0.75 * p1 + 0.25 * p2, whose height is 0.
        p1 = (-d2 / (d1 - d2)) * p1 + (d1 / (d1 - d2)) * p2;
    } else if (d2 > 0.0f) {
        p2 = (-d2 / (d1 - d2)) * p1 + (d1 / (d1 - d2)) * p2;
    }
    c = (1.0f / 3.0f) * (o + p1 + p2);
    return 0.5f * cross(p1 - o, p2 - o);
}

vrVec2 vrEdge::firstVertex(const vrTransform& transform) const {
    return mul(transform, coreVertex1_);
}

// Sets only this edge's side of the join; the neighbour needs its own setNextEdge call.
void vrEdge::setPrevEdge(vrEdge* edge, vrVec2 core, vrVec2 cornerDir, bool convex) {
    prevEdge_ = edge;
    coreVertex1_ = core;
    corner1Direction_ = cornerDir;
    corner1IsConvex_ = convex;
}

void vrEdge::setNextEdge(vrEdge* edge, vrVec2 core, vrVec2 cornerDir, bool convex) {
    nextEdge_ = edge;
    coreVertex2_ = core;
    corner2Direction_ = cornerDir;
    corner2IsConvex_ = convex;
}

}  // namespace varnel
