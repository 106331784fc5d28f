/*
 * Checks the logs from a single call up to start-up from debug.cfg. An appender is attached with a
 * level name, the log keeps the lowest attached level as its threshold, and a call below that
 * evaluates none of its deferred arguments; a call that passes goes to the appenders whose own
 * level it reaches. The configuration tests let configureLog build presets and appenders from a
 * file, then compare the complaints printed and the lines produced. Broken entries are reported
 * and skipped one by one, whereas an unreadable file is dropped whole and silently.
 */
#include "qk/utils/log/Log.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>

#include "LogTestSupport.hpp"
#include "qk/utils/log/BufferAppender.hpp"
#include "qk/utils/log/ColorConsoleAppender.hpp"
#include "qk/utils/log/ConsoleColor.hpp"
#include "support/AllocationCounter.hpp"
#include "support/TempDir.hpp"

namespace {

using qktest::TempDir;

// A buffer appender that also records the level names it was given.
class Recorder final : public qk::BufferAppender {
public:
    // Records first and then forwards to the base class, so text() still holds the plain messages
    // beside the detailed record in seen.
    void write(std::string_view message, std::int32_t level, std::int32_t levelCount,
               std::string_view levelName, std::string_view logName) override {
        seen += std::string(levelName) + ":" + std::string(message) + "/" +
                std::to_string(levelCount) + "/" + std::string(logName) + ";";
        qk::BufferAppender::write(message, level, levelCount, levelName, logName);
    }
    std::string seen;
};

// The log owns both appenders once they are added, so the raw pointers are valid just as long as
// log is.
struct Attached {
    qk::ImageDebugLog log;
    Recorder* info;
    Recorder* warn;
    Attached() {
        log.logName = "ImageDebug";
        auto a = std::make_unique<Recorder>();
        auto b = std::make_unique<Recorder>();
        // Taken before the moves below, which leave the unique_ptrs empty.
        info = a.get();
        warn = b.get();
        log.addAppender(std::move(a), "Info");
        log.addAppender(std::move(b), "Warn");
    }
};

// Levels run from Debug4 at 0 to Fatal at 8. With appenders at Info, 5, and Warn, 6, the threshold
// is the lower one, so debug4 and trace pass to neither.
TEST(GlobalLog, ThresholdAndRouting) {
    Attached t;
    EXPECT_EQ(t.log.threshold, 5);
    int evaluated = 0;
    // The log itself invokes a callable argument, so the counter shows whether a call got as far
    // as needing its text.
    auto arg = [&] {
        ++evaluated;
        return "x";
    };
    t.log.debug4("d {}", arg);
    t.log.trace("t {}", arg);
    EXPECT_EQ(evaluated, 0);
    t.log.info("i {}", arg);
    t.log.warn("w {}", arg);
    t.log.fatal("f {}", arg);
    // Three and not five: warn and fatal each reach both appenders but share one evaluation.
    EXPECT_EQ(evaluated, 3) << "each passing call evaluates its argument once";
    EXPECT_EQ(t.info->seen, "Info:i x/9/ImageDebug;Warn:w x/9/ImageDebug;Fatal:f x/9/ImageDebug;");
    EXPECT_EQ(t.warn->seen, "Warn:w x/9/ImageDebug;Fatal:f x/9/ImageDebug;");
}

TEST(GlobalLog, TraceLevelReceivesTraceAndAbove) {
    qk::ImageDebugLog log;
    auto r = std::make_unique<Recorder>();
    Recorder* rec = r.get();
    log.addAppender(std::move(r), "Trace");
    log.debug4("1");
    log.debug3("2");
    log.debug2("3");
    log.debug1("4");
    log.trace("5");
    log.info("6");
    log.warn("7");
    log.error("8");
    log.fatal("9");
    // Digits 1 to 4 come from the four debug levels, 0 to 3, which lie under Trace at 4.
    EXPECT_EQ(rec->text(), "5\n6\n7\n8\n9\n");
}

TEST(GlobalLog, UnknownLevelNameAttachesNothing) {
    qk::ImageDebugLog log;
    // Level names match exactly, so other case, a trailing space, an empty name and a number past
    // Debug4 are refused.
    for (const char* level : {"info", "INFO", "", "Debug5", "Info "}) {
        EXPECT_THROW(log.addAppender(std::make_unique<Recorder>(), level), qk::LogException)
            << level;
    }
    EXPECT_TRUE(log.appenders.empty());
    // Without appenders the threshold equals the number of levels, 9 here and 4 for the trace log
    // below. No level reaches it, so nothing passes.
    EXPECT_EQ(log.threshold, 9);
    qk::TraceLog trace;
    EXPECT_EQ(trace.threshold, 4);
    trace.addAppender(std::make_unique<Recorder>(), "Warn");
    EXPECT_EQ(trace.threshold, 1);
    // Fatal ranks above Warn, and attaching it later must not raise the threshold, or the Warn
    // appender would lose its own lines.
    trace.addAppender(std::make_unique<Recorder>(), "Fatal");
    EXPECT_EQ(trace.threshold, 1) << "the threshold only decreases";
}

// These arguments are plain expressions, which an ordinary function call would evaluate regardless
// of level, so the macro has to test the level before it reaches them.
TEST(GlobalLog, MacroEvaluatesArgumentsOnlyWhenPassing) {
    Attached t;
    int evaluated = 0;
    auto costly = [&] {
        ++evaluated;
        return 7;
    };
    QK_LOG(t.log, Debug4, "never {}", costly());
    QK_LOG(t.log, Trace, "never {}", costly());
    EXPECT_EQ(evaluated, 0);
    QK_LOG(t.log, Warn, "n={} s={}", costly(), "two");
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(t.warn->text(), "n=7 s=two\n");
}

TEST(GlobalLog, DisabledCallsAllocateNothing) {
    Attached t;
    // Far too long for a small-string buffer, so a single stray copy shows up in the count.
    const std::string big(1000, 'x');
    // Created after the log and the string, so that their own allocations are not counted.
    qk::test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i) {
        // Covers both routes: the macro skips its expressions, and the method below gets a lambda
        // that it does not call.
        QK_LOG(t.log, Debug4, "{} {}", big, std::string(big));
        t.log.debug1("{}", [&] { return std::string(big); });
    }
    EXPECT_EQ(counter.count(), 0);
    t.log.info("{}", [&] { return std::string(big); });
    EXPECT_GT(counter.count(), 0) << "the counter works";
}

