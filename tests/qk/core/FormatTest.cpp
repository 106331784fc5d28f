/*
 * Checks the text that qk::format and qk::appendFloat produce against tables of expected strings.
 * In the first test each result is built while the table is initialised, so the loop only compares
 * and names the row that differs. In the second each number goes through appendFloat inside the
 * loop, into a string of its own.
 */
#include "qk/core/Format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Has nothing but toString(), so the rows that print it show that format takes the text of a class
// type from that method and pads it like other text.
struct Named {
    std::string toString() const { return "named"; }
};

struct Case {
    // Printed on a mismatch, to tell which row failed.
    const char* name;
    // A std::string, so EXPECT_EQ compares characters; two plain char pointers would be compared
    // by address.
    std::string got;
    const char* want;
};

TEST(Format, Table) {
    // Single-digit fields and 89 milliseconds make missing zero padding visible: the hour 5 must
    // come out as 05 and the fraction as .089.
    const qk::DateTime t{2026, 3, 4, 5, 6, 7, 89};
    const int n = 42;
    const Case cases[] = {
        {"plain", qk::format("hello"), "hello"},
        {"auto", qk::format("{} and {}", 1, "two"), "1 and two"},
        {"indexed", qk::format("{1}{0}{1}", 'a', 'b'), "bab"},
        {"right", qk::format("[{0,6}]", 42), "[    42]"},
        {"left", qk::format("[{0,-6}]", 42), "[42    ]"},
        {"never cut", qk::format("[{0,2}]", "long"), "[long]"},
        {"hex", qk::format("{0:x}", 255), "ff"},
        {"HEX digits", qk::format("{0:X4}", 255), "00FF"},
        {"negative hex", qk::format("{0:x}", -1), "ffffffff"},
        {"decimal digits", qk::format("{0:d3}", 7), "007"},
        {"negative", qk::format("{}", -12), "-12"},
        {"int64", qk::format("{}", std::numeric_limits<long long>::min()), "-9223372036854775808"},
        {"unsigned", qk::format("{}", 4000000000u), "4000000000"},
        {"float", qk::format("{}", 2.5f), "2.50"},
        {"double decimals", qk::format("{0:f3}", 1.0 / 3.0), "0.333"},
        {"big float", qk::format("{}", 2e10f), "2.00e+10"},
        {"nan", qk::format("{}", std::nanf("")), "nan"},
        {"-inf", qk::format("{}", -INFINITY), "-inf"},
        {"bool", qk::format("{} {}", true, false), "true false"},
        {"string", qk::format("{}", std::string("s")), "s"},
        {"null string", qk::format("{}", static_cast<const char*>(nullptr)), "null"},
        {"pointer", qk::format("{}", reinterpret_cast<const void*>(0x10)), "0x10"},
        {"custom", qk::format("<{}>", Named{}), "<named>"},
        {"width over custom", qk::format("{0,7}", Named{}), "  named"},
        {"time", qk::format("{:HH:mm:ss}", t), "05:06:07"},
        {"time full", qk::format("{:yyyy-MM-dd HH:mm:ss.fff}", t), "2026-03-04 05:06:07.089"},
        {"logger name", qk::format("<{0,10}>", "Trace"), "<     Trace>"},
        {"level", qk::format("{0,6}: ", "Info"), "  Info: "},
        {"utf8 width", qk::format("{0,3}", "\xc3\xa9"), "  \xc3\xa9"},
        {"braces", qk::format("{{}} {}", n), "{} 42"},
        // Malformed or unmatched placeholders stay as written.
        {"missing arg", qk::format("{} {}", 1), "1 {}"},
        {"missing index", qk::format("{5}", 1), "{5}"},
        {"unclosed", qk::format("a {0", 1), "a {0"},
        {"bad width", qk::format("{0,x}", 1), "{0,x}"},
        {"stray close", qk::format("a } b"), "a } b"},
        {"garbage", qk::format("{abc}", 1), "{abc}"},
        {"nested open", qk::format("{0:{}}", 1, 2), "{0:1}"},
        {"no args", qk::format("{}"), "{}"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// Two decimals are used below 1e10 and exponent form from there on: 9999999999.0 stays in full
// while 1e10 becomes 1.00e+10. The sign survives on zero and on NaN.
TEST(Format, FloatText) {
    struct F {
        double v;
        const char* want;
    } cases[] = {
        {1.0, "1.00"},         {-0.5, "-0.50"},
        {20.0, "20.00"},       {9999999999.0, "9999999999.00"},
        {1e10, "1.00e+10"},    {-3e12, "-3.00e+12"},
        {1e100, "1.00e+100"},  {-0.0, "-0.00"},
        {std::nan(""), "nan"}, {-std::nan(""), "-nan"},
        {INFINITY, "inf"},
    };
    for (const auto& c : cases) {
        // Made anew for each row because appendFloat adds to what the string already holds.
        std::string s;
        qk::appendFloat(s, c.v);
        EXPECT_EQ(s, c.want) << c.v;
    }
}

}  // namespace
