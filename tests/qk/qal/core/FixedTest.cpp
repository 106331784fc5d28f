/*
 * Checks a fixed-point number with 16 fraction bits, in which 65536 stands for 1. The first test
 * pins the rounding of floats by comparing raw integers, the second covers the way back and simple
 * sums, and the last checks the identity of a coordinate frame whose origin is made of such
 * numbers.
 */
#include "qk/qal/core/Fixed.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "qk/qal/core/CoordSys.hpp"

namespace {

using qk::Fixed;

TEST(Fixed, FromFloatRoundsHalvesToEven) {
    constexpr float u = 1.0f / 65536;  // one step of the fixed-point grid
    const struct {
        float in;
        std::int32_t raw;
    } cases[] = {
        {0.0f, 0},
        {1.0f, 65536},
        {-1.0f, -65536},
        {0.75f, 49152},
        {0.5f * u, 0},
        {1.5f * u, 2},
        {2.5f * u, 2},
        {3.5f * u, 4},
        {-0.5f * u, 0},
        {-1.5f * u, -2},
        {-2.5f * u, -2},
        {0.49f * u, 0},
        {0.51f * u, 1},
        {-0.51f * u, -1},
        {100.25f, 6569984},
        {-32768.0f, INT32_MIN},
        // Out of range or not a number: the ends of the range and 0, never undefined.
        {1e10f, INT32_MAX},
        {-1e10f, INT32_MIN},
        {std::numeric_limits<float>::infinity(), INT32_MAX},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    // Raw integers need no tolerance: 0.75 * 65536 is exactly 49152.
    for (const auto& c : cases) EXPECT_EQ(Fixed(c.in).value, c.raw) << c.in;
}

TEST(Fixed, BackToFloatAndArithmetic) {
    EXPECT_EQ(Fixed::fromRaw(98304).toFloat(), 1.5f);
    EXPECT_EQ(Fixed::fromRaw(-1).toFloat(), -1.0f / 65536);
    // -12.125 is a whole number of steps, so nothing is lost either way.
    EXPECT_EQ(Fixed(-12.125f).toFloat(), -12.125f);
    EXPECT_EQ(Fixed(1.5f) + Fixed(0.25f), Fixed(1.75f));
    EXPECT_EQ(Fixed(1.5f) - Fixed(2.0f), Fixed(-0.5f));
    EXPECT_EQ(Fixed().value, 0);
}

TEST(CoordSys, IdentityFrame) {
    const qk::CoordSys id = qk::CoordSys::identity();
    EXPECT_EQ(id.origin.x.value, 0);
    EXPECT_EQ(id.origin.y.value, 0);
    EXPECT_EQ(id.origin.z.value, 0);
    EXPECT_EQ(id.rotation, (qk::quat{0, 0, 0, 1}));
    EXPECT_EQ(qk::CoordSys{}, id);
    qk::CoordSys moved = id;
    // A change in one origin component must be enough to break equality.
    moved.origin.y = Fixed(2.0f);
    EXPECT_FALSE(moved == id);
}

}  // namespace