// list and log live for the whole test, so a second configure in one test works on what the first
// left behind. The clock is fixed because lines with printtime carry the time.
class ConfigureLog : public ::testing::Test {
protected:
    TempDir dir;
    qktest::FixedClock clock;
    qk::AppenderList list = qktest::freshList();
    qk::ImageDebugLog log;

    // Configures as start-up does, with the output of the run captured.
    bool configure(const std::string& cfg, std::string& out) {
        // An empty text writes nothing, which leaves debug.cfg missing or as the test has set it
        // up, for instance as a link.
        if (!cfg.empty()) TempDir::write("debug.cfg", cfg);
        // Started before configuring, because complaints about broken chunks go to standard output
        // and belong in out.
        qktest::CaptureStdout capture;
        const bool ok = log.configureLog("ImageDebug", "debug.cfg", list);
        log.logName = "ImageDebug";
        out = capture.finish();
        return ok;
    }
};

TEST_F(ConfigureLog, MissingOrBrokenFileIsSilent) {
    int evaluated = 0;
    std::string out;
    // First no file at all, then one whose braces are not closed.
    EXPECT_FALSE(configure("", out));
    EXPECT_FALSE(configure(
        "ImageDebug = {\n Appender = { log = true, name = 'ConsoleAppender', level = 'Info' \n",
        out));
    EXPECT_EQ(out, "");
    // Nothing was attached, so the threshold is still above each level and not even fatal
    // evaluates its argument.
    log.debug4("x {}", [&] { return ++evaluated; });
    log.fatal("x {}", [&] { return ++evaluated; });
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(log.appenders.empty());
}

