/*
 * Gives tests a tolerant vector comparison for gtest, ready-made transforms and a way to read the
 * message of a thrown error.
 */
#pragma once
// Small helpers shared by the physics tests.
#include <gtest/gtest.h>

#include <string>

#include "varnel/common/vrMath.hpp"

namespace varnel::test {

inline ::testing::AssertionResult vecNear(const char* actualExpr, const char* expectedExpr,
                                          const char*, vrVec2 actual, vrVec2 expected,
                                          float tolerance) {
    const float dx = actual.x - expected.x;
    const float dy = actual.y - expected.y;
    // Each axis is tested by itself and the limit is inclusive: a difference of (0.25, 0.25)
    // passes at a tolerance of 0.25. A NaN fails, since its comparisons are false.
    if (dx <= tolerance && dx >= -tolerance && dy <= tolerance && dy >= -tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actualExpr << " is (" << actual.x << ", " << actual.y << "), " << expectedExpr
           << " is (" << expected.x << ", " << expected.y << ")";
}

inline vrTransform identity() {
    vrTransform T;
    T.setIdentity();
    return T;
}

inline vrTransform placed(float x, float y, float angle) {
    vrTransform T;
    T.set(vrVec2(x, y), angle);
    return T;
}

// The message of the error that f raises, or "" when it raises none.
template <class Error, class F>
std::string messageOf(F&& f) {
    // An exception of an unrelated type passes through to the caller.
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    return "";
}

}  // namespace varnel::test

// The leading :: lets the macro be used from any namespace.
#define EXPECT_VEC_NEAR(actual, expected, tolerance) \
    EXPECT_PRED_FORMAT3(::varnel::test::vecNear, actual, expected, tolerance)
