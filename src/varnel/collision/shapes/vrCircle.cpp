/*
 * Answers the geometric queries on a circle: containment, segment casts, bounds, mass and support.
 * Each query moves the body-frame centre by the given transform and then works with the radius
 * alone, so the circle's rotation matters only through an off-centre position. The two box methods
 * also store their result as the cached box, which is why they are not const.
 */
#include "varnel/collision/shapes/vrCircle.hpp"

#include <cmath>

#include "varnel/common/vrChecks.hpp"
#include "varnel/common/vrConstants.hpp"

namespace varnel {

namespace {
// pi r^2 with pi in extended precision, rounded once.
float circleArea(float r) {
    const auto lr = static_cast<long double>(r);
    return static_cast<float>(pi * lr * lr);
}
}  // namespace

vrCircleDef::vrCircleDef(float density_, float radius_) : radius(radius_) {
    type = circleShape;
    density = density_;
}

vrCircle::vrCircle(const vrCircleDef& def)
    : vrShape(def, circleShape), localPosition_(def.localPosition), radius_(def.radius) {
    checkFinite("createShape", "circle position", localPosition_);
    checkPositive("createShape", "radius", radius_);
    area = circleArea(radius_);
}

bool vrCircle::testPoint(const vrTransform& transform, vrVec2 point) const {
    const vrVec2 d = point - mul(transform, localPosition_);
    return dot(d, d) <= radius_ * radius_;
}

// Solves |s + lambda * r| = radius for the smaller root, keeping it multiplied by rr until a hit
// is certain. Radius 1 at the origin and a segment from (-3, 0) to (1, 0) give b = 8, c = -12, rr
// = 16, sigma = 16 and a = 8, so lambda is 0.5 and the normal (-1, 0). A miss writes neither
// output, and a start inside sets only lambda.
vrSegmentCollide vrCircle::testSegment(const vrTransform& transform, float& lambda, vrVec2& normal,
                                       const vrSegment& segment, float maxLambda) const {
    const vrVec2 s = segment.p1 - mul(transform, localPosition_);
    const float b = dot(s, s) - radius_ * radius_;
    if (b < 0.0f) {
        lambda = 0.0f;
        return startsInside;
    }
    const vrVec2 r = segment.p2 - segment.p1;
    const float c = dot(s, r);
    const float rr = dot(r, r);
    const float sigma = c * c - rr * b;
    if (sigma < 0.0f || rr < floatEpsilon) return miss;
    const float a = -(c + std::sqrt(sigma));
    if (0.0f <= a && a <= maxLambda * rr) {
        lambda = a / rr;
        normal = s + lambda * r;
        normal.normalize();
        return hit;
    }
    return miss;
}

void vrCircle::computeAABB(vrAABB& box, const vrTransform& transform) {
    const vrVec2 c = mul(transform, localPosition_);
    const vrVec2 r{radius_, radius_};
    box.lowerBound = c - r;
    box.upperBound = c + r;
    storeCachedAABB(box);
}

void vrCircle::computeSweptAABB(vrAABB& box, const vrTransform& transform1,
                                const vrTransform& transform2) {
    const vrVec2 c1 = mul(transform1, localPosition_);
    const vrVec2 c2 = mul(transform2, localPosition_);
    const vrVec2 r{radius_, radius_};
    box.lowerBound = vrMin(c1, c2) - r;
    box.upperBound = vrMax(c1, c2) + r;
    storeCachedAABB(box);
}

void vrCircle::computeMass(vrMassData& massData) {
    massData.mass = density * circleArea(radius_);
    massData.center = localPosition_;
    // Inertia about the body origin: the disc's own half radius squared plus the squared offset of
    // its centre. Radius 2 at (3, 0) gives 11 times the mass.
    massData.I = massData.mass * (0.5f * radius_ * radius_ + dot(localPosition_, localPosition_));
}

void vrCircle::updateSweepRadius(vrVec2 center) {
    // The farthest reach of the core from center, which timeOfImpact multiplies by the rotation to
    // bound the surface speed. It has to be renewed when center changes.
    sweepRadius_ = (localPosition_ - center).length() + radius_ - toiSlop;
}

vrVec2 vrCircle::worldCenter() const { return mul(bodyTransform(), localPosition_); }

// Uses the full radius, not the core's.
vrVec2 vrCircle::support(const vrTransform& transform, vrVec2 direction) const {
    direction.normalize();
    return mul(transform, localPosition_) + radius_ * direction;
}

}  // namespace varnel
