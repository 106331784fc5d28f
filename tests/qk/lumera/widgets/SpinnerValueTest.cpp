/*
 * Checks the arithmetic and text conversion behind the spinners without building a widget. One
 * half covers the text: a value is formatted for display, and typed text is parsed back or
 * refused. The other half follows a step: the time held gives an amount, the amount becomes a
 * signed delta, the delta gives a candidate that is refused outside the limits, and listeners get
 * the change wrapped into the value's type. Empty optionals stand for refusals throughout.
 */
#include "qk/lumera/widgets/SpinnerValue.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace qk::lumera {
namespace {

constexpr float fnan = std::numeric_limits<float>::quiet_NaN();
constexpr double dinf = std::numeric_limits<double>::infinity();

TEST(SpinnerValueText, FloatingValuesShowTwoDecimalsRoundedHalfUpOnTheExactValue) {
    struct Case {
        double value;
        const char* text;
    };
    // Fixed notation gives way to an exponent from 1e10 upwards and from 1e-10 downwards, while
    // zero stays fixed. Ties round away from zero, so -0.125 gives -0.13, and the sign survives on
    // zero and NaN.
    const Case cases[] = {
        {0.5, "0.50"},
        {0.125, "0.13"},  // a tie: printf's "%.2f" gives 0.12
        {-0.125, "-0.13"},
        {0.0, "0.00"},
        {-0.0, "-0.00"},
        {1.005, "1.00"},  // the double lies below 1.005
        {0.999, "1.00"},
        {9999999999.999, "10000000000.00"},  // just below 1e10: fixed, carried
        {123.456, "123.46"},
        {-3.14159, "-3.14"},
        {1e-5, "0.00"},
        {1.5e12, "1.50e+12"},
        {1e10, "1.00e+10"},
        {1e-10, "1.00e-10"},
        {1e-11, "1.00e-11"},
        {-2.345e-11, "-2.35e-11"},  // the double lies above the tie
        {9.9999e12, "1.00e+13"},    // carried into the next power
        {1.7976931348623157e308, "1.80e+308"},
        {5e-324, "4.94e-324"},
        {std::nan(""), "nan"},
        {-std::nan(""), "-nan"},
        {dinf, "inf"},
        {-dinf, "-inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatSpinnerValue(c.value), c.text);
    }
    // A float is written from its own exact value, not from a decimal it was typed as.
    EXPECT_EQ(formatSpinnerValue(1.005f), "1.00");
    EXPECT_EQ(formatSpinnerValue(0.125f), "0.13");
    EXPECT_EQ(formatSpinnerValue(0.333f), "0.33");
    EXPECT_EQ(formatSpinnerValue(std::numeric_limits<float>::max()), "3.40e+38");
    EXPECT_EQ(formatSpinnerValue(1e-10f), "1.00e-10");  // the float nearest 1e-10 counts
    EXPECT_EQ(formatSpinnerValue(-fnan), "-nan");
}

// A ubyte has to come out as a number, although streaming an unsigned char would write a
// character. INT_MIN is here because its magnitude does not fit an int.
TEST(SpinnerValueText, IntegersShowTheirDecimalDigits) {
    EXPECT_EQ(formatSpinnerValue(ubyte{0}), "0");
    EXPECT_EQ(formatSpinnerValue(ubyte{255}), "255");
    EXPECT_EQ(formatSpinnerValue(std::int32_t{-7}), "-7");
    EXPECT_EQ(formatSpinnerValue(std::int32_t{INT_MIN}), "-2147483648");
    EXPECT_EQ(formatSpinnerValue(std::int32_t{INT_MAX}), "2147483647");
}

// What each type reads from a text; -1 in a column stands for "refused" (no type here reads
// -1 from these texts).
TEST(SpinnerValueText, TheParserReadsWholeNumbersOfTheTypeOnly) {
    struct Case {
        const char* text;
        double asUbyte, asInt, asFloat, asDouble;
    };
    // Leading blanks and a plus sign are accepted, trailing blanks are not. A number outside the
    // type is refused, not clamped: 300 for a ubyte, 1e39 for a float, and also 1e-50, which a
    // float could hold only as 0.
    const double no = -1;
    const Case cases[] = {
        {" 12", 12, 12, 12, 12},
        {" \t7", 7, 7, 7, 7},
        {"+5", 5, 5, 5, 5},
        {"-", 0, 0, no, no},  // a lone sign is 0 for the integers only
        {"+", 0, 0, no, no},
        {"1e3", no, no, 1000, 1000},
        {"300", no, 300, 300, 300},
        {"abc", no, no, no, no},
        {"", no, no, no, no},
        {"  ", no, no, no, no},
        {"12 ", no, no, no, no},  // nothing may follow
        {"1 2", no, no, no, no},
        {"- 1", no, no, no, no},
        {"--1", no, no, no, no},
        {"-0", 0, 0, 0, 0},
        {"-5", no, -5, -5, -5},
        {"0007", 7, 7, 7, 7},
        {"2147483647", no, INT_MAX, 2147483647.0f, 2147483647},
        {"2147483648", no, no, 2147483648.0f, 2147483648.0},
        {"-2147483648", no, INT_MIN, -2147483648.0f, -2147483648.0},
        {"99999999999999999999999", no, no, 1e23f, 1e23},
        {".5", no, no, 0.5, 0.5},
        {"5.", no, no, 5, 5},
        {"2.5E-1", no, no, 0.25, 0.25},
        {"1e", no, no, no, no},
        {"1e+", no, no, no, no},
        {".", no, no, no, no},
        {"0x10", no, no, no, no},
        {"nan", no, no, no, no},
        {"inf", no, no, no, no},
        {"1e39", no, no, no, 1e39},  // beyond the float range
        {"1e-50", no, no, no, 1e-50},
    };
    // Folds a refusal into the table's -1, so one comparison covers both outcomes.
    const auto read = [](auto parsed) { return parsed ? static_cast<double>(*parsed) : -1.0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(read(parseSpinnerValue<ubyte>(c.text)), c.asUbyte);
        EXPECT_EQ(read(parseSpinnerValue<std::int32_t>(c.text)), c.asInt);
        EXPECT_EQ(read(parseSpinnerValue<float>(c.text)),
                  static_cast<double>(static_cast<float>(c.asFloat)));
        EXPECT_EQ(read(parseSpinnerValue<double>(c.text)), c.asDouble);
    }
    // The table cannot see this, because -0.0 == 0.0 holds; the sign bit has to be asked for.
    EXPECT_TRUE(std::signbit(*parseSpinnerValue<double>("-0")));
    // What the formatter writes reads back as the rounded value.
    EXPECT_EQ(parseSpinnerValue<float>(formatSpinnerValue(0.333f)), 0.33f);
}

// The limits themselves are allowed, and a step past them is dropped whole: 245 + 10 reaches 255,
// but 250 + 10 = 260 gives nothing and does not stop at 255.
TEST(SpinnerValueStep, ACandidateOutsideTheLimitsIsRefused) {
    const auto ub = [](int v, std::int64_t d) {
        return stepCandidate<ubyte>(static_cast<ubyte>(v), d, 0, 255);
    };
    EXPECT_EQ(ub(250, 10), std::nullopt);
    EXPECT_EQ(ub(245, 10), ubyte{255});
    EXPECT_EQ(ub(3, -10), std::nullopt);
    EXPECT_EQ(ub(0, -1), std::nullopt);
    EXPECT_EQ(ub(1, -1), ubyte{0});
    const auto in = [](std::int32_t v, std::int64_t d) {
        return stepCandidate<std::int32_t>(v, d, INT_MIN, INT_MAX);
    };
    // The sum has to be formed in more than 32 bits, or INT_MAX + 1 would overflow before the
    // limits could refuse it.
    EXPECT_EQ(in(INT_MAX, 1), std::nullopt);
    EXPECT_EQ(in(INT_MIN, -1), std::nullopt);
    EXPECT_EQ(in(INT_MIN, INT_MAX), -1);
    EXPECT_EQ(in(INT_MAX, -std::int64_t{INT_MAX}), 0);
    EXPECT_EQ(stepCandidate<std::int32_t>(5, 6, 0, 10), std::nullopt);
    EXPECT_EQ(stepCandidate<std::int32_t>(5, 5, 0, 10), 10);
    // Floating candidates are rounded in the type; a NaN one is accepted.
    EXPECT_EQ(stepCandidate<float>(1.0f, 0.5f, 0.0f, 1.5f), 1.5f);
    EXPECT_EQ(stepCandidate<float>(1.0f, 0.6f, 0.0f, 1.5f), std::nullopt);
    // NaN compares false with both limits, so neither check rejects it.
    EXPECT_TRUE(std::isnan(*stepCandidate<float>(fnan, 1.0f, 0.0f, 1.0f)));
    EXPECT_EQ(stepCandidate<double>(0.0, -dinf, -1e308, 1e308), std::nullopt);
}

// Integer changes are taken modulo the size of the type: -10 + 256 = 246 for a ubyte. changeOf
// takes the new value first, so 3 after 250 is -247, which wraps to 9.
TEST(SpinnerValueStep, ListenersGetChangesWrappedIntoTheType) {
    EXPECT_EQ(deltaAsValue<ubyte>(-1), ubyte{255});
    EXPECT_EQ(deltaAsValue<ubyte>(-10), ubyte{246});
    EXPECT_EQ(deltaAsValue<std::int32_t>(-std::int64_t{INT_MIN}), INT_MIN);
    EXPECT_EQ(changeOf<std::int32_t>(1000, 10), 990);
    EXPECT_EQ(changeOf<std::int32_t>(1000, INT_MIN),
              static_cast<std::int32_t>(1000LL - INT_MIN - (1LL << 32)));
    // INT_MIN - INT_MAX is -(2^32 - 1), and adding 2^32 leaves 1.
    EXPECT_EQ(changeOf<std::int32_t>(INT_MIN, INT_MAX), 1);
    EXPECT_EQ(changeOf<ubyte>(0, 255), ubyte{1});
    EXPECT_EQ(changeOf<ubyte>(3, 250), ubyte{9});
    EXPECT_EQ(changeOf<float>(1.5f, 1.0f), 0.5f);
}

// The amount is increment x factor x held^power x (1 + |value| x scale). At 0.77 s that is 3 x
// 0.6757 = 2.03, which an integer type truncates to 2.
TEST(SpinnerValueStep, HoldAmountsGrowWithTimeAndMagnitude) {
    // The integer defaults: factor 3, power 1.5, scale 0.0002, one unit a step.
    const auto intStep = [](float held, std::int32_t value = 0) {
        return holdDelta<std::int32_t>(holdAmount(held, 1.5f, 1, 3.0f, value, 0.0002f), false);
    };
    EXPECT_EQ(intStep(0.1f), 0);
    EXPECT_EQ(intStep(0.48f), 0);  // 0.9977: a step of 0
    EXPECT_EQ(intStep(0.49f), 1);
    EXPECT_EQ(intStep(0.76f), 1);
    EXPECT_EQ(intStep(0.77f), 2);
    EXPECT_EQ(intStep(1.0f), 3);
    EXPECT_EQ(intStep(2.0f), 8);
    EXPECT_EQ(intStep(1.0f, -100000), 63);  // 3 * (1 + 20): the magnitude counts, not the sign
    // The flag turns the delta downwards.
    EXPECT_EQ(holdDelta<std::int32_t>(holdAmount(1.0f, 1.5f, 1, 3.0f, 0, 0.0002f), true), -3);

    // The float defaults: 0.01 a step, scale 0.02.
    EXPECT_NEAR(holdAmount(0.1f, 1.5f, 0.01L, 3.0f, 0, 0.02f), 0.000949, 1e-6);
    EXPECT_NEAR(holdAmount(1.0f, 1.5f, 0.01L, 3.0f, 0, 0.02f), 0.03, 1e-7);
    // A value of 100 triples the step: 0.03 x (1 + 100 x 0.02) = 0.09.
    EXPECT_NEAR(holdAmount(1.0f, 1.5f, 0.01L, 3.0f, 100, 0.02f), 0.09, 1e-6);
    // Floating types keep the fraction that integers lose.
    EXPECT_EQ(holdDelta<double>(0.5f, true), -0.5);

    // Beyond the float range the amount is infinite, not a converted long double.
    EXPECT_EQ(holdAmount(2.0f, 1.5f, 1e300L, 3.0f, 1e300L, 0.02f),
              std::numeric_limits<float>::infinity());
}

// Converting a float that does not fit an integer type is undefined in C++, so the clamp must come
// before the conversion. It works on the magnitude, which is why the lower end is -INT_MAX and not
// INT_MIN.
TEST(SpinnerValueStep, AHoldAmountBeyondAnIntegerTypeIsClampedBeforeItIsConverted) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(holdDelta<std::int32_t>(1e12f, false), INT_MAX);
    EXPECT_EQ(holdDelta<std::int32_t>(1e12f, true), -std::int64_t{INT_MAX});
    EXPECT_EQ(holdDelta<std::int32_t>(inf, false), INT_MAX);
    EXPECT_EQ(holdDelta<std::int32_t>(-inf, false), -std::int64_t{INT_MAX});
    EXPECT_EQ(holdDelta<ubyte>(300.0f, false), 255);
    // The delta needs a signed type wider than ubyte, or -255 could not be told from 1.
    EXPECT_EQ(holdDelta<ubyte>(300.0f, true), -255);
    EXPECT_EQ(holdDelta<ubyte>(254.9f, false), 254);  // truncated toward zero
    // NaN has no integer value and would slip through a clamp made of comparisons; it has to give
    // a step of 0.
    EXPECT_EQ(holdDelta<std::int32_t>(fnan, false), 0);
}

}  // namespace
}  // namespace qk::lumera
