/*
 * Checks the vectors, matrices, transforms, linear solves, sweeps and boxes that the shapes rest
 * on. Matrices are given by columns; a transform rotates first and then adds its position, and
 * mulT is the way back. Bad input does not throw in these cases but shows in the result: NaN from
 * normalize, a non-finite solution for a singular matrix, false from isValid. The sweep tests
 * share the path built by makeSweep, on which the centre runs from c0 at time t0 to c at time 1.
 */
#include "varnel/common/vrMath.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace varnel {
namespace {

// NaN compares unequal even to itself, so tests that expect it use isnan or isValid.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A vector shorter than floatEpsilon keeps its value and reports length 0, so a caller can tell
// from the return value that it holds no unit vector.
TEST(vrMath, NormalizeThresholds) {
    struct Case {
        vrVec2 in;
        float length;
        vrVec2 out;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, 0.0f, {0.0f, 0.0f}},
        {{1e-8f, 0.0f}, 0.0f, {1e-8f, 0.0f}},  // below FLT_EPSILON: left alone
        {{3.0f, 4.0f}, 5.0f, {0.6f, 0.8f}},
        {{-2.0f, 0.0f}, 2.0f, {-1.0f, 0.0f}},
        {{floatEpsilon, 0.0f}, floatEpsilon, {1.0f, 0.0f}},  // exactly at the threshold
    };
    for (const Case& c : cases) {
        vrVec2 v = c.in;
        const float len = v.normalize();
        EXPECT_FLOAT_EQ(len, c.length) << c.in.x << "," << c.in.y;
        EXPECT_FLOAT_EQ(v.x, c.out.x);
        EXPECT_FLOAT_EQ(v.y, c.out.y);
    }
    // Comparisons with NaN are false, so a NaN length does not count as below the threshold; the
    // division runs and spreads NaN to y.
    vrVec2 n(nan, 1.0f);
    EXPECT_TRUE(std::isnan(n.normalize()));  // divided through, not treated as short
    EXPECT_TRUE(std::isnan(n.y));
}

TEST(vrMath, CrossProductsAndPointVelocity) {
    const vrVec2 a(1.0f, 2.0f), b(3.0f, -1.0f);
    EXPECT_FLOAT_EQ(cross(a, b), -7.0f);
    // With the scalar on the right the vector turns clockwise, (2 * 2, -2 * 1); on the left it
    // turns counter-clockwise, so swapping the arguments flips the sign.
    EXPECT_EQ(cross(a, 2.0f), vrVec2(4.0f, -2.0f));
    EXPECT_EQ(cross(2.0f, a), vrVec2(-4.0f, 2.0f));
    // v + w x r = (v.x - w r.y, v.y + w r.x)
    const vrVec2 v(1.0f, 1.0f), r(2.0f, 3.0f);
    EXPECT_EQ(v + cross(0.5f, r), vrVec2(1.0f - 1.5f, 1.0f + 1.0f));
    // The calls apply from left to right: (1 + 1, 2 + 1), then doubled.
    EXPECT_EQ(vrVec2::make(1.0f, 2.0f).add(vrVec2(1.0f, 1.0f)).mul(2.0f), vrVec2(4.0f, 6.0f));
    EXPECT_EQ(vrMin(a, b), vrVec2(1.0f, -1.0f));
    EXPECT_EQ(vrMax(a, b), vrVec2(3.0f, 2.0f));
    EXPECT_EQ(vrAbs(b), vrVec2(3.0f, 1.0f));
}

TEST(vrMath, RotationAndTransformRoundTrips) {
    const float angles[] = {0.0f, 0.5f, -1.25f, 3.0f, static_cast<float>(pi) / 2.0f};
    const vrVec2 points[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {-3.5f, 2.25f}, {100.0f, -40.0f}};
    for (float angle : angles) {
        vrTransform T;
        T.set(vrVec2(10.0f, -5.0f), angle);
        EXPECT_FLOAT_EQ(T.R.col1.x, std::cos(angle));
        EXPECT_FLOAT_EQ(T.R.col1.y, std::sin(angle));
        EXPECT_FLOAT_EQ(T.R.col2.x, -std::sin(angle));
        // A matrix does not remember full turns, so the expected angle is folded into -pi to pi.
        // The angles listed lie inside that range already.
        EXPECT_NEAR(T.R.getAngle(), std::remainder(angle, 2.0f * piF), 1e-6f);
        for (const vrVec2& p : points) {
            // Going there and back must return the point. The tolerance is wider than for the
            // matrix entries because points as far out as (100, -40) lose more to float rounding.
            const vrVec2 back = mulT(T, mul(T, p));
            EXPECT_NEAR(back.x, p.x, 1e-4f) << angle;
            EXPECT_NEAR(back.y, p.y, 1e-4f) << angle;
            const vrVec2 rot = mulT(T.R, mul(T.R, p));
            EXPECT_NEAR(rot.x, p.x, 1e-4f);
            EXPECT_NEAR(rot.y, p.y, 1e-4f);
        }
        // R^T R is the identity; R R^-1 too.
        const vrMat22 I = mulT(T.R, T.R);
        EXPECT_NEAR(I.col1.x, 1.0f, 1e-6f);
        EXPECT_NEAR(I.col2.x, 0.0f, 1e-6f);
        const vrMat22 J = mul(T.R, T.R.getInverse());
        EXPECT_NEAR(J.col2.y, 1.0f, 1e-6f);
        EXPECT_NEAR(J.col1.y, 0.0f, 1e-6f);
    }
    // A quarter turn maps x to y.
    const vrTransform q(vrVec2(1.0f, 1.0f), vrMat22(static_cast<float>(pi) / 2.0f));
    const vrVec2 p = mul(q, vrVec2(2.0f, 0.0f));
    // (2, 0) turns into (0, 2) and then (1, 1) is added; translating first would give (-1, 3).
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 3.0f, 1e-6f);
}

