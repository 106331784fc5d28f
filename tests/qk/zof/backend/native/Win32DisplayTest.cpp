// The OpenGL window on a real X server (Xvfb): creation, pixel formats, drawing, messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "qk/core/Exception.hpp"
#include "qk/core/Startup.hpp"
#include "qk/zof/Modules.hpp"
#include "qk/zof/OpenGL.hpp"
#include "qk/zof/backend/native/Win32.hpp"
#include "qk/zof/ext/WGL_ARB_pixel_format.hpp"
#include "qk/zof/platform/Win32.hpp"

// After gtest and our own headers: Xlib's macros (None, Bool) would break them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qk::zof {
namespace {

using namespace qk::win32;

class GLWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once: no module is started and the test body does not
        // run.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
        // This runs before each test on the same startup object, so both calls have to stand being
        // repeated.
        addZofModules(startup());
        startup().initAll();
    }

    static RECT clientRect(const GLWindow& w) {
        RECT r{};
        GetClientRect(w.windowHandle(), &r);
        return r;
    }

    // What the X server shows in the middle of the window, as 8-bit red, green, blue.
    static std::vector<int> shownMiddle(GLWindow& w) {
        // A connection of its own, so the pixel comes from the server and not from anything the
        // window layer keeps.
        Display* x = XOpenDisplay(nullptr);
        if (x == nullptr) return {};
        XImage* image = XGetImage(x, x11WindowOf(w.windowHandle()), static_cast<int>(w.width() / 2),
                                  static_cast<int>(w.height() / 2), 1, 1, AllPlanes, ZPixmap);
        std::vector<int> rgb;
        if (image != nullptr) {
            const unsigned long pixel = XGetPixel(image, 0, 0);
            for (unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask}) {
                // Moves the channel and its mask down to bit 0, then scales by the mask's largest
                // value. With mask 0xF800 a full red gives v = 31 and m = 31, so 31 * 255 / 31 =
                // 255. An empty mask ends the loop through the test for zero, and the divisor 1
                // then avoids a division by zero.
                unsigned long v = pixel & mask, m = mask;
                while (m != 0 && (m & 1) == 0) {
                    v >>= 1;
                    m >>= 1;
                }
                rgb.push_back(static_cast<int>(v * 255 / (m == 0 ? 1 : m)));
            }
            XDestroyImage(image);
        }
        XCloseDisplay(x);
        return rgb;
    }

    // The colour in the middle of the back buffer, which keeps the frame after a swap here.
    static std::vector<GLubyte> middlePixel(GLWindow& w) {
        std::vector<GLubyte> rgba(4, 0);
        const GL gl = w.getGL();
        gl.Finish();
        gl.ReadBuffer(GL_BACK);
        // One pixel of four bytes fills rgba exactly; a larger rectangle would write past its end.
        gl.ReadPixels(static_cast<GLint>(w.width() / 2), static_cast<GLint>(w.height() / 2), 1, 1,
                      GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
};

TEST_F(GLWindowTest, DefaultWindowIsDoubleBufferedWithDepthThroughTheSecondPass) {
    // Declared before the window: its hook still runs while the window goes.
    int creates = 0;
    std::vector<UINT> seen;
    GLWindow w;
    w.messageHook = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT&) {
        seen.push_back(message);
        if (message == WM_CREATE) ++creates;
        return true;
    };
    w.create();
    ASSERT_TRUE(w.created());
    // Has to be an ASSERT, since front() on an empty vector is undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), WM_CREATE) << "what comes before WM_CREATE goes to the default only";
    EXPECT_TRUE(w.visible());
    const RECT r = clientRect(w);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    char title[64] = {};
    GetWindowTextA(w.windowHandle(), title, sizeof title);
    EXPECT_STREQ(title, "qk.zof.GLWindow");

    // The colour bits were the desktop's.
    HDC screen = GetDC(nullptr);
    // No colour depth was set on this window, so creation took it from the screen.
    EXPECT_EQ(w.colorBits(), GetDeviceCaps(screen, BITSPIXEL));
    ReleaseDC(nullptr, screen);

    // The attribute-chosen format is the one the window has: it was made a second time.
    EXPECT_TRUE(w.arbFormatUsed());
    EXPECT_GT(w.arbFormat(), 0);
    EXPECT_EQ(GetPixelFormat(w.deviceContext()), w.arbFormat());
    // Windows lets a window's pixel format be set only once. Taking the attribute-chosen format
    // therefore needs a new window, and WM_CREATE arrives again.
    EXPECT_EQ(creates, 2) << "the hook sees WM_CREATE of both passes";

    const GL gl = w.getGL();
    GLint depth = 0;
    gl.GetIntegerv(GL_DEPTH_BITS, &depth);
    // A lower bound, because a pixel format may offer more depth bits than were asked for.
    EXPECT_GE(depth, 16);
    GLboolean doubleBuffered = GL_FALSE;
    gl.GetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_EQ(doubleBuffered, GL_TRUE);
    EXPECT_TRUE(openGLLoaded());
}

