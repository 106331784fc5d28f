// The platform layer's start-up under a display, as the display test main runs it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "qk/platform/win32/Wgl.hpp"
#include "qk/zof/Modules.hpp"
#include "support/TestModules.hpp"

void qkAddTestModules(qk::Startup& s) { qk::addPlatformModules(s); }

namespace {

TEST(PlatformModulesDisplay, ThePrimingWindowOpenedGlxAtStartUp) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
    EXPECT_TRUE(qk::startup().has("qk.zof.backend.native.Win32"));
    // Once the layer has opened its OpenGL library no other file is taken.
    EXPECT_FALSE(qk::win32::setGlxLibrary("/no/such/folder/libGL.so.1"));
    EXPECT_TRUE(qk::win32::glxAvailable());
}

}  // namespace
