/*
 * Pins the behaviour of the vector, matrix and quaternion types: their text forms, arithmetic,
 * normalising, inversion and multiplication. Float vectors start as NaN, which marks them as
 * unset, and integer vectors start at zero. Most expected values are small enough to be exact and
 * are compared with ==; the matrix helpers below take rows as written on paper and hide that
 * storage goes by columns.
 */
#include "qk/qal/core/LinearAlgebra.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "qk/core/Format.hpp"

namespace qk {
// GoogleTest finds these overloads through the argument's namespace, so they must stand in qk;
// failed comparisons then print readable text.
template <class T, int N>
void PrintTo(const Vector<T, N>& v, std::ostream* os) {
    *os << v.toString();
}
void PrintTo(const quat& q, std::ostream* os) { *os << q.toString(); }
}  // namespace qk

namespace {

using qk::mat4;
using qk::quat;
using qk::vec2;
using qk::vec2i;
using qk::vec3;
using qk::vec4;

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// Floats get two decimals, very large ones an exponent, and the sign of a NaN is dropped. The
// smallest int is included because negating it would overflow.
TEST(LinearAlgebra, TextForms) {
    const struct {
        std::string got;
        const char* want;
    } cases[] = {
        {vec2(1, 2.5f).toString(), "[1.00, 2.50]"},
        {vec2i(-3, 4).toString(), "[-3, 4]"},
        {vec3(0.5f, -1, 20).toString(), "[0.50, -1.00, 20.00]"},
        {vec2().toString(), "[nan, nan]"},
        {vec4(2e10f, -inf, -nan, 0).toString(), "[2.00e+10, -inf, -nan, 0.00]"},
        {vec2i().toString(), "[0, 0]"},
        {vec2i(std::numeric_limits<int>::min(), 0).toString(), "[-2147483648, 0]"},
        // Through the message formatter, which uses the same text.
        {qk::format("at {} size {}", vec2(1, 2.5f), vec2i(-3, 4)), "at [1.00, 2.50] size [-3, 4]"},
        {qk::format("[{0,8}]", vec2i(1, 2)), "[  [1, 2]]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(LinearAlgebra, VectorArithmetic) {
    vec2 a(1, 2);
    EXPECT_EQ(a + vec2(0.5f, -4), vec2(1.5f, -2));
    EXPECT_EQ(a - vec2(0.5f, -4), vec2(0.5f, 6));
    EXPECT_EQ(a * 2.0f, vec2(2, 4));
    EXPECT_EQ(2.0f * a, vec2(2, 4));
    EXPECT_EQ(a * 3, vec2(3, 6));
    EXPECT_EQ(a / 2, vec2(0.5f, 1));
    // An unsigned scalar converts as unsigned, not as a negative int.
    EXPECT_EQ(vec2(1, 1) * 4000000000u, vec2(4e9f, 4e9f));
    EXPECT_EQ(vec2(1, 1) * std::size_t{3}, vec2(3, 3));
    // Traced: (1, 2) becomes (2, 3), then (2, 1), then (8, 4), and at last (4, 2).
    a += vec2(1, 1);
    a -= vec2(0, 2);
    a *= 4u;
    a /= 2.0f;
    EXPECT_EQ(a, vec2(4, 2));
    EXPECT_EQ(vec3(1, 2, 3) - vec3(3, 2, 1), vec3(-2, 0, 2));
    EXPECT_EQ(vec4(1, 2, 3, 4) * 0.5f + vec4(1, 1, 1, 1), vec4(1.5f, 2, 2.5f, 3));

    vec2i p(7, -3);
    EXPECT_EQ(p + vec2i(1, 1), vec2i(8, -2));
    EXPECT_EQ(p - vec2i(10, 0), vec2i(-3, -3));
    EXPECT_EQ(p * 2, vec2i(14, -6));
    EXPECT_EQ(p / 2, vec2i(3, -1));  // integer division truncates
    EXPECT_EQ(p * 2u, vec2i(14, -6));
    // 32-bit integer arithmetic wraps rather than overflowing.
    EXPECT_EQ(vec2i(std::numeric_limits<int>::max(), 0) + vec2i(1, 0),
              vec2i(std::numeric_limits<int>::min(), 0));
}

TEST(LinearAlgebra, LengthAndNormalize) {
    EXPECT_EQ(vec2(3, 4).length(), 5.0f);
    EXPECT_EQ(vec3(2, 3, 6).length(), 7.0f);
    EXPECT_EQ(vec2(0, 0).length(), 0.0f);
    // A default vector is NaN, and its length carries that on.
    EXPECT_TRUE(std::isnan(vec2().length()));

    vec2 v(3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    vec3 w(0, 0, -2);
    w.normalize();
    EXPECT_EQ(w, vec3(0, 0, -1));
    // A zero or NaN length leaves the vector as it is.
    vec2 zero(0, 0);
    zero.normalize();
    EXPECT_EQ(zero, vec2(0, 0));
    vec2 unset;
    unset.normalize();
    EXPECT_FALSE(unset.isValid());
    EXPECT_EQ(vec3(1, 0, 0).cross(vec3(0, 1, 0)), vec3(0, 0, 1));
    EXPECT_EQ(vec3(1, 2, 3).dot(vec3(4, 5, 6)), 32.0f);
}

TEST(LinearAlgebra, NaNMeansUnset) {
    const vec2 a, b;
    EXPECT_FALSE(a.isValid());
    EXPECT_FALSE(a == b);  // unset vectors never compare equal
    EXPECT_FALSE(a == a);
    EXPECT_TRUE(vec2(0, 0).isValid());
    EXPECT_FALSE(vec2(1, nan).isValid());
    EXPECT_FALSE(vec2(1, nan) == vec2(1, nan));
    EXPECT_TRUE(vec2(1, 2) == vec2(1, 2));
    EXPECT_FALSE(vec2(1, 2) == vec2(1, 2.0001f));
    // Zero and minus zero have different bits but must compare equal, so equality cannot be a
    // comparison of memory.
    EXPECT_TRUE(vec2(0.0f, 1) == vec2(-0.0f, 1));
    const vec4 c;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isnan(c[i]));
    EXPECT_FALSE(vec3().isValid());
    // Arithmetic keeps an unset component unset.
    EXPECT_FALSE((vec2(1, nan) + vec2(1, 1)).isValid());
    // Integer vectors start at zero and are always valid.
    EXPECT_TRUE(vec2i() == vec2i(0, 0));
    EXPECT_TRUE(vec2i().isValid());
}

// Compares element by element; a tolerance of 0 demands exact values.
void expectMat(const mat4& got, const float (&rows)[4][4], float tol) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.at(r, c), rows[r][c], tol) << "row " << r << " column " << c;
}

// Goes through at(row, column), so the result does not depend on the storage order. Every element
// is overwritten.
mat4 fromRows(const float (&rows)[4][4]) {
    mat4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.at(r, c) = rows[r][c];
    return m;
}

TEST(LinearAlgebra, MatrixTimesVector) {
    EXPECT_EQ(mat4() * vec4(1, 2, 3, 4), vec4(1, 2, 3, 4));
    const mat4 t = mat4::translation(10, 20, 30);
    EXPECT_EQ(t.m[12], 10.0f);  // columns are stored one after another
    EXPECT_EQ(t * vec4(1, 2, 3, 1), vec4(11, 22, 33, 1));
    EXPECT_EQ(t * vec4(1, 2, 3, 0), vec4(1, 2, 3, 0));  // directions do not move
    const mat4 m = fromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {2, 6, 4, 8}, {3, 1, 1, 2}});
    // The second stored element is row 1 of column 0, which is 5; storage by rows would give 2.
    EXPECT_EQ(m.m[1], 5.0f);
    // First row: 1 * 1 + 2 * 0 + 3 * -1 + 4 * 2 = 6.
    EXPECT_EQ(m * vec4(1, 0, -1, 2), vec4(6, 14, 14, 6));
    EXPECT_EQ(mat4::translation(1, 2, 3) * mat4::translation(4, 5, 6), mat4::translation(5, 7, 9));
}

