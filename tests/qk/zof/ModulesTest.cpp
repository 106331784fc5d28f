// The platform layer's start-up, as the headless test main runs it.
#include "qk/zof/Modules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "dynload/devil/il.hpp"
#include "dynload/freetype/ft.hpp"
#include "qk/input/Input.hpp"
#include "qk/platform/win32/User.hpp"
#include "qk/zof/platform/Win32.hpp"
#include "support/TestModules.hpp"

// These tests run as if there were no display, whatever the shell has: the start-up's priming
// window then opens nothing, and the tests of failing window creation see no server.
void qkAddTestModules(qk::Startup& s) {
    unsetenv("DISPLAY");
    qk::addPlatformModules(s);
}

namespace {

TEST(PlatformModules, EveryModuleComesAfterWhatItNeeds) {
    qk::Startup s;
    qk::addPlatformModules(s);
    const std::vector<std::string_view> names = s.names();
    const std::vector<std::string_view> order = {
        "qk.utils.log.Appender",
        "qk.utils.log.Log",
        "qk.platform.win32",
        "dynload.util.loader",
        "dynload.freetype.ft",
        "dynload.devil.il",
        "qk.input.Input",
        "qk.zof.platform.Win32",
        "qk.zof.ext.WGL_EXT_extensions_string",
        "qk.zof.ext.WGL_ARB_pixel_format",
        "qk.zof.backend.native.Win32",
    };
    EXPECT_EQ(names, order);
}

TEST(PlatformModules, TheTestMainStartedThemAll) {
    qk::Startup all;
    qk::addPlatformModules(all);
    for (std::string_view name : all.names()) EXPECT_TRUE(qk::startup().has(name)) << name;

    EXPECT_EQ(dynload::freetype::FreeType.linuxNames, "libfreetype.so.6,libfreetype.so");
    EXPECT_EQ(dynload::devil::DevIL.linuxNames, "libIL.so.1,libIL.so");
    EXPECT_EQ(qk::inputTypeCount, 4);
    EXPECT_EQ(qk::typeIndex<qk::KeyboardInput>, 0);
    EXPECT_EQ(qk::typeIndex<qk::TimeInput>, 3);
    const auto& gl = qk::zof::glLibraryNames();
    EXPECT_NE(std::find(gl.begin(), gl.end(), "libGL.so.1"), gl.end());
    // The window class is registered even without a display.
    qk::win32::WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    EXPECT_TRUE(qk::win32::GetClassInfoExA(qk::win32::GetModuleHandleA(nullptr), "ZofWindow", &wc));
}

}  // namespace
