/*
 * Implements matrix and quaternion arithmetic that forms its products in double or long double and
 * narrows to float on storing. Matrix elements are mostly read through el, which widens them, so
 * the minors, the determinant and the matrix product work at one precision. The inverse combines
 * those minors with the determinant.
 */
#include "qk/qal/core/LinearAlgebra.hpp"

#include <cmath>

#include "qk/core/Format.hpp"

namespace qk {

namespace detail {

void appendComponent(std::string& out, float v) { appendFloat(out, static_cast<double>(v), 2); }

void appendComponent(std::string& out, std::int32_t v) { out += std::to_string(v); }

float squareRoot(float v) { return v == 0 ? v : std::sqrt(v); }

}  // namespace detail

namespace {

using Wide = long double;

Wide el(const mat4& a, int r, int c) { return static_cast<Wide>(a.at(r, c)); }

// The determinant of the 3x3 matrix left when row `row` and column `col` are struck out.
Wide minor3(const mat4& a, int row, int col) {
    // rs and cs list the surviving indices in order: striking row 1 gives rs = {0, 2, 3}.
    int rs[3], cs[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != row) rs[k++] = i;
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != col) cs[k++] = i;
    const auto e = [&](int r, int c) { return el(a, rs[r], cs[c]); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
           e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

}  // namespace

mat4 mat4::zero() {
    // A new mat4 is the identity, so the diagonal has to be cleared too.
    mat4 z;
    for (float& e : z.m) e = 0;
    return z;
}

mat4 mat4::translation(float tx, float ty, float tz) {
    mat4 t;
    // Elements 12 to 14 are rows 0 to 2 of column 3, which w multiplies: a vec4 with w = 1 is
    // moved, one with w = 0 is not.
    t.m[12] = tx;
    t.m[13] = ty;
    t.m[14] = tz;
    return t;
}

long double mat4::determinant() const {
    const auto A = [&](int i, int j) {
        return el(*this, 0, i) * el(*this, 1, j) - el(*this, 0, j) * el(*this, 1, i);
    };
    const auto B = [&](int i, int j) {
        return el(*this, 2, i) * el(*this, 3, j) - el(*this, 2, j) * el(*this, 3, i);
    };
    // A takes the 2x2 minor of rows 0 and 1, B that of rows 2 and 3 over the other two columns; a
    // term is negative when i + j of A is even.
    return A(2, 3) * B(0, 1) + A(1, 2) * B(0, 3) + A(0, 3) * B(1, 2) + A(0, 1) * B(2, 3) -
           A(0, 2) * B(1, 3) - A(1, 3) * B(0, 2);
}

mat4 mat4::inverse() const {
    mat4 adj;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Row and column are swapped here, which transposes the cofactors into the adjugate.
            const Wide cof = minor3(*this, c, r);
            adj.at(r, c) = static_cast<float>((r + c) % 2 ? -cof : cof);
        }
    adj.scale(static_cast<float>(1.0L / determinant()));
    return adj;
}

void mat4::scale(float s) {
    for (float& e : m) e *= s;
}

vec4 operator*(const mat4& a, const vec4& v) {
    // The components must start at 0, since a default vector holds NaN. The running sum is
    // narrowed to float after each term.
    vec4 out(0, 0, 0, 0);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[r] =
                static_cast<float>(static_cast<double>(out[r]) +
                                   static_cast<double>(a.m[c * 4 + r]) * static_cast<double>(v[c]));
    return out;
}

mat4 operator*(const mat4& a, const mat4& b) {
    mat4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            Wide sum = 0;
            for (int k = 0; k < 4; ++k) sum += el(a, r, k) * el(b, k, c);
            out.at(r, c) = static_cast<float>(sum);
        }
    return out;
}

bool operator==(const mat4& a, const mat4& b) {
    for (int i = 0; i < 16; ++i)
        if (!(a.m[i] == b.m[i])) return false;
    return true;
}

quat operator*(const quat& a, const quat& b) {
    const auto wide = [](float f) { return static_cast<Wide>(f); };
    const Wide ax = wide(a.x), ay = wide(a.y), az = wide(a.z), aw = wide(a.w);
    const Wide bx = wide(b.x), by = wide(b.y), bz = wide(b.z), bw = wide(b.w);
    quat q;
    q.x = static_cast<float>(ay * bz + aw * bx + ax * bw - az * by);
    q.y = static_cast<float>(az * bx + aw * by + ay * bw - ax * bz);
    q.z = static_cast<float>(ax * by + aw * bz + az * bw - ay * bx);
    q.w = static_cast<float>(aw * bw - ax * bx - ay * by - az * bz);
    return q;
}

std::string quat::toString() const { return vec4(x, y, z, w).toString(); }

}  // namespace qk