TEST_F(GLWindowTest, AClearedFrameReadsBackAfterSwapBuffers) {
    GLWindow w;
    w.create();
    w.update();
    w.use([&](GL gl) {
        gl.Viewport(0, 0, 640, 480);
        gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    });
    w.swapBuffers();
    // Waits until the frame is complete, since shownMiddle reads the screen over another
    // connection that knows nothing of pending OpenGL work.
    w.getGL().Finish();
    EXPECT_EQ(shownMiddle(w), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(middlePixel(w), (std::vector<GLubyte>{0, 0, 255, 255}));
}

TEST_F(GLWindowTest, ABadEnumRaisesTheCheckedCallsText) {
    GLWindow w;
    w.create();
    try {
        w.getGL().MatrixMode(0);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "OpenGL error \"invalid enumerant\" in MatrixMode(0)");
    }
    // The error state was read: the next call is clean.
    EXPECT_NO_THROW(w.getGL().MatrixMode(GL_MODELVIEW));
}

TEST_F(GLWindowTest, ReCreationKeepsTheHandleAndItsExtensions) {
    GLWindow w;
    w.create();
    GLHandle* handle = w.getGL().handle;
    ASSERT_NE(handle, nullptr);
    // An ASSERT, because the next line uses the id as an index.
    ASSERT_GT(handle->extensions.size(), std::size_t{wglArbPixelFormatId});
    // A copy and not a reference, so the comparison after the second creation would notice changed
    // pointers.
    const std::vector<void*> entry = handle->extensions[wglArbPixelFormatId];
    ASSERT_EQ(entry.size(), 3u);

    w.destroy();
    EXPECT_FALSE(w.created());
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(w.windowHandle(), nullptr);
    EXPECT_FALSE(w.arbFormatUsed()) << "the next creation chooses again";

    w.create();
    EXPECT_TRUE(w.created());
    // The same address means that a GL copied before destroy still refers to this window's handle
    // afterwards.
    EXPECT_EQ(w.getGL().handle, handle);
    EXPECT_EQ(handle->extensions[wglArbPixelFormatId], entry);
    EXPECT_TRUE(w.arbFormatUsed());
    EXPECT_NO_THROW(w.getGL().Clear(GL_COLOR_BUFFER_BIT));
}

// wglGetProcAddress as the layer answers it, less WGL_ARB_pixel_format.
PROC WINAPI withoutArbPixelFormat(LPCSTR name) {
    if (std::string_view(name) == "wglChoosePixelFormatARB") return nullptr;
    return wglGetProcAddress(name);
}

