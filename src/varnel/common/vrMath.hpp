#pragma once
// The engine's own 2D value types: plain records copied by value, all in 32-bit floats,
// angles in radians growing counter-clockwise.
#include <cmath>
#include <cstdint>

#include "varnel/common/vrConstants.hpp"

namespace varnel {

// 1/k, or 0 for a k of 0 or so small (a subnormal) that its inverse is not finite: an effective
// mass of nothing gives no impulse rather than infinities.
inline float invOrZero(float k) {
    const float inverse = k != 0.0f ? 1.0f / k : 0.0f;
    return std::isfinite(inverse) ? inverse : 0.0f;
}

struct vrVec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr vrVec2() = default;
    constexpr vrVec2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr vrVec2 make(float x_, float y_) { return vrVec2(x_, y_); }

    constexpr vrVec2 add(const vrVec2& v) const { return vrVec2(x + v.x, y + v.y); }
    constexpr vrVec2 mul(float s) const { return vrVec2(x * s, y * s); }

    // Scales to unit length and returns the old length; below FLT_EPSILON the vector stays
    // as it was and the result is 0. A NaN length fails that test and is divided through.
    float normalize();

    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float lengthSquared() const { return x * x + y * y; }
    constexpr void set(float x_, float y_) {
        x = x_;
        y = y_;
    }
    constexpr void setZero() {
        x = 0.0f;
        y = 0.0f;
    }
    bool isValid() const { return std::isfinite(x) && std::isfinite(y); }