// A debug.cfg that is a FIFO, or /dev/zero, or that includes one, would hang start-up: it is
// an unreadable file, ignored silently, and the run goes on without appenders.
TEST_F(ConfigureLog, FifoAndDeviceAreIgnoredAtOnce) {
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    // A valid chunk that would attach an appender by itself, so an empty list shows that a bad
    // include rejects the whole file.
    const std::string good =
        "ImageDebug = {\n Appender = { log = true, name = 'BufferAppender', level = 'Info' }\n}\n";
    const std::pair<const char*, const char*> cases[] = {
        {"fifo", nullptr},
        {"device", nullptr},
        {"include of a fifo", "(include 'pipe')"},
        {"include of a device", "(include '/dev/zero')"},
    };
    for (const auto& [name, include] : cases) {
        SCOPED_TRACE(name);
        // Removes the link, not its target. A leftover link would make the next symlink call fail,
        // or send the text of the include cases through to the device. The first pass finds
        // nothing to remove, so the result is not checked.
        std::remove("debug.cfg");
        if (!include) {
            ASSERT_EQ(::symlink(std::string(name) == "fifo" ? "pipe" : "/dev/zero", "debug.cfg"),
                      0);
        }
        std::string out;
        EXPECT_FALSE(configure(include ? good + "x = " + include + "\n" : "", out));
        EXPECT_EQ(out, "");
        EXPECT_TRUE(log.appenders.empty());
    }
}

TEST_F(ConfigureLog, EveryKindByteExact) {
    // Old content in both files tells truncating from appending: the entry for fresh.log sets
    // override and the one for kept.log does not.
    TempDir::write("fresh.log", "old\r\n");
    TempDir::write("kept.log", "old\r\n");
    const std::string cfg = R"(// Two presets in a chain, and a broken one.
PresetAppender = {
  name = 'Timed'
  base = 'ConsoleAppender'
  option = 'printtime:true'
}
PresetAppender = {
  name = 'TimedLevels'
  base = 'Timed'
  option = 'printlevels:true'
  option = 'printloggername:true'
}
PresetAppender = { name = 'NoBase' }
PresetAppender = 'not a chunk'
ImageDebug = {
  Appender = { log = true, name = 'TimedLevels', level = 'Info' }
  Appender = { log = true, name = 'FileAppender', option = 'filename:fresh.log', option = 'override:true', level = 'Warn' }
  Appender = { log = true, name = 'FileAppender', option = 'filename:kept.log', option = 'printlevels:true', level = 'Debug4' }
  Appender = { log = true, name = 'HTMLAppender', option = 'filename:log.html', option = 'printlevels:true', level = 'Trace' }
  Appender = { log = true, name = 'ColorConsoleAppender', option = 'color:Error:FOREGROUND_RED', level = 'Error' }
  Appender = { log = false, name = 'NoSuchKind' }
  Appender = { log = true, name = 'ConsoleAppender', level = 'info' }
  Appender = { log = true, name = 'NoSuchKind', level = 'Info' }
  Appender = { log = true, name = 'ColorConsoleAppender', option = 'color:Warn:RED', level = 'Info' }
  Appender = { log = true, name = 'NoBase', level = 'Info' }
  Appender = { name = 'ConsoleAppender', level = 'Info' }
  Appender = { log = 'yes', name = 'ConsoleAppender', level = 'Info' }
}
)";
    // Held off until the lines are written, so the color appender adds no escape sequences to the
    // compared text.
    qk::forceTerminal(false);
    std::string out;
    ASSERT_TRUE(configure(cfg, out));
    // Two presets fail, one without a base and one that is text. Six entries fail: a lower-case
    // level, an unknown kind, an unknown color flag, the preset rejected before, a missing log key
    // and a log key that is text. The entry with log = false also names an unknown kind but is
    // skipped without a word.
    EXPECT_EQ(out,
              "Broken PresetAppender chunk\r\n"
              "Broken PresetAppender chunk\r\n"
              "Broken Appender chunck\r\n"
              "Broken Appender chunck\r\n"
              "Broken Appender chunck\r\n"
              "Broken Appender chunck\r\n"
              "Broken Appender chunck\r\n"
              "Broken Appender chunck\r\n");
    // The first five entries survive, and the one for kept.log at Debug4 pulls the threshold down
    // to 0.
    EXPECT_EQ(log.appenders.size(), 5u);
    EXPECT_EQ(log.threshold, 0);

    qktest::CaptureStdout capture;
    log.debug4("d4 {}", "x");
    log.info("info {}", "x");
    log.warn("warn {}", "x");
    log.error("error {}", "x");
    const std::string console = capture.finish();
    qk::forceTerminal(std::nullopt);
    // The error line appears twice: decorated by the preset chain, where TimedLevels adds its
    // options to those of Timed, and bare from the color appender, which starts at Error.
    EXPECT_EQ(console,
              "<ImageDebug>[14:03:59]   Info: info x\r\n"
              "<ImageDebug>[14:03:59]   Warn: warn x\r\n"
              "<ImageDebug>[14:03:59]  Error: error x\r\n"
              "error x\r\n");
    EXPECT_EQ(TempDir::read("fresh.log"), "warn x\r\nerror x\r\n");
    // Level names are padded on the left to six characters, the length of Debug4, so Info gets two
    // spaces.
    EXPECT_EQ(TempDir::read("kept.log"),
              "old\r\nDebug4: d4 x\r\n  Info: info x\r\n  Warn: warn x\r\n Error: error x\r\n");
    // Attached at Trace, so the debug line is absent.
    EXPECT_EQ(TempDir::read("log.html"),
              "<HEAD></HEAD>"
              " &nbsp;&nbsp;<p> [] <font color=\"#0000CD\">Info</font> : <font "
              "color=\"#0000CD\">info x</font> </p> "
              " &nbsp;&nbsp;<p> [] <font color=\"#FFA500\">Warn</font> : <font "
              "color=\"#FFA500\">warn x</font> </p> "
              " &nbsp;&nbsp;<p> [] <font color=\"#FF0000\">Error</font> : <font "
              "color=\"#FF0000\">error x</font> </p> ");
}

