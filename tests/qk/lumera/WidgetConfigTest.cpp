/*
 * Checks how configuration text becomes a Config of imports, types and widget entries, and how the
 * assigned values are classified and read. Whole trees are compared through their dump, single
 * values through parsePropBlock, which takes the inside of a body without a surrounding entry.
 * Malformed text and unsuitable values raise exceptions of different types, whose positions or
 * messages are compared too. The tests share nothing but the two helpers below.
 */
#include "qk/lumera/WidgetConfig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace qk::lumera;

namespace {

// Text that yields no configuration gives a marker string, so a failing row shows up as a mismatch
// and not as a null dereference.
std::string dumpOf(std::string_view text) {
    const std::unique_ptr<Config> cfg = parseConfigText(text, "t.cfg");
    return cfg ? dumpConfig(*cfg) : "<none>";
}

// The gtest ASSERT macros need a void function, so a wrong count is only reported here and the
// test goes on with the first value or a default one.
Value valueOf(std::string_view assignment) {
    auto [props, children] = parsePropBlock(assignment);
    EXPECT_EQ(props.size(), 1u) << assignment;
    return props.empty() ? Value() : props.front().value;
}

}  // namespace

// Every row compares a complete dump, in which two spaces of indent mark one level of nesting. An
// assignment and an entry may share a name, as foo does, and the assignment is printed first even
// when it was written second. Bare words and quoted text both become strings, so a = b is dumped
// with quotes.
TEST(WidgetConfig, Dumps) {
    // text, dump
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"new Button;", "widget new Button ''\n"},
        {"[hexpand] new Button ok;", "widget [hexpand] new Button 'ok'\n"},
        {"new Button .ok;", "widget new Button '.ok'\n"},
        {".main { }", "widget '.main'\n"},
        {"import \"a/b.cfg\"", "import \"a/b.cfg\"\n"},
        {"import \"a\" import \"b\" x;", "import \"a\"\nimport \"b\"\nwidget 'x'\n"},
        {"x { foo; foo = 1; }", "widget 'x'\n  foo = 1\n  widget 'foo'\n"},
        // Assignments and entries go to separate lists, each in source order.
        {"x { a = 1; [l] new L p; b = 2; q { c = 3; } }",
         "widget 'x'\n  a = 1\n  b = 2\n  widget [l] new L 'p'\n  widget 'q'\n    c = 3\n"},
        {"x { [x] b; }", "widget 'x'\n  widget [x] 'b'\n"},
        {"x { a . b = 1; }", "widget 'x'\n  a.b = 1\n"},
        {"x { [a\nb] c; }", "widget 'x'\n  widget [a\nb] 'c'\n"},
        {"new Button b { text = 1; new Label l; } @ inner { new Button c; }",
         "widget new Button 'b'\n  text = 1\n  widget new Label 'l'\n  @inner\n    widget new "
         "Button 'c'\n"},
        // A later "@" block of the same name replaces the earlier one.
        {"x @ inner { a = 1; } @ inner { b = 2; } @ o.p { }",
         "widget 'x'\n  @inner\n    b = 2\n  @o.p\n"},
        // Type bodies keep assignments and entries in one ordered list; "@" blocks drop out.
        {"widget W { a = 1; new B b; c = 2; d; } @ x { e = 3; }",
         "type 'W'\n  a = 1\n  widget new B 'b'\n  c = 2\n  widget 'd'\n"},
        {"x { a = b; }", "widget 'x'\n  a = \"b\"\n"},
    };
    for (const auto& [text, dump] : cases) EXPECT_EQ(dumpOf(text), dump) << text;
}

TEST(WidgetConfig, ListsKeepSourceOrderAcrossKinds) {
    // Entries and types alternate in the text, so each list has to keep its own order: a and b
    // among the widgets, T and U among the types.
    const auto cfg = parseConfigText("import \"i\" widget T { } a; widget U { } new B b;", "t.cfg");
    ASSERT_NE(cfg, nullptr);
    ASSERT_EQ(cfg->widgets.size(), 2u);
    EXPECT_EQ(cfg->widgets[0]->name, "a");
    EXPECT_FALSE(cfg->widgets[0]->createNew);
    EXPECT_EQ(cfg->widgets[1]->typeName, "B");
    EXPECT_TRUE(cfg->widgets[1]->createNew);
    ASSERT_EQ(cfg->types.size(), 2u);
    EXPECT_EQ(cfg->types[0]->name, "T");
    EXPECT_EQ(cfg->types[1]->name, "U");
    EXPECT_EQ(cfg->imports, std::vector<std::string>{"i"});
}