TEST(LinearAlgebra, MatrixInverse) {
    const mat4 m = fromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {2, 6, 4, 8}, {3, 1, 1, 2}});
    EXPECT_EQ(m.determinant(), 72.0L);
    const float want[4][4] = {
        {-1.0f / 6, 1.0f / 18, -1.0f / 18, 1.0f / 3},
        {-5.0f / 6, 5.0f / 18, 2.0f / 9, -1.0f / 3},
        {1.0f / 6, 5.0f / 18, -5.0f / 18, -1.0f / 3},
        {7.0f / 12, -13.0f / 36, 1.0f / 9, 1.0f / 3},
    };
    expectMat(m.inverse(), want, 1e-6f);
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Checked from both sides, since matrix products depend on order. The tolerance is wider
    // because the product adds up the rounding of the inverse.
    expectMat(m * m.inverse(), identity, 1e-5f);
    expectMat(m.inverse() * m, identity, 1e-5f);

    EXPECT_EQ(mat4().inverse(), mat4());
    // The determinant is 8 and all values involved are exact in binary, so no tolerance is needed.
    const mat4 exact = fromRows({{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 4}});
    const float exactInv[4][4] = {{1, -2, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 0, 0.25f}};
    expectMat(exact.inverse(), exactInv, 0);
    // No test for a singular matrix: its inverse is not a number.
    const mat4 z = mat4::zero().inverse();
    for (float e : z.m) EXPECT_TRUE(std::isnan(e));
    // A default matrix is the identity, so scaling by 3 puts 3 on the diagonal and leaves the
    // zeros beside it alone.
    mat4 s;
    s.scale(3);
    EXPECT_EQ(s.at(2, 2), 3.0f);
    EXPECT_EQ(s.at(0, 1), 0.0f);
}

TEST(LinearAlgebra, HamiltonProduct) {
    // The real part comes last, so {0, 0, 0, 1} is the neutral element.
    const quat one{0, 0, 0, 1}, i{1, 0, 0, 0}, j{0, 1, 0, 0}, k{0, 0, 1, 0};
    const quat q{0.5f, -1.5f, 2, 3};
    EXPECT_EQ(one * q, q);
    EXPECT_EQ(q * one, q);
    EXPECT_EQ(quat(), one);
    EXPECT_EQ(i * j, k);
    // Swapping the factors flips the sign, which catches a product computed in the wrong order.
    EXPECT_EQ(j * i, (quat{0, 0, -1, 0}));
    EXPECT_EQ(j * k, i);
    EXPECT_EQ(k * i, j);
    EXPECT_EQ(i * i, (quat{0, 0, 0, -1}));
    // q times its conjugate is its squared norm: 0.25 + 2.25 + 4 + 9.
    EXPECT_EQ(q * q.conjugate(), (quat{0, 0, 0, 15.5f}));
    const quat a{1, 2, 3, 4}, b{5, 6, 7, 8};
    // The x part is 4 * 5 + 1 * 8 + 2 * 7 - 3 * 6 = 24, and the real part is 4 * 8 - 1 * 5 - 2 * 6
    // - 3 * 7 = -6.
    EXPECT_EQ(a * b, (quat{24, 48, 48, -6}));
}

}  // namespace