// Preset options are applied first and the entry's own after them, so the later override:false
// wins and the old line stays.
TEST_F(ConfigureLog, EntryOptionsComeAfterPresetOptions) {
    TempDir::write("p.log", "old\r\n");
    std::string out;
    ASSERT_TRUE(configure(R"(
PresetAppender = { name = 'Trunc', base = 'FileAppender', option = 'override:true', option = 'filename:p.log' }
ImageDebug = {
  Appender = { log = true, name = 'Trunc', option = 'override:false', level = 'Info' }
}
)",
                          out));
    EXPECT_EQ(out, "");
    log.info("new");
    EXPECT_EQ(TempDir::read("p.log"), "old\r\nnew\r\n");
}

// A chain that comes back to itself, directly or through another preset, must end as a broken
// entry instead of looping forever. The presets themselves draw no complaint, and the entry after
// the two broken ones is still attached.
TEST_F(ConfigureLog, PresetCycleIsABrokenEntry) {
    std::string out;
    ASSERT_TRUE(configure(R"(
PresetAppender = { name = 'A', base = 'B' }
PresetAppender = { name = 'B', base = 'A' }
PresetAppender = { name = 'Me', base = 'Me', option = 'printlevels:true' }
ImageDebug = {
  Appender = { log = true, name = 'A', level = 'Info' }
  Appender = { log = true, name = 'Me', level = 'Info' }
  Appender = { log = true, name = 'BufferAppender', level = 'Warn' }
}
)",
                          out));
    EXPECT_EQ(out, "Broken Appender chunck\r\nBroken Appender chunck\r\n");
    EXPECT_EQ(log.appenders.size(), 1u);
    // Warn is 6; the failed Info entries must not have lowered it to 5.
    EXPECT_EQ(log.threshold, 6);
}

// Color flags are checked when an entry applies the options, not when the preset is read, so the
// complaint names an Appender chunk.
TEST_F(ConfigureLog, UnknownColorFlagFromAPresetBreaksTheEntry) {
    std::string out;
    ASSERT_TRUE(configure(R"(
PresetAppender = { name = 'Loud', base = 'ColorConsoleAppender', option = 'color:Warn:FOREGROUND_RED|RED' }
PresetAppender = { name = 'Fine', base = 'ColorConsoleAppender', option = 'color:Warn:FOREGROUND_RED' }
ImageDebug = {
  Appender = { log = true, name = 'Loud', level = 'Info' }
  Appender = { log = true, name = 'Fine', level = 'Warn' }
}
)",
                          out));
    EXPECT_EQ(out, "Broken Appender chunck\r\n");
    ASSERT_EQ(log.appenders.size(), 1u);
    // Index 0 is the Fine entry, since a failed entry leaves no gap in the list.
    auto* c = dynamic_cast<qk::ColorConsoleAppender*>(log.appenders[0].appender.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->attributeFor("Warn"), 0x04);
}

