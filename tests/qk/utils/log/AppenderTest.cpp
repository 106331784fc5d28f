/*
 * Checks how log appenders lay out a line and how AppenderList creates them by name. Stream
 * appenders are given a StringStream, which collects the output for exact comparison, while the
 * buffer appender is read back through its own text. Options arrive as "key:value" strings, are
 * cut by splitOption and passed to setOption. The list tests use AppenderList::create, which
 * follows presets down to a registered kind and applies their options on the way.
 */
#include "qk/utils/log/Appender.hpp"

#include <gtest/gtest.h>

#include "LogTestSupport.hpp"
#include "qk/utils/log/BufferAppender.hpp"
#include "qk/utils/log/ConsoleAppender.hpp"
#include "qk/utils/log/ConsoleErrorAppender.hpp"
#include "qk/utils/log/StreamAppender.hpp"
#include "support/TempDir.hpp"

namespace {

// A stream that keeps what it is given, for exact comparisons.
class StringStream final : public qk::OutputStream {
public:
    void write(std::string_view t) override { text += t; }
    void flush() override { ++flushes; }
    std::string text;
    int flushes = 0;
};

TEST(Appender, SplitOptionAtTheFirstColon) {
    struct Case {
        const char* text;
        const char* key;
        const char* value;
    } cases[] = {
        {"printtime:true", "printtime", "true"},
        {"filename:C:\\logs\\a.log", "filename", "C:\\logs\\a.log"},
        {"timepattern:{:HH:mm:ss}", "timepattern", "{:HH:mm:ss}"},
        {"printtime", "printtime", ""},
        {":x", "", "x"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const auto [k, v] = qk::splitOption(c.text);
        EXPECT_EQ(k, c.key) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

struct LineCase {
    const char* name;
    std::vector<const char*> options;
    const char* logName;
    const char* want;
};

TEST(StreamAppender, LineLayout) {
    // Holds the time at 14:03:59.250, without which the expected lines could not be fixed.
    qktest::FixedClock clock;
    // The parts come in a fixed order: name, time, level, message. The name is padded on the left
    // to 10 characters and never cut: Trace gets five blanks, while ImageDebug just fits. A switch
    // is on only for the exact text true, and a pattern without a placeholder is printed as it is.
    const LineCase cases[] = {
        {"no options", {}, "ImageDebug", "msg\r\n"},
        {"all parts",
         {"printloggername:true", "printtime:true", "printlevels:true"},
         "ImageDebug",
         "<ImageDebug>[14:03:59]   Info: msg\r\n"},
        {"short log name padded", {"printloggername:true"}, "Trace", "<     Trace>msg\r\n"},
        {"long log name whole",
         {"printloggername:true"},
         "AVeryLongLogName",
         "<AVeryLongLogName>msg\r\n"},
        {"only exactly true counts",
         {"printtime:TRUE", "printlevels:yes", "printloggername:1"},
         "L",
         "msg\r\n"},
        {"time pattern keeps colons",
         {"printtime:true", "timepattern:{:HH:mm:ss.fff}"},
         "L",
         "[14:03:59.250] msg\r\n"},
        {"pattern without placeholder",
         {"printtime:true", "timepattern:now"},
         "L",
         "[now] msg\r\n"},
        {"later option wins", {"printlevels:true", "printlevels:false"}, "L", "msg\r\n"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        StringStream s;
        qk::StreamAppender a;
        a.setStream(&s);
        for (const char* o : c.options) {
            const auto [k, v] = qk::splitOption(o);
            EXPECT_TRUE(a.setOption(k, v));
        }
        a.write("msg", 5, 9, "Info", c.logName);
        EXPECT_EQ(s.text, c.want);
        // The stream is new in each case, so one flush means one for the single line written.
        EXPECT_EQ(s.flushes, 1) << "every line is flushed";
    }
}

TEST(StreamAppender, IndentationAndUnknownOptions) {
    StringStream s;
    qk::StreamAppender a;
    a.setStream(&s);
    EXPECT_FALSE(a.setOption("filename", "x"));
    EXPECT_FALSE(a.setOption("PrintTime", "true")) << "keys are case-sensitive";
    // Each level indents by four blanks, so two give the eight before "deep". One unindent too
    // many must not go below zero, or a later indent would have no effect.
    a.indent();
    a.indent();
    a.write("deep", 0, 1, "L", "N");
    a.unindent();
    a.unindent();
    a.unindent();  // never below nothing
    a.write("flat", 0, 1, "L", "N");
    a.newline();
    EXPECT_EQ(s.text, "        deep\r\nflat\r\n\r\n");
    // An appender without a stream raises an exception on writing instead of dropping the line.
    qk::StreamAppender none;
    EXPECT_THROW(none.write("x", 0, 1, "L", "N"), qk::AppenderException);
}

TEST(BufferAppender, OwnSimplerLayout) {
    qk::BufferAppender b;
    b.indent();
    b.write("a", 5, 9, "Info", "ImageDebug");
    b.write("b", 5, 9, "Info", "ImageDebug");
    b.unindent();
    // One more than was indented, so the last line starts at the margin. Lines here end in a plain
    // \n and leave out name, time and level, and the option for the time is not accepted.
    b.unindent();
    b.write("c", 5, 9, "Info", "ImageDebug");
    EXPECT_EQ(b.text(), "    a\n    b\nc\n");
    EXPECT_FALSE(b.setOption("printtime", "true"));
}

TEST(ConsoleAppenders, WriteToTheProcessStreams) {
    qk::ConsoleAppender out;
    qk::ConsoleErrorAppender err;
    EXPECT_EQ(out.stream, &qk::stdOut());
    EXPECT_EQ(err.stream, &qk::stdErr());
    // Starts after the appenders were made and catches standard output only, so err is checked by
    // its stream pointer and never written to.
    qktest::CaptureStdout capture;
    out.write("to stdout", 5, 9, "Info", "ImageDebug");
    EXPECT_EQ(capture.finish(), "to stdout\r\n");
}

TEST(AppenderList, KindsRegisterOnceUnderTheirShortName) {
    const auto& kinds = qk::AppenderList::instance().kinds;
    for (const char* k : {"ConsoleAppender", "ConsoleErrorAppender", "ColorConsoleAppender",
                          "FileAppender", "HTMLAppender", "BufferAppender"})
        EXPECT_EQ(kinds.count(k), 1u) << k;
    // StreamAppender is the common base for layout and is not offered as a kind by name.
    EXPECT_EQ(kinds.count("StreamAppender"), 0u);
    EXPECT_EQ(kinds.at("ConsoleAppender").fullName, "qk.utils.log.ConsoleAppender.ConsoleAppender");

    // The key is the part after the last dot, so both names below come down to Buffer. The first
    // registration stays and the second is ignored, which the type made by create confirms.
    qk::AppenderList list;
    list.registerKind("a.b.Buffer",
                      [] { return std::unique_ptr<qk::Appender>(new qk::BufferAppender); });
    list.registerKind("x.y.Buffer",
                      [] { return std::unique_ptr<qk::Appender>(new qk::ConsoleAppender); });
    ASSERT_EQ(list.kinds.size(), 1u);
    EXPECT_EQ(list.kinds.at("Buffer").fullName, "a.b.Buffer");
    EXPECT_NE(dynamic_cast<qk::BufferAppender*>(list.create("Buffer").get()), nullptr);
    EXPECT_THROW(list.create("Nothing"), qk::AppenderException);
}

TEST(AppenderList, PresetChainsApplyInnerOptionsFirst) {
    qk::AppenderList list = qktest::freshList();
    list.presets["Inner"] = {"ConsoleAppender", {"printlevels:true", "timepattern:{:HH}"}};
    // Outer leads to Inner and that to ConsoleAppender. The inner options are applied first, so
    // the outer time pattern replaces {:HH} while the inner printlevels stays. An option the
    // appender refuses does not make create fail.
    list.presets["Outer"] = {"Inner", {"timepattern:{:mm}", "unknown:ignored"}};
    // A preset wins over a kind of the same name.
    list.presets["ConsoleErrorAppender"] = {"ConsoleAppender", {}};
    auto a = list.create("Outer");
    auto* s = dynamic_cast<qk::StreamAppender*>(a.get());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->showLevels);
    EXPECT_EQ(s->timePattern, "{:mm}");
    auto e = list.create("ConsoleErrorAppender");
    // Standard output instead of standard error proves that the preset was taken, not the kind of
    // that name.
    EXPECT_EQ(dynamic_cast<qk::StreamAppender*>(e.get())->stream, &qk::stdOut());
}

TEST(AppenderList, PresetCyclesAreRefused) {
    qk::AppenderList list = qktest::freshList();
    list.presets["Self"] = {"Self", {}};
    list.presets["A"] = {"B", {}};
    list.presets["B"] = {"C", {}};
    list.presets["C"] = {"A", {}};
    // D is not part of the cycle but leads into it, so comparing with the starting name alone
    // would not end the search.
    list.presets["D"] = {"A", {}};
    for (const char* name : {"Self", "A", "B", "D"})
        EXPECT_THROW(list.create(name), qk::AppenderException) << name;
    // A chain of distinct presets is no cycle.
    list.presets["Base"] = {"BufferAppender", {}};
    list.presets["Top"] = {"Base", {}};
    EXPECT_NO_THROW(list.create("Top"));
}

}  // namespace