    constexpr vrVec2 operator-() const { return vrVec2(-x, -y); }
    constexpr vrVec2& operator+=(const vrVec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr vrVec2& operator-=(const vrVec2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    constexpr vrVec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const vrVec2&) const = default;
};

constexpr vrVec2 operator+(const vrVec2& a, const vrVec2& b) {
    return vrVec2(a.x + b.x, a.y + b.y);
}
constexpr vrVec2 operator-(const vrVec2& a, const vrVec2& b) {
    return vrVec2(a.x - b.x, a.y - b.y);
}
constexpr vrVec2 operator*(float s, const vrVec2& v) { return vrVec2(s * v.x, s * v.y); }
constexpr vrVec2 operator*(const vrVec2& v, float s) { return vrVec2(v.x * s, v.y * s); }

constexpr float dot(const vrVec2& a, const vrVec2& b) { return a.x * b.x + a.y * b.y; }
constexpr float cross(const vrVec2& a, const vrVec2& b) { return a.x * b.y - a.y * b.x; }
constexpr vrVec2 cross(const vrVec2& v, float s) { return vrVec2(s * v.y, -s * v.x); }
constexpr vrVec2 cross(float s, const vrVec2& v) { return vrVec2(-s * v.y, s * v.x); }

inline float distance(const vrVec2& a, const vrVec2& b) { return (b - a).length(); }
constexpr float distanceSquared(const vrVec2& a, const vrVec2& b) {
    return (b - a).lengthSquared();
}

inline vrVec2 vrAbs(const vrVec2& v) { return vrVec2(std::fabs(v.x), std::fabs(v.y)); }
// Component-wise min and max in the form a < b ? a : b, so a NaN in b is passed over.
constexpr vrVec2 vrMin(const vrVec2& a, const vrVec2& b) {
    return vrVec2(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y);
}
constexpr vrVec2 vrMax(const vrVec2& a, const vrVec2& b) {
    return vrVec2(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y);
}
constexpr float vrClamp(float v, float low, float high) {
    return v < low ? low : (v > high ? high : v);
}
constexpr vrVec2 vrClamp(const vrVec2& v, const vrVec2& low, const vrVec2& high) {
    return vrMax(low, vrMin(v, high));
}

struct vrVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr vrVec3() = default;
    constexpr vrVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr void set(float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    constexpr void setZero() {
        x = 0.0f;
        y = 0.0f;
        z = 0.0f;
    }

    constexpr vrVec3 operator-() const { return vrVec3(-x, -y, -z); }
    constexpr vrVec3& operator+=(const vrVec3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr vrVec3& operator-=(const vrVec3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    constexpr vrVec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const vrVec3&) const = default;
};

constexpr vrVec3 operator+(const vrVec3& a, const vrVec3& b) {
    return vrVec3(a.x + b.x, a.y + b.y, a.z + b.z);
}
constexpr vrVec3 operator-(const vrVec3& a, const vrVec3& b) {
    return vrVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}
constexpr vrVec3 operator*(float s, const vrVec3& v) { return vrVec3(s * v.x, s * v.y, s * v.z); }
constexpr float dot(const vrVec3& a, const vrVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr vrVec3 cross(const vrVec3& a, const vrVec3& b) {
    return vrVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A column matrix; as a rotation of angle a, col1 = (cos a, sin a), col2 = (-sin a, cos a).
struct vrMat22 {
    vrVec2 col1;
    vrVec2 col2;

    constexpr vrMat22() = default;
    constexpr vrMat22(const vrVec2& c1, const vrVec2& c2) : col1(c1), col2(c2) {}
    explicit vrMat22(float angle) { setAngle(angle); }

    void setAngle(float angle);
    constexpr void set(const vrVec2& c1, const vrVec2& c2) {
        col1 = c1;
        col2 = c2;
    }
    constexpr void setIdentity() {
        col1 = vrVec2(1.0f, 0.0f);
        col2 = vrVec2(0.0f, 1.0f);
    }
    constexpr void setZero() {
        col1.setZero();
        col2.setZero();
    }
    float getAngle() const { return std::atan2(col1.y, col1.x); }
    vrMat22 getInverse() const;

    // Solves this * x = b by the inverse determinant. The determinant is not tested: a
    // singular matrix gives infinities or NaN.
    vrVec2 solve(const vrVec2& b) const;

    constexpr bool operator==(const vrMat22&) const = default;
};

constexpr vrMat22 operator+(const vrMat22& a, const vrMat22& b) {
    return vrMat22(a.col1 + b.col1, a.col2 + b.col2);
}
// R v
constexpr vrVec2 mul(const vrMat22& A, const vrVec2& v) {
    return vrVec2(A.col1.x * v.x + A.col2.x * v.y, A.col1.y * v.x + A.col2.y * v.y);
}
// R^T v
constexpr vrVec2 mulT(const vrMat22& A, const vrVec2& v) {
    return vrVec2(dot(v, A.col1), dot(v, A.col2));
}
// A B
constexpr vrMat22 mul(const vrMat22& A, const vrMat22& B) {
    return vrMat22(mul(A, B.col1), mul(A, B.col2));
}
// A^T B
constexpr vrMat22 mulT(const vrMat22& A, const vrMat22& B) {
    return vrMat22(vrVec2(dot(A.col1, B.col1), dot(A.col2, B.col1)),
                   vrVec2(dot(A.col1, B.col2), dot(A.col2, B.col2)));
}
inline vrMat22 vrAbs(const vrMat22& A) { return vrMat22(vrAbs(A.col1), vrAbs(A.col2)); }

struct vrMat33 {
    vrVec3 col1;
    vrVec3 col2;
    vrVec3 col3;

    constexpr vrMat33() = default;
    constexpr vrMat33(const vrVec3& c1, const vrVec3& c2, const vrVec3& c3)
        : col1(c1), col2(c2), col3(c3) {}

    constexpr void setZero() {
        col1.setZero();
        col2.setZero();
        col3.setZero();
    }

    // Cramer's rule, without a zero test of the determinant.
    vrVec3 solve33(const vrVec3& b) const;
};

// A placement: body or shape coordinates to world coordinates.
struct vrTransform {
    vrVec2 position;
    vrMat22 R;

    constexpr vrTransform() = default;
    constexpr vrTransform(const vrVec2& p, const vrMat22& r) : position(p), R(r) {}

    void set(const vrVec2& p, float angle) {
        position = p;
        R.setAngle(angle);
    }
    constexpr void setIdentity() {
        position.setZero();
        R.setIdentity();
    }
};

// A body point to the world.
constexpr vrVec2 mul(const vrTransform& T, const vrVec2& v) { return T.position + mul(T.R, v); }
// A world point to body coordinates.
constexpr vrVec2 mulT(const vrTransform& T, const vrVec2& v) { return mulT(T.R, v - T.position); }

// The motion of a body over one step: (c0, a0) at fraction t0, (c, a) at the end.
struct vrSweep {
    vrVec2 localCenter;  // centre of mass in body coordinates
    vrVec2 c0;
    vrVec2 c;
    float a0 = 0.0f;
    float a = 0.0f;
    float t0 = 0.0f;

    // The placement at fraction t of the step; the end placement when t0 is (about) 1.
    void getTransform(vrTransform& T, float t) const;
    // Moves the start of the sweep forward to t; nothing changes unless t0 < t and t0 is
    // clearly below 1.
    void advance(float t);
};

struct vrAABB {
    vrVec2 lowerBound;
    vrVec2 upperBound;

    constexpr vrAABB() = default;
    constexpr vrAABB(const vrVec2& lower, const vrVec2& upper)
        : lowerBound(lower), upperBound(upper) {}

    // Non-negative extent on both axes and all four coordinates finite.
    bool isValid() const;
};

// A triangle; only the corners carry meaning, the last two fields stay zero.
struct vrTri2 {
    vrVec2 a;
    vrVec2 b;
    vrVec2 c;
    vrVec2 center;
    float area = 0.0f;
};

}  // namespace varnel