TEST_F(GLWindowTest, WithoutArbPixelFormatTheWindowWarnsAndKeepsItsFirstFormat) {
    // An earlier window may have left the tables bound. They are dropped so that the next load
    // goes through the access set below.
    unloadOpenGL();
    LibraryAccess access = systemLibraryAccess();
    access.wglSymbol = [](const char* name) -> void* {
        // Replaces a single wgl entry. The extension's function is asked for through it, so a null
        // answer for that one name makes the extension look absent while other lookups stay real.
        if (std::string_view(name) == "wglGetProcAddress")
            return reinterpret_cast<void*>(&withoutArbPixelFormat);
        return windowLayerWglProc(name);
    };
    const LibraryAccess saved = setLibraryAccess(access);
    {
        // The block ends the window's life before the tables are unloaded, as taking down its
        // context still needs the bound functions.
        int creates = 0;
        GLWindow w;
        w.messageHook = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT&) {
            if (message == WM_CREATE) ++creates;
            return true;
        };
        ::testing::internal::CaptureStdout();
        w.create();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "[GLWindow] WARNING: WGL_ARB_pixel_format not supported\r\n");
        EXPECT_TRUE(w.created());
        // With no attribute-chosen format to switch to, the window is not made a second time.
        EXPECT_EQ(creates, 1);
        EXPECT_GT(GetPixelFormat(w.deviceContext()), 0);
        EXPECT_NO_THROW(w.getGL().Clear(GL_COLOR_BUFFER_BIT));
    }
    // Drops the bindings made through the replaced entry, so the next window loads again through
    // the restored access.
    unloadOpenGL();
    setLibraryAccess(saved);
}

TEST_F(GLWindowTest, ANativeCloseIsRecordedAndLeavesTheContextUsable) {
    GLWindow w;
    w.create();
    HWND hwnd = w.windowHandle();
    EXPECT_FALSE(w.closeRequested());
    // Posting only queues the message; the flag changes once update has handled the queue. The
    // WM_QUIT below is sent, which calls the window directly and needs no update.
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    w.update();
    EXPECT_TRUE(w.closeRequested());
    EXPECT_TRUE(w.created());
    // The default handling of WM_CLOSE destroys the window. Here it only sets the flag, and the
    // owner decides when to destroy.
    EXPECT_TRUE(IsWindow(hwnd));
    w.use([](GL gl) {
        gl.ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    });
    w.swapBuffers();
    EXPECT_EQ(middlePixel(w), (std::vector<GLubyte>{0, 255, 0, 255}));

    // Without this reset the next check would pass on the flag left by WM_CLOSE.
    w.clearCloseRequest();
    SendMessageA(hwnd, WM_QUIT, 0, 0);
    EXPECT_TRUE(w.closeRequested()) << "WM_QUIT counts alike";
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(GLWindowTest, WithoutDecorationsThePopupsClientAreaIsTheSize) {
    GLWindow w;
    w.decorations(false);
    w.width(300).height(200).create();
    const LONG_PTR style = GetWindowLongPtrA(w.windowHandle(), GWL_STYLE);
    EXPECT_NE(style & static_cast<LONG_PTR>(WS_POPUP), 0);
    EXPECT_EQ(style & static_cast<LONG_PTR>(WS_CAPTION), 0);
    const RECT client = clientRect(w);
    EXPECT_EQ(client.right - client.left, 300);
    EXPECT_EQ(client.bottom - client.top, 200);
    RECT outer{};
    GetWindowRect(w.windowHandle(), &outer);
    // Without border and caption the outer rectangle equals the client area; a decorated window
    // would be larger.
    EXPECT_EQ(outer.right - outer.left, 300);
    EXPECT_EQ(outer.bottom - outer.top, 200);

    // The live window follows the size setters and the title.
    w.width(320);
    GetWindowRect(w.windowHandle(), &outer);
    EXPECT_EQ(outer.right - outer.left, 320);
    w.title("renamed");
    char title[32] = {};
    GetWindowTextA(w.windowHandle(), title, sizeof title);
    EXPECT_STREQ(title, "renamed");
    EXPECT_EQ(w.title(), "renamed");
}

TEST_F(GLWindowTest, AHookThatAnswersFalseStopsTheWindowsOwnHandling) {
    int resized = 0;
    GLWindow w;
    w.create();
    // Installed after create, so sizes reported during creation are not counted.
    w.resizeHandler([&](std::int32_t, std::int32_t) { ++resized; });
    w.messageHook = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message != WM_SIZE && message != WM_CLOSE) return true;
        // With an answer of false, this value becomes the return value of SendMessageA. Getting 42
        // back shows that the hook's result was used.
        result = 42;
        return false;
    };
    EXPECT_EQ(SendMessageA(w.windowHandle(), WM_SIZE, SIZE_MINIMIZED, 0), 42);
    // SIZE_MINIMIZED normally marks the window as not visible, so a true here shows that the hook
    // kept the message from it.
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(SendMessageA(w.windowHandle(), WM_CLOSE, 0, 0), 42);
    EXPECT_FALSE(w.closeRequested());
    EXPECT_EQ(resized, 0);
}

