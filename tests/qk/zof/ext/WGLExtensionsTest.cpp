/*
 * Checks how WGL extensions are loaded per context, with a recording fake in place of the real
 * entry points. Each GLHandle holds its own table of entries, indexed by extension id; an
 * ExtensionScope over a GL value fills the wanted slot on first use, then reports support or runs
 * a callable. The pixel format loader itself reads the extension string, so the tests count fake
 * calls to tell a fresh load from a remembered one. Registration and install() come before any
 * scope is opened.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "qk/core/Exception.hpp"
#include "qk/zof/GLWrap.hpp"
#include "qk/zof/ext/WGL_ARB_pixel_format.hpp"
#include "qk/zof/ext/WGL_EXT_extensions_string.hpp"
#include "qk/zof/testing/RecordingGL.hpp"

namespace qk::zof {
namespace {

class WGLExtensions : public ::testing::Test {
protected:
    // Runs before each test, so both registrations are repeated within one process.
    void SetUp() override {
        registerExtensionsString();
        registerArbPixelFormat();
        fake.install();
    }

    // Takes the handle as a parameter so that a test can ask about a context other than the
    // fixture's. The temporary scope ends with the return statement, so no use stays open between
    // calls.
    bool arbSupported(GLHandle& h) {
        return ExtensionScope({wglArbPixelFormatId}, h.toGL()).supported();
    }

    RecordingGL fake;
    GLHandle handle;
    // Must stay below handle: members are initialised in declaration order, and this one calls
    // into it.
    GL gl = handle.toGL();
};

TEST_F(WGLExtensions, ExtensionsStringReadsTheContextsList) {
    fake.setWglExtensions("WGL_EXT_extensions_string WGL_ARB_multisample");
    std::string list;
    const bool ran = ExtensionScope({wglExtExtensionsStringId}, gl).run([&] {
        list = wglGetExtensionsStringEXT(gl);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(list, "WGL_EXT_extensions_string WGL_ARB_multisample");
    // The id is the index, so loading an extension grows the table to id + 1 slots; the use counts
    // grow with it.
    EXPECT_EQ(handle.extensions.size(), std::size_t{wglExtExtensionsStringId} + 1);
    EXPECT_EQ(handle.extensionUses.size(), handle.extensions.size());
}

TEST_F(WGLExtensions, PixelFormatNeedsItsNameInTheListAndAllThreeEntryPoints) {
    struct Case {
        // No value makes the fake offer no string function, while an empty string is a list that
        // names nothing.
        std::optional<std::string> list;
        const char* hidden;
        bool supported;
    };
    const Case cases[] = {
        {"WGL_EXT_extensions_string WGL_ARB_pixel_format", nullptr, true},
        {"WGL_ARB_pixel_format", nullptr, true},
        // A plain substring test: a longer name that begins with it counts.
        {"WGL_EXT_extensions_string WGL_ARB_pixel_format_float", nullptr, true},
        {"WGL_EXT_extensions_string", nullptr, false},
        {"wgl_arb_pixel_format", nullptr, false},  // letter case matters
        {"", nullptr, false},
        // No wglGetExtensionsStringEXT: an empty list.
        {std::nullopt, nullptr, false},
        {"WGL_ARB_pixel_format", "wglChoosePixelFormatARB", false},
        {"WGL_ARB_pixel_format", "wglGetPixelFormatAttribfvARB", false},
        {"WGL_ARB_pixel_format", "wglGetPixelFormatAttribivARB", false},
    };
    for (const auto& c : cases) {
        // A new fake and a new handle for each case, since a handle remembers what it loaded and
        // would carry one result into the next.
        RecordingGL one;
        one.install();
        one.setWglExtensions(c.list);
        if (c.hidden) one.hideWglProc(c.hidden);
        GLHandle h;
        EXPECT_EQ(arbSupported(h), c.supported)
            << c.list.value_or("(none)") << " hidden " << (c.hidden ? c.hidden : "-");
        // An unsupported extension still gets three slots, with null in the first; that marks it
        // as tried, unlike an empty entry. ASSERT stops the test before the index below could run
        // past the end.
        ASSERT_EQ(h.extensions[wglArbPixelFormatId].size(), 3u);
        EXPECT_EQ(h.extensions[wglArbPixelFormatId][0] != nullptr, c.supported);
    }
}

TEST_F(WGLExtensions, AnAbsentExtensionIsLoadedOnceAndStaysAbsent) {
    fake.setWglExtensions("WGL_EXT_extensions_string");
    EXPECT_FALSE(arbSupported(handle));
    // Taken after the first check, so it holds whatever lookups that load made; only growth beyond
    // it would mean another load.
    const auto asked = fake.count("wglGetProcAddress");
    EXPECT_FALSE(arbSupported(handle));
    EXPECT_FALSE(arbSupported(handle));
    EXPECT_EQ(fake.count("wglGetProcAddress"), asked) << "no second load";
    EXPECT_EQ(fake.count("wglGetExtensionsStringEXT"), 1u);
}

TEST_F(WGLExtensions, AValueWithoutAContextSupportsNothing) {
    fake.setWglExtensions("WGL_ARB_pixel_format");
    // A default GL value belongs to no handle, so the answer is false before any entry point is
    // looked up, even though the list names the extension.
    EXPECT_FALSE(ExtensionScope({wglArbPixelFormatId}, GL{}).supported());
    EXPECT_EQ(fake.count("wglGetProcAddress"), 0u);
}

TEST_F(WGLExtensions, EachContextLoadsItsOwnEntries) {
    fake.setWglExtensions("WGL_EXT_extensions_string WGL_ARB_pixel_format");
    GLHandle other;
    EXPECT_TRUE(arbSupported(handle));
    EXPECT_TRUE(arbSupported(handle));
    EXPECT_EQ(fake.count("wglGetExtensionsStringEXT"), 1u);
    // Loading through one handle leaves the other's table untouched until its own first use, which
    // reads the list a second time.
    EXPECT_TRUE(other.extensions.empty());
    EXPECT_TRUE(arbSupported(other));
    EXPECT_EQ(fake.count("wglGetExtensionsStringEXT"), 2u);
    EXPECT_EQ(other.extensions[wglArbPixelFormatId].size(), 3u);
}

TEST_F(WGLExtensions, AnErrorInsideTheLoaderLeavesTheEntryEmptyForARetry) {
    fake.setWglExtensions("WGL_ARB_pixel_format");
    // The failure strikes the nested call that reads the list, while the pixel format entry is
    // still being loaded.
    fake.failOn("wglGetExtensionsStringEXT", GL_INVALID_OPERATION);
    try {
        (void)arbSupported(handle);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "OpenGL error \"invalid operation\" in wglGetExtensionsString()");
    }
    // Empty means not loaded, so the next scope tries again; three null slots here would make the
    // extension absent for good.
    EXPECT_TRUE(handle.extensions[wglArbPixelFormatId].empty());
    EXPECT_EQ(handle.extensionUses[wglExtExtensionsStringId], 0);
    bool lockFree = false;
    // Tried from another thread because the owner's own try_lock proves nothing: it succeeds on a
    // recursive mutex and is undefined on a plain one.
    std::thread([&] {
        lockFree = handle.lock().try_lock();
        if (lockFree) handle.lock().unlock();
    }).join();
    EXPECT_TRUE(lockFree) << "the handle's lock was released";

    fake.clearFailures();
    EXPECT_TRUE(arbSupported(handle));
}

TEST_F(WGLExtensions, ChoosePixelFormatGoesThroughTheCheckedCall) {
    fake.setWglExtensions("WGL_ARB_pixel_format");
    fake.setArbFormat(7);
    int format = 0;
    win32::UINT count = 0;
    // Name and value pairs ended by a zero name; the float list below starts with its zero and so
    // is empty.
    const int attributes[] = {win32::WGL_DRAW_TO_WINDOW_ARB, 1, 0, 0};
    const win32::FLOAT floats[] = {0, 0};
    win32::BOOL ok = 0;
    EXPECT_TRUE(ExtensionScope({wglArbPixelFormatId}, gl).run([&] {
        ok = wglChoosePixelFormatARB(gl, nullptr, attributes, floats, 1, &format, &count);
    }));
    EXPECT_NE(ok, 0);
    EXPECT_EQ(format, 7);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(fake.lastIntAttributes, (std::vector<int>{win32::WGL_DRAW_TO_WINDOW_ARB, 1, 0, 0}));

    fake.failOn("wglChoosePixelFormatARB", GL_INVALID_VALUE);
    ExtensionScope({wglArbPixelFormatId}, gl).run([&] {
        // Caught inside the callable, so the exception does not pass through run().
        try {
            wglChoosePixelFormatARB(gl, nullptr, attributes, floats, 1, &format, &count);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            // Only the start is compared, up to the opening bracket, so the argument text is left
            // open.
            EXPECT_EQ(
                e.message().rfind("OpenGL error \"invalid value\" in wglChoosePixelFormat(", 0), 0u)
                << e.message();
        }
    });
}

}  // namespace
}  // namespace qk::zof
