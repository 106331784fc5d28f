/*
 * Checks the colored console appender from option text down to emitted bytes. A color option names
 * a level and some flags, which become an attribute with the foreground in the low four bits and
 * the background in the next four. On a terminal that attribute is written as an ANSI sequence
 * around the line; elsewhere the line stays plain. The tests change two global settings, the
 * forced terminal answer and the attribute handler, and put them back for the tests that follow.
 */
#include "qk/utils/log/ColorConsoleAppender.hpp"

#include <gtest/gtest.h>

#include "LogTestSupport.hpp"
#include "qk/utils/log/ConsoleColor.hpp"

namespace {

// Forces the terminal answer for one scope. The destructor passes nullopt, which lifts the
// override even when an assertion leaves the test early.
struct Terminal {
    explicit Terminal(bool yes) { qk::forceTerminal(yes); }
    ~Terminal() { qk::forceTerminal(std::nullopt); }
};

TEST(ColorConsoleAppender, DefaultAttributesPerLevel) {
    qk::ColorConsoleAppender a;
    struct Case {
        const char* level;
        std::uint16_t attribute;
    } cases[] = {{"Fatal", 0x0C}, {"Error", 0x0C},  {"Warn", 0x0E}, {"Info", 0x0A},
                 {"Trace", 0x0F}, {"Debug4", 0x0F}, {"info", 0x0F}};
    // Lower-case info gets 0x0F, like the levels without a color of their own, because names match
    // by exact case.
    for (const Case& c : cases) EXPECT_EQ(a.attributeFor(c.level), c.attribute) << c.level;
    EXPECT_EQ(a.stream, &qk::stdOut());
}

TEST(ColorConsoleAppender, ColorOption) {
    struct Case {
        const char* value;
        const char* level;
        int attribute;  // -1: the option raises
    } cases[] = {
        {"Warn:FOREGROUND_RED|FOREGROUND_GREEN", "Warn", 0x06},
        {"Info:BACKGROUND_BLUE|BACKGROUND_GREEN|BACKGROUND_RED|BACKGROUND_INTENSITY", "Info", 0xF0},
        {"Debug4:FOREGROUND_BLUE|FOREGROUND_INTENSITY|FOREGROUND_BLUE", "Debug4", 0x09},
        {"Default:FOREGROUND_RED", "Trace", 0x04},
        {"Warn:", "Warn", -1},
        {"Warn:FOREGROUND_PURPLE", "Warn", -1},
        {"Warn: FOREGROUND_RED", "Warn", -1},
        {"Warn:FOREGROUND_RED|", "Warn", -1},
        {"Warn:foreground_red", "Warn", -1},
        {"FOREGROUND_RED", "Warn", -1},
    };
    // Flags combine as bits: red 4 and green 2 give 0x06, while blue 1 named twice beside
    // intensity 8 still gives 0x09.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        qk::ColorConsoleAppender a;
        if (c.attribute < 0) {
            EXPECT_THROW(a.setOption("color", c.value), qk::AppenderException);
        } else {
            EXPECT_TRUE(a.setOption("color", c.value));
            EXPECT_EQ(a.attributeFor(c.level), c.attribute);
        }
    }
    qk::ColorConsoleAppender a;
    EXPECT_TRUE(a.setOption("printlevels", "true"));
    EXPECT_FALSE(a.setOption("filename", "x"));
}

TEST(ColorConsoleAppender, AnsiOnATerminalPlainOtherwise) {
    qk::ColorConsoleAppender a;
    a.setOption("color", "Default:FOREGROUND_RED|FOREGROUND_GREEN|FOREGROUND_BLUE");
    a.setOption("printlevels", "true");
    {
        Terminal t(false);
        qktest::CaptureStdout capture;
        a.write("plain", 6, 9, "Warn", "ImageDebug");
        EXPECT_EQ(capture.finish(), "  Warn: plain\r\n");
    }
    {
        Terminal t(true);
        qktest::CaptureStdout capture;
        // Warn is 0x0E, hence 93. The sequence after the line break is the Default color set
        // above, 0x07, hence 37.
        a.write("warned", 6, 9, "Warn", "ImageDebug");
        a.write("other", 4, 9, "Trace", "ImageDebug");
        EXPECT_EQ(capture.finish(),
                  "\x1b[0;93;49m  Warn: warned\r\n\x1b[0;37;49m"
                  "\x1b[0;37;49m Trace: other\r\n\x1b[0;37;49m");
    }
}

// The attribute has blue as bit 1 and red as bit 4, ANSI the other way round, so 0x01 gives 34 and
// 0x0C gives 91. A zero background becomes 49, the terminal's default, and not 40 for black.
TEST(ConsoleColor, AnsiSequences) {
    struct Case {
        std::uint16_t attribute;
        const char* want;
    } cases[] = {
        {0x0C, "\x1b[0;91;49m"}, {0x0E, "\x1b[0;93;49m"},  {0x0A, "\x1b[0;92;49m"},
        {0x0F, "\x1b[0;97;49m"}, {0x01, "\x1b[0;34;49m"},  {0x00, "\x1b[0;30;49m"},
        {0x1F, "\x1b[0;97;44m"}, {0xC0, "\x1b[0;30;101m"},
    };
    for (const Case& c : cases) EXPECT_EQ(qk::ansiSequence(c.attribute), c.want) << c.attribute;
}

TEST(ConsoleColor, HandlerCanBeReplaced) {
    // Static, so that the captureless lambda can write to it. It holds just the last attribute
    // set.
    static std::uint16_t seen;
    qk::setConsoleTextAttributeFn([](qk::OutputStream&, std::uint16_t attr) {
        seen = attr;
        return true;
    });
    qk::ColorConsoleAppender a;
    qktest::CaptureStdout capture;
    a.write("x", 7, 9, "Error", "ImageDebug");
    capture.finish();
    qk::setConsoleTextAttributeFn(nullptr);
    EXPECT_EQ(seen, 0x0F) << "the default attribute is set again after the line";
}

}  // namespace