TEST(vrMath, Solve22) {
    struct Case {
        vrMat22 A;
        vrVec2 b;
        vrVec2 x;
    };
    const Case cases[] = {
        {{{1.0f, 0.0f}, {0.0f, 1.0f}}, {3.0f, -2.0f}, {3.0f, -2.0f}},
        {{{2.0f, 0.0f}, {0.0f, 4.0f}}, {2.0f, 2.0f}, {1.0f, 0.5f}},
        // rows (1, 2) and (3, 4): x + 2y = 5, 3x + 4y = 6 -> x = -4, y = 4.5
        {{{1.0f, 3.0f}, {2.0f, 4.0f}}, {5.0f, 6.0f}, {-4.0f, 4.5f}},
    };
    for (const Case& c : cases) {
        const vrVec2 x = c.A.solve(c.b);
        EXPECT_NEAR(x.x, c.x.x, 1e-5f);
        EXPECT_NEAR(x.y, c.x.y, 1e-5f);
        // Multiplying back checks the solution without relying on the expected x.
        const vrVec2 back = mul(c.A, x);
        EXPECT_NEAR(back.x, c.b.x, 1e-5f);
        EXPECT_NEAR(back.y, c.b.y, 1e-5f);
    }
    // The determinant is 1 * 4 - 2 * 2 = 0. Nothing is thrown, so a caller has to look at isValid.
    const vrMat22 singular({1.0f, 2.0f}, {2.0f, 4.0f});
    const vrVec2 x = singular.solve(vrVec2(1.0f, 1.0f));
    EXPECT_FALSE(x.isValid());
}