TEST(WidgetConfig, NoConfig) {
    // Empty text, text holding only comments and text that starts with a non-ASCII character all
    // give null, not an exception.
    for (const char* text : {"", "  // only\n/* comments */ /+ here +/\n", "\xC3\xA9 x;"})
        EXPECT_EQ(parseConfigText(text, "t.cfg"), nullptr) << text;
    EXPECT_EQ(parseConfigDocument(nullptr, "t.cfg"), nullptr);
    // A single import is enough for a configuration to exist, even with no widgets or types.
    std::istringstream in("import \"only\"");
    const auto cfg = parseConfigDocument(&in, "t.cfg");
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(cfg->imports.size(), 1u);
    EXPECT_TRUE(cfg->widgets.empty());
    EXPECT_TRUE(cfg->types.empty());
}

// The form of the text picks the kind: both ends of the 32-bit range stay Int, a decimal point
// makes a Float, and several values in a row make a Complex. An underscore ends the reading of a
// Float, so 1_0.5 gives 1 and 1.5_5 gives 1.5, while in an Int it is an error. Parentheses after a
// plain name make a Call, but after a dotted name or a number they make a pair of that value and
// its arguments.
TEST(WidgetConfig, SimpleValues) {
    // assignment, kind, text form
    const std::vector<std::tuple<std::string, Value::Kind, std::string>> cases = {
        {"x = 5;", Value::Kind::Int, "5"},
        {"x = -5;", Value::Kind::Int, "-5"},
        {"x = 2147483647;", Value::Kind::Int, "2147483647"},
        {"x = -2147483648;", Value::Kind::Int, "-2147483648"},
        {"x = .5;", Value::Kind::Float, "0.5f"},
        {"x = -.5;", Value::Kind::Float, "-0.5f"},
        {"x = 1.25;", Value::Kind::Float, "1.25f"},
        {"x = 1_0.5;", Value::Kind::Float, "1f"},
        {"x = 1.5_5;", Value::Kind::Float, "1.5f"},
        {"x = 0.1;", Value::Kind::Float, "0.1f"},
        {"x = true;", Value::Kind::Bool, "true"},
        {"x = false;", Value::Kind::Bool, "false"},
        {"x = a.b;", Value::Kind::String, "\"a.b\""},
        {"x = \"a.b\";", Value::Kind::String, "\"a.b\""},
        {"x = \"a\\\"b\\n\";", Value::Kind::String, "\"a\\\"b\\n\""},
        {"x = graphic G { y = 1; }", Value::Kind::String, "\"\""},
        {"x = 5 6;", Value::Kind::Complex, "[5 6]"},
        {"x = 1 a.b \"s\" f(2);", Value::Kind::Complex, "[1 \"a.b\" \"s\" f(2)]"},
        {"x = { y = 1; z = { w = 2; } }", Value::Kind::Block, "{ y = 1; z = { w = 2; }; }"},
        {"x = { }", Value::Kind::Block, "{ }"},
        {"x = f(1, g(2), a.b(3));", Value::Kind::Call, "f(1, g(2), [\"a.b\" [3]])"},
        {"x = f(2(3, 4));", Value::Kind::Call, "f([2 [3 4]])"},
    };
    for (const auto& [text, kind, form] : cases) {
        const Value v = valueOf(text);
        EXPECT_EQ(v.kind, kind) << text;
        EXPECT_EQ(v.toString(), form) << text;
    }
    // The escape is not resolved: the string holds four characters, a, backslash, quote and b.
    EXPECT_EQ(valueOf("x = \"a\\\"b\";").asString(), "a\\\"b");
    EXPECT_FLOAT_EQ(valueOf("x = 0.1;").asFloat(), 0.1f);
    // The text stands for about 1e50, far above the largest float of about 3.4e38, and becomes
    // infinity without an error.
    EXPECT_TRUE(std::isinf(valueOf("x = 1" + std::string(50, '0') + ".5;").asFloat()));
}

TEST(WidgetConfig, CallStructure) {
    const Value v = valueOf("x = f(1, a.b(2));");
    const FuncCallValue& call = v.asCall();
    EXPECT_EQ(call.name, "f");
    ASSERT_EQ(call.args.size(), 2u);
    EXPECT_EQ(call.args[0].asInt(), 1);
    // A dotted name before parentheses gives no FuncCallValue but a pair: the name as a string,
    // then the arguments as a Complex of their own, even when there is just one.
    const ComplexValue& pair = call.args[1].asComplex();
    ASSERT_EQ(pair.length(), 2u);
    EXPECT_EQ(pair.at(0).asString(), "a.b");
    const ComplexValue& inner = pair.at(1).asComplex();
    ASSERT_EQ(inner.length(), 1u);
    EXPECT_EQ(inner.at(0).asInt(), 2);
    // Access is checked: index 1 is already past the end of a list of length 1.
    EXPECT_THROW(inner.at(1), ConfigValueException);
}