// The first appender truncates the file and keeps it open. The second fails to open it, which
// breaks just its own entry, and the first goes on writing.
TEST_F(ConfigureLog, TwoAppendersOnOneFileKeepTheFirst) {
    TempDir::write("one.log", "old\r\n");
    std::string out;
    ASSERT_TRUE(configure(R"(
ImageDebug = {
  Appender = { log = true, name = 'FileAppender', option = 'filename:one.log', option = 'override:true', level = 'Info' }
  Appender = { log = true, name = 'FileAppender', option = 'filename:one.log', option = 'override:true', level = 'Info' }
}
)",
                          out));
    log.info("first");
    EXPECT_EQ(out, "Broken Appender chunck\r\n");
    EXPECT_EQ(TempDir::read("one.log"), "first\r\n");
}

// The file is opened before the level name is looked up, so an entry that fails on its level has
// already emptied the file although nothing is attached.
TEST_F(ConfigureLog, FileAppenderBrokenAtItsLevelHasMadeItsFile) {
    TempDir::write("lvl.log", "old\r\n");
    std::string out;
    ASSERT_TRUE(
        configure("ImageDebug = { Appender = { log = true, name = 'FileAppender', option = "
                  "'filename:lvl.log', "
                  "option = 'override:true', level = 'Loud' } }",
                  out));
    EXPECT_EQ(out, "Broken Appender chunck\r\n");
    EXPECT_TRUE(log.appenders.empty());
    EXPECT_EQ(TempDir::read("lvl.log"), "");
}

// Presets are registered even when the log has no chunk of its own, so they stay in the list
// though configureLog returns false.
TEST_F(ConfigureLog, NoChunkForTheLogKeepsThePresets) {
    std::string out;
    EXPECT_FALSE(configure(
        "PresetAppender = { name = 'Kept', base = 'BufferAppender' }\nOther = {}\n", out));
    EXPECT_EQ(out, "No ImageDebug chunk in debug cfg\r\n");
    ASSERT_EQ(list.presets.count("Kept"), 1u);
    EXPECT_EQ(list.presets.at("Kept").base, "BufferAppender");
    // The key exists but holds text, which counts the same as no chunk.
    EXPECT_FALSE(configure("ImageDebug = 'text'\n", out));
    EXPECT_EQ(out, "No ImageDebug chunk in debug cfg\r\n");
}

// The later preset takes over whole, base and options alike. Its options are stored as plain text,
// so x:y passes although no entry ever applies it. An empty log chunk is enough for success.
TEST_F(ConfigureLog, LaterPresetOfTheSameNameReplaces) {
    std::string out;
    ASSERT_TRUE(configure(R"(
PresetAppender = { name = 'P', base = 'ConsoleAppender' }
PresetAppender = { name = 'P', base = 'BufferAppender', option = 'x:y', option = 'a:b:c' }
ImageDebug = {}
)",
                          out));
    EXPECT_EQ(list.presets.at("P").base, "BufferAppender");
    EXPECT_EQ(list.presets.at("P").options, (std::vector<std::string>{"x:y", "a:b:c"}));
}

// Reads the configuration from the data folder, so a broken entry, a second appender or a
// different level there fails this test.
TEST(LogStartup, LogsAreNamedAndShippedConfigParses) {
    EXPECT_EQ(qk::imageDebug.logName, "ImageDebug");
    EXPECT_EQ(qk::traceLog.logName, "Trace");
    qk::ImageDebugLog log;
    qk::AppenderList list = qktest::freshList();
    // The game's data folder sits beside tests/ in the source tree.
    std::string shipped = QK_TEST_DATA;
    // Cuts the path at its last /tests/data, so QK_TEST_DATA has to contain that part for the
    // result to point beside tests/.
    shipped = shipped.substr(0, shipped.rfind("/tests/data")) + "/data/debug.cfg";
    qktest::CaptureStdout capture;
    const bool ok = log.configureLog("ImageDebug", shipped, list);
    EXPECT_EQ(capture.finish(), "");
    ASSERT_TRUE(ok) << shipped;
    ASSERT_EQ(log.appenders.size(), 1u);
    EXPECT_EQ(log.threshold, qk::ImageDebugLog::Info);
    EXPECT_NE(dynamic_cast<qk::ColorConsoleAppender*>(log.appenders[0].appender.get()), nullptr);
}

}  // namespace