TEST(vrMath, Solve33) {
    const vrMat33 I({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_EQ(I.solve33(vrVec3(1.5f, -2.0f, 7.0f)), vrVec3(1.5f, -2.0f, 7.0f));

    // Columns of a general matrix; check A x = b.
    const vrMat33 A({2, 1, 0}, {-1, 3, 2}, {0.5f, 0, 4});
    const vrVec3 b(1.0f, 2.0f, 3.0f);
    const vrVec3 x = A.solve33(b);
    const vrVec3 back = x.x * A.col1 + x.y * A.col2 + x.z * A.col3;
    EXPECT_NEAR(back.x, b.x, 1e-5f);
    EXPECT_NEAR(back.y, b.y, 1e-5f);
    EXPECT_NEAR(back.z, b.z, 1e-5f);

    // The second column is twice the first, so the determinant is 0; one non-finite component is
    // enough for the check below.
    const vrMat33 singular({1, 2, 3}, {2, 4, 6}, {0, 1, 1});
    const vrVec3 s = singular.solve33(b);
    EXPECT_FALSE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
}

// Centre and angle start at zero, so the placement at fraction alpha is just alpha * (10, 20) with
// angle alpha. The expected values in both sweep tests rely on this.
vrSweep makeSweep(float t0) {
    vrSweep s;
    s.localCenter = vrVec2(1.0f, 0.0f);
    s.c0 = vrVec2(0.0f, 0.0f);
    s.c = vrVec2(10.0f, 20.0f);
    s.a0 = 0.0f;
    s.a = 1.0f;
    s.t0 = t0;
    return s;
}

TEST(vrMath, SweepGetTransform) {
    struct Case {
        float t0, t;
        vrVec2 centre;
        float angle;
    };
    const Case cases[] = {
        {0.0f, 0.0f, {0.0f, 0.0f}, 0.0f},
        {0.0f, 0.5f, {5.0f, 10.0f}, 0.5f},
        {0.0f, 1.0f, {10.0f, 20.0f}, 1.0f},
        {0.5f, 0.75f, {5.0f, 10.0f}, 0.5f},  // alpha = (0.75 - 0.5) / 0.5
        {1.0f, 0.0f, {10.0f, 20.0f}, 1.0f},  // t0 = 1: the end placement whatever t is
        {1.0f, 0.3f, {10.0f, 20.0f}, 1.0f},
        {nan, 0.3f, {10.0f, 20.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        vrTransform T;
        // The fraction (t - t0) / (1 - t0) has no value at t0 = 1; that start, and a NaN one, give
        // the end placement.
        makeSweep(c.t0).getTransform(T, c.t);
        EXPECT_NEAR(T.R.getAngle(), c.angle, 1e-6f) << c.t0 << " " << c.t;
        // position = centre - R localCenter
        const vrVec2 centre = mul(T, vrVec2(1.0f, 0.0f));
        // The transform places the body origin, so the centre is found by mapping localCenter
        // through it; the literal (1, 0) has to match makeSweep.
        EXPECT_NEAR(centre.x, c.centre.x, 1e-5f) << c.t0 << " " << c.t;
        EXPECT_NEAR(centre.y, c.centre.y, 1e-5f) << c.t0 << " " << c.t;
    }
}

// The start moves only forward and only from a t0 below 1. An equal or earlier t, a finished sweep
// and a NaN t0 leave it as it was.
TEST(vrMath, SweepAdvance) {
    struct Case {
        float t0, t;
        bool moves;
    };
    const Case cases[] = {
        {0.0f, 0.5f, true},  {0.25f, 0.25f, false}, {0.5f, 0.25f, false},
        {1.0f, 1.5f, false}, {nan, 0.5f, false},
    };
    for (const Case& c : cases) {
        vrSweep s = makeSweep(c.t0);
        const vrSweep before = s;
        s.advance(c.t);
        if (c.moves) {
            // From t0 = 0 to t = 0.5 alpha is 0.5, so c0 becomes (5, 10) and a0 becomes 0.5, while
            // the end c stays put.
            const float alpha = (c.t - c.t0) / (1.0f - c.t0);
            EXPECT_FLOAT_EQ(s.t0, c.t);
            EXPECT_FLOAT_EQ(s.c0.x, alpha * before.c.x);
            EXPECT_FLOAT_EQ(s.c0.y, alpha * before.c.y);
            EXPECT_FLOAT_EQ(s.a0, alpha * before.a);
            EXPECT_EQ(s.c, before.c);
        } else {
            EXPECT_EQ(s.c0, before.c0) << c.t0 << " " << c.t;
            EXPECT_EQ(s.a0, before.a0);
            // An unchanged NaN fails the plain comparison, hence the second half.
            EXPECT_TRUE(s.t0 == before.t0 || (std::isnan(s.t0) && std::isnan(before.t0)));
        }
    }
    // After advancing, the placement at the new t0 is unchanged.
    vrSweep s = makeSweep(0.0f);
    vrTransform T1, T2;
    s.getTransform(T1, 0.4f);
    s.advance(0.4f);
    // Before the advance alpha = 0.4 puts the centre at (4, 8); afterwards c0 is (4, 8) and t0 is
    // 0.4, so alpha is 0 and the placement is the same.
    s.getTransform(T2, 0.4f);
    EXPECT_NEAR(T1.position.x, T2.position.x, 1e-5f);
    EXPECT_NEAR(T1.position.y, T2.position.y, 1e-5f);
}

TEST(vrMath, BoxValidity) {
    struct Case {
        vrAABB box;
        bool valid;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 1}}, true},    {{{1, 1}, {1, 1}}, true},  // a point is a valid box
        {{{2, 0}, {1, 1}}, false},   {{{0, 2}, {1, 1}}, false},    {{{nan, 0}, {1, 1}}, false},
        {{{0, 0}, {1, nan}}, false}, {{{-inf, 0}, {1, 1}}, false}, {{{0, 0}, {inf, 1}}, false},
    };
    // A valid box has lower not above upper on both axes and four finite numbers; the infinite
    // boxes are in order and still refused.
    for (const Case& c : cases) EXPECT_EQ(c.box.isValid(), c.valid);
}

TEST(vrMath, SharedConstants) {
    // The values are spelled out, so changing a constant fails here. maxAngularCorrection is four
    // times angularSlop.
    EXPECT_FLOAT_EQ(angularSlop, 0.034906585f);
    EXPECT_FLOAT_EQ(maxAngularCorrection, 0.13962634f);
    EXPECT_FLOAT_EQ(toiMaxFraction, 0.99998808f);
    EXPECT_FLOAT_EQ(contactPositionTolerance, 0.0075f);
    EXPECT_EQ(floatEpsilon, std::numeric_limits<float>::epsilon());
    EXPECT_EQ(floatMax, std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace varnel