TEST(WidgetConfig, IntegerConversionErrors) {
    // text, error
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x {\n  a = 1_000;\n}", "t.cfg(2:7): cannot convert '1_000' to a 32-bit integer"},
        {"x { a = 2147483648; }", "t.cfg(1:9): cannot convert '2147483648' to a 32-bit integer"},
        {"x { a = -2147483649; }", "t.cfg(1:9): cannot convert '-2147483649' to a 32-bit integer"},
        {"x { a = f(1_0); }", "t.cfg(1:11): cannot convert '1_0' to a 32-bit integer"},
    };
    for (const auto& [text, error] : cases) {
        try {
            parseConfigText(text, "t.cfg");
            ADD_FAILURE() << text;
        } catch (const ConversionException& e) {
            EXPECT_EQ(e.what(), error);
        }
    }
}

TEST(WidgetConfig, PropBlocks) {
    auto [p0, c0] = parsePropBlock("");
    EXPECT_TRUE(p0.empty());
    EXPECT_TRUE(c0.empty());
    auto [p1, c1] = parsePropBlock("a = 1; new Label l;");
    ASSERT_EQ(p1.size(), 1u);
    EXPECT_EQ(p1[0].name, "a");
    ASSERT_EQ(c1.size(), 1u);
    EXPECT_EQ(c1[0]->name, "l");
    EXPECT_EQ(c1[0]->typeName, "Label");
    // Errors count the two characters put in front of the text.
    try {
        parsePropBlock("a = ;");
        FAIL();
    } catch (const ParserException& e) {
        EXPECT_EQ(e.line(), 1u);
        // The semicolon is the fifth character of the text, and the two added in front move it to
        // column 7.
        EXPECT_EQ(e.column(), 7u);
        EXPECT_EQ(e.fileName(), "");
    }
    EXPECT_THROW(parsePropBlock("a = 1_2;"), ConversionException);
}

TEST(WidgetConfig, NumberReaders) {
    const auto vec = [](std::string_view text) { return vec2FromConfigValue(valueOf(text)); };
    EXPECT_EQ(vec("s = 100 20;").x, 100.0f);
    EXPECT_EQ(vec("s = 100 20;").y, 20.0f);
    EXPECT_EQ(vec("s = 1.5 2;").x, 1.5f);
    EXPECT_EQ(vec("s = 1.5 2;").y, 2.0f);
    // Numbers after the second are ignored, while a single number is an error.
    EXPECT_EQ(vec("s = 1 2 3;").y, 2.0f);
    EXPECT_EQ(floatFromConfigValue(valueOf("s = 3;")), 3.0f);
    EXPECT_EQ(floatFromConfigValue(valueOf("s = -.25;")), -0.25f);
    // Wrong kinds are errors that name the problem.
    for (const char* text : {"s = 1;", "s = x;", "s = 1 x;", "s = { a = 1; }", "s = f(1, 2);"})
        EXPECT_THROW(vec(text), ConfigValueException) << text;
    // A Bool does not count as 1 or 0, and a list is refused even though its first element is a
    // number.
    for (const char* text : {"s = x;", "s = true;", "s = 1 2;"})
        EXPECT_THROW(floatFromConfigValue(valueOf(text)), ConfigValueException) << text;
    try {
        // The first loop has shown that this text throws, so only the message is compared here. It
        // names the kind of the offending element, String, not that of the Complex around it.
        vec("s = 1 x;");
    } catch (const ConfigValueException& e) {
        EXPECT_STREQ(e.what(), "configuration value is String, expected a number (Int or Float)");
    }
}

// Three lists of 50000 items each go through the parser. A conversion that recursed once per item
// would need a stack that many frames deep.
TEST(WidgetConfig, LongBodiesConvert) {
    std::string text = "x {";
    for (int i = 0; i < 50000; ++i)
        text += " a" + std::to_string(i) + " = " + std::to_string(i) + ";";
    for (int i = 0; i < 50000; ++i) text += " w" + std::to_string(i) + ";";
    text += " v =";
    for (int i = 0; i < 50000; ++i) text += " 1";
    text += "; }";
    const auto cfg = parseConfigText(text, "t.cfg");
    ASSERT_NE(cfg, nullptr);
    const WidgetSpec& x = *cfg->widgets.at(0);
    // The 50000 numbered assignments plus v. Although v is written after all the entries, it is
    // the last of the assignments, because entries are kept in a list of their own.
    ASSERT_EQ(x.props.size(), 50001u);
    EXPECT_EQ(x.props[49999].name, "a49999");
    EXPECT_EQ(x.props[49999].value.asInt(), 49999);
    EXPECT_EQ(x.children.size(), 50000u);
    EXPECT_EQ(x.props.back().value.asComplex().length(), 50000u);
}
