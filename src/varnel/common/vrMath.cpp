/*
 * Holds the out-of-line arithmetic of the vector, matrix, sweep and box types. Sweeps interpolate
 * the centre of mass and the angle between the start and end of a step; the body origin is then
 * worked out from those.
 */
#include "varnel/common/vrMath.hpp"

namespace varnel {

float vrVec2::normalize() {
    const float len = length();
    if (len < floatEpsilon) return 0.0f;
    const float inv = 1.0f / len;
    x *= inv;
    y *= inv;
    return len;
}

void vrMat22::setAngle(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    col1 = vrVec2(c, s);
    col2 = vrVec2(-s, c);
}

vrMat22 vrMat22::getInverse() const {
    const float a = col1.x, b = col2.x, c = col1.y, d = col2.y;
    const float det = 1.0f / (a * d - b * c);
    return vrMat22(vrVec2(det * d, -det * c), vrVec2(-det * b, det * a));
}

vrVec2 vrMat22::solve(const vrVec2& b) const {
    const float a11 = col1.x, a12 = col2.x, a21 = col1.y, a22 = col2.y;
    const float k = 1.0f / (a11 * a22 - a12 * a21);
    return vrVec2(k * (a22 * b.x - a12 * b.y), k * (a11 * b.y - a21 * b.x));
}

vrVec3 vrMat33::solve33(const vrVec3& b) const {
    // Each unknown is the determinant with b put in place of that unknown's column, scaled by k.
    const float k = 1.0f / dot(col1, cross(col2, col3));
    return vrVec3(k * dot(b, cross(col2, col3)), k * dot(col1, cross(b, col3)),
                  k * dot(col1, cross(col2, b)));
}

void vrSweep::getTransform(vrTransform& T, float t) const {
    vrVec2 centre = c;
    float angle = a;
    // Written as a positive test so that a NaN t0 takes the end placement.
    if (1.0f - t0 > floatEpsilon) {
        // alpha is the share of the remaining motion: t0 = 0.5 and t = 0.75 give 0.5.
        const float alpha = (t - t0) / (1.0f - t0);
        centre = (1.0f - alpha) * c0 + alpha * c;
        angle = (1.0f - alpha) * a0 + alpha * a;
    }
    T.R.setAngle(angle);
    // R must be set first: the origin lies off the centre by the rotated localCenter.
    T.position = centre - mul(T.R, localCenter);
}

void vrSweep::advance(float t) {
    if (t0 < t && 1.0f - t0 > floatEpsilon) {
        const float alpha = (t - t0) / (1.0f - t0);
        // c and a stay put, so the rest of the motion follows the same path.
        c0 = (1.0f - alpha) * c0 + alpha * c;
        a0 = (1.0f - alpha) * a0 + alpha * a;
        t0 = t;
    }
}

bool vrAABB::isValid() const {
    const vrVec2 d = upperBound - lowerBound;
    // The comparisons are false for NaN, so a NaN extent is invalid too.
    return d.x >= 0.0f && d.y >= 0.0f && lowerBound.isValid() && upperBound.isValid();
}

}  // namespace varnel
