// The layer's start-up: the logs' coloured console goes through SetConsoleTextAttribute.
#include "qk/platform/win32/Modules.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "qk/core/Output.hpp"
#include "qk/platform/win32/Kernel.hpp"
#include "qk/platform/win32/Terminal.hpp"
#include "qk/utils/log/ColorConsoleAppender.hpp"
#include "qk/utils/log/ConsoleColor.hpp"
#include "qk/utils/log/LogTestSupport.hpp"
#include "support/TestModules.hpp"

void qkAddTestModules(qk::Startup& s) { qk::win32::addWin32Modules(s); }

namespace qk::win32 {
namespace {

TEST(Win32Modules, StartUpAddsTheFrameworkFirst) {
    EXPECT_TRUE(startup().has("qk.utils.log.Log"));
    EXPECT_TRUE(startup().has("qk.platform.win32"));
}

TEST(Win32Modules, ColouredLinesUseTheLayersConsoleCall) {
    test::StdoutTerminal terminal;
    ASSERT_TRUE(terminal.ok());
    ColorConsoleAppender appender;
    appender.write("careful", 3, 9, "Warn", "ImageDebug");
    terminal.restore();
    // The layer's sequences leave a black background out; the framework's stand-in writes 49.
    const std::string want = "\x1b[0;93mcareful\r\n\x1b[0;97m";
    EXPECT_EQ(terminal.read(want.size()), want);
}

TEST(Win32Modules, RedirectedOutputGetsNoColourWhateverTheFrameworkIsTold) {
    // The framework's test switch makes its stand-in colour any stream; the layer asks the
    // system, so a redirected standard output stays plain.
    forceTerminal(true);
    qktest::CaptureStdout capture;
    ColorConsoleAppender appender;
    appender.write("plain", 3, 9, "Error", "ImageDebug");
    const std::string got = capture.finish();
    forceTerminal(std::nullopt);
    EXPECT_EQ(got, "plain\r\n");
}

// A stream that is no console handle.
class StringStream final : public OutputStream {
public:
    void write(std::string_view t) override { text.append(t); }
    void flush() override {}
    std::string text;
};

TEST(Win32Modules, OnlyTheTwoStandardStreamsAreConsoles) {
    forceTerminal(true);
    StringStream other;
    EXPECT_FALSE(setConsoleTextAttribute(other, 0x0C));
    forceTerminal(std::nullopt);
    EXPECT_TRUE(other.text.empty());
}

}  // namespace
}  // namespace qk::win32