TEST_F(GLWindowTest, MinimiseHidesAndRestoreCallsTheResizeHandler) {
    std::vector<std::pair<int, int>> sizes;
    GLWindow w;
    w.create();
    w.resizeHandler(
        [&](std::int32_t width, std::int32_t height) { sizes.emplace_back(width, height); });
    SendMessageA(w.windowHandle(), WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(w.visible());
    EXPECT_TRUE(sizes.empty());
    // The width travels in the low word and the height in the high word, and the handler receives
    // them in that order.
    SendMessageA(w.windowHandle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    EXPECT_TRUE(w.visible());
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{640, 480}}));

    // The same through the layer's own minimise and restore.
    sizes.clear();
    ShowWindow(w.windowHandle(), SW_MINIMIZE);
    EXPECT_FALSE(w.visible());
    w.update();  // the server's report of the earlier showing is no restore
    EXPECT_FALSE(w.visible());
    EXPECT_TRUE(sizes.empty());
    ShowWindow(w.windowHandle(), SW_RESTORE);
    w.update();
    EXPECT_TRUE(w.visible());
    ASSERT_FALSE(sizes.empty());
    // Looks at the last size only, since a restore may report more than one on the way.
    EXPECT_EQ(sizes.back(), std::make_pair(640, 480));
}

TEST_F(GLWindowTest, MovesAreTrackedAndScreenSaverCommandsRefused) {
    bool defaultReached = false;
    GLWindow w;
    w.create();
    // Each word holds a signed 16-bit coordinate. -5 is packed as 0xFFFB, which would read as
    // 65531 if it were taken as unsigned.
    SendMessageA(w.windowHandle(), WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(-5), 70));
    EXPECT_EQ(w.position().x, -5);
    EXPECT_EQ(w.position().y, 70);
    w.messageHook = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_SYSCOMMAND) defaultReached = true;
        return true;
    };
    // The hook answers true, so this 0 comes from the window's own handling.
    EXPECT_EQ(SendMessageA(w.windowHandle(), WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(SendMessageA(w.windowHandle(), WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    EXPECT_TRUE(defaultReached) << "the hook still sees them first";
}

TEST_F(GLWindowTest, ShowCursorCallsOnlyOnAChange) {
    GLWindow w;
    // ShowCursor in Win32 moves a counter and returns its new value. The first call lowers it from
    // 0 to -1, the second changes nothing and the third brings it back to 0, so the next TRUE
    // gives 1. Had both calls with false counted, it would give 0.
    w.showCursor(false).showCursor(false).showCursor(true);
    // Shown again: the layer's counter is back at 0.
    EXPECT_EQ(ShowCursor(TRUE), 1);
    // Takes back the call above, so the shared counter is at 0 again for later tests.
    EXPECT_EQ(ShowCursor(FALSE), 0);
}

TEST_F(GLWindowTest, ARefusedDisplayModeGivesAWindowedWindow) {
    GLWindow w;
    w.fullscreen(true);
    w.width(333).height(222).create();
    EXPECT_TRUE(w.created());
    // The request is withdrawn when the mode is refused, so the getter tells what the window is
    // and not what was asked.
    EXPECT_FALSE(w.fullscreen());
    const LONG_PTR style = GetWindowLongPtrA(w.windowHandle(), GWL_STYLE);
    EXPECT_NE(style & static_cast<LONG_PTR>(WS_CAPTION), 0);
    const RECT r = clientRect(w);
    // The size asked for is that of the client area, so the caption and border come on top of it.
    EXPECT_EQ(r.right - r.left, 333);
    EXPECT_EQ(r.bottom - r.top, 222);
}

TEST_F(GLWindowTest, SecondWindowsShareTheLoadButNotTheirHandles) {
    GLWindow a, b;
    a.create();
    b.create();
    // A handle carries state of one context, such as its extension entries, so two windows must
    // not share it.
    EXPECT_NE(a.getGL().handle, b.getGL().handle);
    EXPECT_NE(a.windowHandle(), b.windowHandle());
}

}  // namespace
}  // namespace qk::zof
