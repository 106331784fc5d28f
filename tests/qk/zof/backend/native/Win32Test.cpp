// The OpenGL window without an X display: defaults, chaining, and a clean creation failure.
#include "qk/zof/backend/native/Win32.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "qk/core/Exception.hpp"

namespace qk::zof {
namespace {

// Points DISPLAY at no server for the test's length.
class NoDisplay : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so code that opens the display in the test body finds
    // this host name.
    void SetUp() override {
        // The value is copied into a string because setenv may invalidate the pointer that getenv
        // returned.
        if (const char* d = std::getenv("DISPLAY")) saved_ = d;
        setenv("DISPLAY", "qk-no-such-host:97", 1);
    }
    void TearDown() override {
        if (saved_)
            setenv("DISPLAY", saved_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    // Empty means DISPLAY was not set at all, so TearDown removes it; a variable set to an empty
    // string is put back as such.
    std::optional<std::string> saved_;
};

TEST(GLWindowFields, StartFromTheirDefaultsAndChain) {
    GLWindow w;
    EXPECT_EQ(w.title(), "qk.zof.GLWindow");
    EXPECT_TRUE(w.decorations());
    EXPECT_FALSE(w.fullscreen());
    EXPECT_FALSE(w.visible());
    EXPECT_FALSE(w.created());
    EXPECT_EQ(w.position().x, win32::CW_USEDEFAULT);
    EXPECT_EQ(w.position().y, win32::CW_USEDEFAULT);
    EXPECT_EQ(w.width(), 640u);
    EXPECT_EQ(w.height(), 480u);
    EXPECT_EQ(w.depthBits(), 16);
    EXPECT_EQ(w.getGL().handle, nullptr) << "the handle is made at the first creation";

    Window& chained = w.title("t").decorations(false).fullscreen(true).position(vec2i(3, 4));
    // The casts compare base subobject addresses, which shows that the chain returned w itself and
    // not a copy.
    EXPECT_EQ(&chained, static_cast<Window*>(&w));
    GLContext& sized = w.width(100).height(50);
    EXPECT_EQ(&sized, static_cast<GLContext*>(&w));
    EXPECT_EQ(w.title(), "t");
    EXPECT_FALSE(w.decorations());
    EXPECT_TRUE(w.fullscreen());
    EXPECT_EQ(w.position().x, 3);
    EXPECT_EQ(w.position().y, 4);
    EXPECT_EQ(w.width(), 100u);
    EXPECT_EQ(w.height(), 50u);
    // Nothing live to pump or show.
    EXPECT_EQ(&w.update(), static_cast<Window*>(&w));
    EXPECT_FALSE(w.closeRequested());
}

TEST_F(NoDisplay, ClassRegistersAndPrimingFailsSilently) {
    EXPECT_NO_THROW(primeWindowClass());
    EXPECT_TRUE(windowClassRegistered());
    EXPECT_NO_THROW(registerWindowClass()) << "a second registration is no error";
}

TEST_F(NoDisplay, CreationFailsCleanlyWithTheLastErrorLine) {
    // Registering again is no error, so this test does not depend on the previous one having run
    // first.
    registerWindowClass();
    GLWindow w;
    ::testing::internal::CaptureStdout();
    try {
        w.create();
        // ADD_FAILURE does not return from the test, so the stdout capture is still ended below.
        ADD_FAILURE() << "created without a display";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "could not create a window (CreateWindowEx)");
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(out.rfind("Last winapi error (code=", 0), 0u) << out;
    // The reference line has a one-digit code and no message text, 30 characters, so the output
    // needs at least 31.
    EXPECT_GT(out.size(), std::string("Last winapi error (code=1): \r\n").size()) << out;
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
    EXPECT_FALSE(w.created());
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(w.windowHandle(), nullptr);
}

}  // namespace
}  // namespace qk::zof
