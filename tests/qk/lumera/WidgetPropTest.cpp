/*
 * Turns configuration values into typed widget properties and checks what arrives: a test hands a
 * Value and a property name to assignProperty and reads the outcome from a Probe. The conversion
 * tests take one source kind after another, with values at the edges of the target types. Two
 * outcomes of a failed conversion are kept apart: a false answer that leaves the property as it
 * was, and a PropConversionException. The later tests start at the name instead, through missing,
 * read-only, dotted and linked properties, and end with assignments parsed from text.
 */
#include "qk/lumera/WidgetProp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "PropertyFakes.hpp"
#include "WidgetFakes.hpp"

namespace qk::lumera::test {
namespace {

// The parts go in behind a shared pointer to const, so a test can write a value as a plain braced
// list such as {i(100), fl(2.5f)}.
Value complex(std::vector<Value> values) {
    return Value::makeComplex(std::make_shared<const ComplexValue>(std::move(values)));
}
Value str(std::string s) { return Value::makeString(std::move(s)); }
Value i(std::int32_t v) { return Value::makeInt(v); }
Value fl(float v) { return Value::makeFloat(v); }
Value bo(bool v) { return Value::makeBool(v); }

// Takes the same entry point as the parsed assignments at the end, so the name lookup is run with
// each conversion.
bool assign(Probe& w, const std::string& name, const Value& v) {
    return assignProperty(w, PropAssign{name, v});
}

// Assigns v to the property and reads it back.
template <class T>
T assigned(const std::string& name, const Value& v) {
    // Each call gets its own Probe, so no value from an earlier assignment can pass for the
    // result. ASSERT_TRUE cannot stand on the next line, as it needs a function that returns void;
    // after a refusal the read still goes ahead.
    Probe w;
    EXPECT_TRUE(assign(w, name, v)) << name << " = " << v.toString();
    return getPropertyByName<T>(w, name);
}

TEST(PropConversion, FromString) {
    EXPECT_EQ(assigned<std::string>("s", str("héllo")), "héllo");
    // Seven UTF-8 bytes hold three characters. In UTF-16 the last one needs a surrogate pair,
    // which makes four units; in UTF-32 there are three.
    EXPECT_EQ(assigned<std::u16string>("s16", str("h\xC3\xA9\xF0\x9F\x98\x80")),
              std::u16string(u"h\u00e9\U0001F600"));
    EXPECT_EQ(assigned<std::u32string>("s32", str("h\xC3\xA9\xF0\x9F\x98\x80")),
              std::u32string(U"h\u00e9\U0001F600"));
    EXPECT_EQ(assigned<std::int32_t>("i32", str("-12")), -12);
    // 4294967295 is 2^32 - 1 and the uint64 case below is 2^64 - 1. Parsing through a signed type
    // of the same width would refuse both.
    EXPECT_EQ(assigned<std::uint32_t>("u32", str("4294967295")), 4294967295u);
    EXPECT_EQ(assigned<std::int64_t>("i64", str("-9000000000")), -9000000000);
    EXPECT_EQ(assigned<std::uint64_t>("u64", str("18446744073709551615")), 18446744073709551615ull);
    EXPECT_EQ(assigned<std::int16_t>("i16", str("-32768")), -32768);
    EXPECT_EQ(assigned<std::uint16_t>("u16", str("65535")), 65535);
    EXPECT_EQ(assigned<std::int8_t>("i8", str("-128")), -128);
    EXPECT_EQ(assigned<std::uint8_t>("u8", str("255")), 255);
    EXPECT_EQ(assigned<float>("f", str("1.25")), 1.25f);
    EXPECT_EQ(assigned<double>("d", str("-0.125")), -0.125);
    // Letter case does not matter, but the word does: "yes" raises in
    // BadValuesRaiseNamingValueAndTypes.
    for (const char* word : {"true", "TRUE", "True", "tRuE"})
        EXPECT_TRUE(assigned<bool>("flag", str(word))) << word;
    EXPECT_FALSE(assigned<bool>("flag", str("FALSE")));
}

TEST(PropConversion, FromInt) {
    EXPECT_EQ(assigned<std::string>("s", i(-42)), "-42");
    EXPECT_EQ(assigned<std::u16string>("s16", i(7)), u"7");
    EXPECT_EQ(assigned<std::u32string>("s32", i(7)), U"7");
    EXPECT_EQ(assigned<std::int32_t>("i32", i(-5)), -5);
    // A negative Int wraps into unsigned types of 32 and 64 bits, so -1 becomes all ones. The
    // narrower ones check the range instead: -1 for u8 or u16 raises.
    EXPECT_EQ(assigned<std::uint32_t>("u32", i(-1)), 0xFFFFFFFFu);
    EXPECT_EQ(assigned<std::int64_t>("i64", i(-1)), -1);
    EXPECT_EQ(assigned<std::uint64_t>("u64", i(-1)), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(assigned<std::int16_t>("i16", i(-300)), -300);
    EXPECT_EQ(assigned<std::uint16_t>("u16", i(65535)), 65535);
    EXPECT_EQ(assigned<std::int8_t>("i8", i(-128)), -128);
    EXPECT_EQ(assigned<std::uint8_t>("u8", i(255)), 255);
    // 16777217 is 2^24 + 1, one more than a float's 24-bit significand can hold exactly.
    EXPECT_EQ(assigned<float>("f", i(16777217)), 16777216.0f);  // the nearest float
    EXPECT_EQ(assigned<double>("d", i(-3)), -3.0);
    // An Int other than 1 can count as true, whereas a Float is refused for a bool, even 1.0.
    EXPECT_TRUE(assigned<bool>("flag", i(-2)));
    EXPECT_FALSE(assigned<bool>("flag", i(0)));
}

TEST(PropConversion, FromFloat) {
    // Floats become text with two decimals, so 1.5 reads "1.50".
    EXPECT_EQ(assigned<std::string>("s", fl(1.5f)), "1.50");
    EXPECT_EQ(assigned<std::u16string>("s16", fl(-0.25f)), u"-0.25");
    EXPECT_EQ(assigned<std::u32string>("s32", fl(2.0f)), U"2.00");
    // Halves round away from zero.
    EXPECT_EQ(assigned<std::int32_t>("i32", fl(2.5f)), 3);
    EXPECT_EQ(assigned<std::int32_t>("i32", fl(-2.5f)), -3);
    EXPECT_EQ(assigned<std::int32_t>("i32", fl(2.4f)), 2);
    EXPECT_EQ(assigned<std::uint32_t>("u32", fl(0.5f)), 1u);
    EXPECT_EQ(assigned<std::int64_t>("i64", fl(-1e10f)), -10000000000);
    EXPECT_EQ(assigned<std::uint64_t>("u64", fl(3.5f)), 4u);
    // The range is checked after rounding: -32768.4 rounds to -32768 and fits, and 254.5 below
    // rounds to 255, while 255.5 would become 256 and raises.
    EXPECT_EQ(assigned<std::int16_t>("i16", fl(-32768.4f)), -32768);
    EXPECT_EQ(assigned<std::uint16_t>("u16", fl(65535.2f)), 65535);
    EXPECT_EQ(assigned<std::int8_t>("i8", fl(127.4f)), 127);
    EXPECT_EQ(assigned<std::uint8_t>("u8", fl(254.5f)), 255);
    EXPECT_EQ(assigned<float>("f", fl(0.1f)), 0.1f);
    // Widening keeps the float's own value, which is not the double 0.1.
    EXPECT_EQ(assigned<double>("d", fl(0.1f)), static_cast<double>(0.1f));
}

TEST(PropConversion, FromBoolAndComplex) {
    EXPECT_EQ(assigned<std::string>("s", bo(true)), "true");
    EXPECT_EQ(assigned<std::string>("s", bo(false)), "false");
    EXPECT_EQ(assigned<std::int32_t>("i32", bo(true)), 1);
    EXPECT_EQ(assigned<std::uint64_t>("u64", bo(true)), 1u);
    EXPECT_EQ(assigned<std::uint8_t>("u8", bo(false)), 0);
    EXPECT_TRUE(assigned<bool>("flag", bo(true)));

    // The parts are written as floats whatever their kind, so the Int 100 becomes "100.00".
    EXPECT_EQ(assigned<std::string>("s", complex({i(100), fl(2.5f)})), "[100.00, 2.50]");
    EXPECT_EQ(assigned<std::u32string>("s32", complex({fl(-1), i(0)})), U"[-1.00, 0.00]");
    const vec2 v = assigned<vec2>("v", complex({i(100), fl(20.5f)}));
    EXPECT_EQ(v.x, 100.0f);
    EXPECT_EQ(v.y, 20.5f);
}

// Kinds that a type does not take: nothing is set and the answer is false.
TEST(PropConversion, NoConversionLeavesThePropertyAlone) {
    struct Case {
        const char* prop;
        Value value;
    };
    // Bools go into "s" and into integers, yet not into floats or the wide strings. A pair of
    // numbers is refused by "i32" with a plain false; a complex value of one part raises there, as
    // the next test shows.
    const Case cases[] = {
        {"flag", fl(1.0f)},
        {"f", bo(true)},
        {"d", bo(false)},
        {"s16", bo(true)},
        {"s32", bo(true)},
        {"v", str("1 2")},
        {"v", i(1)},
        {"flag", complex({i(1), i(2)})},
        {"i32", complex({i(1), i(2)})},
        {"items", str("a")},
        {"items", i(1)},
    };
    for (const Case& c : cases) {
        // The fields are set to values other than their defaults first, so that a refused
        // assignment that still reset one would be noticed. items is left untouched and checked
        // for being empty.
        Probe w;
        w.b = true;
        w.f = 7;
        w.d = 7;
        w.i32 = 7;
        w.s16 = u"keep";
        w.s32 = U"keep";
        w.v = {7, 7};
        EXPECT_FALSE(assign(w, c.prop, c.value)) << c.prop << " = " << c.value.toString();
        EXPECT_TRUE(w.b);
        EXPECT_EQ(w.f, 7.0f);
        EXPECT_EQ(w.d, 7.0);
        EXPECT_EQ(w.i32, 7);
        EXPECT_EQ(w.s16, u"keep");
        EXPECT_EQ(w.s32, U"keep");
        EXPECT_EQ(w.v.x, 7.0f);
        EXPECT_TRUE(w.items.empty());
    }
}

// Values that should convert but do not: an error naming the value and both types.
TEST(PropConversion, BadValuesRaiseNamingValueAndTypes) {
    struct Case {
        const char* prop;
        Value value;
        const char* message;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The message is a fragment to search for, not the whole text. Numbers fail when the rounded
    // value leaves the range, as 3e9 does for int32 and 1e19 for int64. Texts must be a number
    // from end to end, without a leading space or a suffix. The lone byte C3 opens a two-byte
    // sequence that never ends.
    const Case cases[] = {
        {"u8", i(300), "Cannot convert 300 (Int) to uint8"},
        {"u8", i(-1), "Cannot convert -1 (Int) to uint8"},
        {"i8", i(128), "to int8"},
        {"i16", i(40000), "to int16"},
        {"u16", i(-1), "to uint16"},
        {"u8", fl(255.5f), "Cannot convert 255.5"},
        {"i32", fl(3e9f), "to int32"},
        {"u32", fl(-0.5f), "to uint32"},  // rounds to -1
        {"i64", fl(1e19f), "to int64"},
        {"i32", fl(nan), "to int32"},
        {"flag", str("yes"), "\"yes\" (String) to bool"},
        {"flag", str(""), "to bool"},
        {"i32", str("12x"), "\"12x\" (String) to int32"},
        {"i32", str(" 12"), "to int32"},
        {"i32", str(""), "to int32"},
        {"i32", str("2147483648"), "to int32"},
        {"u32", str("-1"), "to uint32"},
        {"u8", str("256"), "to uint8"},
        {"f", str("1.5f"), "to float"},
        {"d", str("abc"), "to double"},
        {"s16", str("\xC3"), "to u16string"},
        {"s32", str("\xED\xA0\x80"), "to u32string"},  // an encoded surrogate
        {"v", complex({str("a"), i(1)}), "to vec2"},
        {"s", complex({i(1), bo(true)}), "to string"},
        // No property takes these kinds.
        {"s", Value::makeBlock({}), "(Block) to string"},
        {"i32", complex({i(1)}), "(Complex) to int32"},
        {"v", complex({i(1), i(2), i(3)}), "(Complex) to vec2"},
    };
    for (const Case& c : cases) {
        Probe w;
        try {
            // A quiet false is a failure here too, since the line after the call is reached.
            // ADD_FAILURE lets the remaining cases run.
            assign(w, c.prop, c.value);
            ADD_FAILURE() << c.prop << " = " << c.value.toString();
        } catch (const PropConversionException& e) {
            EXPECT_NE(e.message().find(c.message), std::string::npos)
                << e.message() << " / wanted " << c.message;
        }
    }
}

TEST(PropConversion, CallValuesRaise) {
    // A call value raises even for "s", the property that takes strings, numbers and bools.
    auto call = std::make_shared<FuncCallValue>();
    call->name = "rgb";
    Probe w;
    EXPECT_THROW(assign(w, "s", Value::makeCall(call)), PropConversionException);
}

// Assignments from a configuration -------------------------------------------------------

TEST(PropAssignment, MissingPropertyPrintsOneLineAndAnswersFalse) {
    Probe w;
    ::testing::internal::CaptureStderr();
    // The answer is kept until the captured text has been fetched. gtest allows one capture of a
    // stream at a time, so each must be ended before another starts.
    const bool answered = assign(w, "colour", i(1));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(answered);
    EXPECT_EQ(err, "no prop 'colour'\n");
}

TEST(PropAssignment, ReadOnlyRaisesWithTheConfigurationMessage) {
    Probe w;
    try {
        // Unlike a missing property, a read-only one is an error and not a false answer.
        assign(w, "count", i(1));
        FAIL() << "no error";
    } catch (const PropertyException& e) {
        EXPECT_EQ(e.message(), "handleWidgetPropAssign: prop : 'count' is read only");
    }
}

TEST(PropAssignment, DottedNameReachesANamedSubWidget) {
    Box outer;
    Probe inner;
    outer.registerSub("inner", &inner);
    // outer has no "s" itself; the part before the dot picks the sub-widget and the rest is looked
    // up there.
    EXPECT_TRUE(assignProperty(outer, PropAssign{"inner.s", str("x")}));
    EXPECT_EQ(inner.s, "x");
    ::testing::internal::CaptureStderr();
    // When the first part is unknown, the message quotes the whole dotted name.
    EXPECT_FALSE(assignProperty(outer, PropAssign{"other.s", str("x")}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "no prop 'other.s'\n");
}

TEST(PropAssignment, SetsThroughTheOverridableSetterOfALinkedProperty) {
    Composite outer;
    Probe inner;
    // "clicked" on outer now stands for "flag" on inner. The text is converted to a bool on the
    // way and lands in inner's b.
    outer.linkProperty("clicked", inner, "flag");
    EXPECT_TRUE(assignProperty(outer, PropAssign{"clicked", str("TRUE")}));
    EXPECT_TRUE(inner.b);
}

TEST(PropAssignment, ValuesFromAParsedBlock) {
    Probe w;
    // Two numbers side by side, 3 and 4.5, form one value that a vec2 takes, although one is an
    // Int and the other a Float.
    const auto [props, children] = parsePropBlock("s = \"hi\"; u8 = 200; v = 3 4.5; flag = true;");
    ASSERT_EQ(props.size(), 4u);
    for (const PropAssign& a : props) EXPECT_TRUE(assignProperty(w, a)) << a.name;
    EXPECT_EQ(w.s, "hi");
    EXPECT_EQ(w.u8, 200);
    EXPECT_EQ(w.v.x, 3.0f);
    EXPECT_EQ(w.v.y, 4.5f);
    EXPECT_TRUE(w.b);
}

}  // namespace
}  // namespace qk::lumera::test
