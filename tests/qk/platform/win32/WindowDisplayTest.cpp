// Windows, messages, pixel formats and WGL under a real X server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "Recorder.hpp"
#include "qk/platform/win32/Win32.hpp"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qk::win32 {
namespace {

using test::Recorder;

// OpenGL's own values, spelled out here because no GL header is included; the GL functions are
// likewise fetched by name through proc().
constexpr unsigned GL_COLOR_BUFFER_BIT = 0x4000;
constexpr unsigned GL_BACK = 0x0405;
constexpr unsigned GL_RGBA = 0x1908;
constexpr unsigned GL_UNSIGNED_BYTE = 0x1401;

// Each test gets its own connection to the X server beside the one the library uses. Window ids
// hold across the whole server, so x11WindowOf() lets x_ inspect or resize the library's windows
// from the outside, as another client would.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs an X display";
        }
        // The recorder lives as long as the process, so messages and a forced answer from an
        // earlier test would otherwise carry over into this one.
        Recorder::instance() = Recorder{};
        x_ = XOpenDisplay(nullptr);
        ASSERT_NE(x_, nullptr);
    }
    void TearDown() override {
        for (HWND h : made_) {
            // A test may already have destroyed its window, directly or through WM_CLOSE.
            if (IsWindow(h)) {
                DestroyWindow(h);
            }
        }
        // TearDown also runs after a skip in SetUp, when the connection was never opened.
        if (x_ != nullptr) {
            XCloseDisplay(x_);
        }
    }

    HWND make(DWORD style = WS_OVERLAPPEDWINDOW, int clientW = 320, int clientH = 200,
              LPVOID param = nullptr, int x = 100, int y = 80) {
        // CreateWindowExA takes the size of the whole frame, so the wanted client size is grown
        // first. With WS_OVERLAPPEDWINDOW the frame adds 8 and 28, and 320 by 200 becomes 328 by
        // 228. The rectangle's left and top can become negative, hence the subtractions below.
        RECT r{0, 0, clientW, clientH};
        AdjustWindowRectEx(&r, style, FALSE, 0);
        HWND h =
            CreateWindowExA(0, Recorder::className(), "test window", style, x, y, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), param);
        // A failed creation is handed back as null and not kept for TearDown.
        if (h != nullptr) {
            made_.push_back(h);
        }
        return h;
    }

    // Takes and dispatches messages until none is left, a few rounds, letting the server
    // answer in between.
    void pump(int rounds = 20) {
        for (int i = 0; i < rounds; ++i) {
            // Waits until the server has handled everything sent over x_; False keeps the events
            // already queued on that connection.
            XSync(x_, False);
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&m);
            }
            // Events for the library travel over its own connection, which the XSync above does
            // not wait for. Twenty rounds of 2 ms give them at least 40 ms to arrive.
            usleep(2000);
        }
    }

    // Reads a property as raw bytes whatever its type, and gives an empty string when it is not
    // set. Meant for text, whose format is 8: n items are then n bytes.
    std::string property(HWND h, const char* name) {
        Atom a = XInternAtom(x_, name, False);
        Atom type = 0;
        int format = 0;
        unsigned long n = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The length limit counts 32-bit units, so 1024 allows 4096 bytes.
        XGetWindowProperty(x_, x11WindowOf(h), a, 0, 1024, False, AnyPropertyType, &type, &format,
                           &n, &after, &data);
        std::string out;
        if (data != nullptr) {
            out.assign(reinterpret_cast<char*>(data), n * static_cast<unsigned long>(format / 8));
            XFree(data);
        }
        return out;
    }

    // Returns the decorations field of the window's Motif hints, or -1 when the property is
    // missing or does not have its five items, so that an absent hint differs from a 0 that turns
    // decorations off.
    long motifDecorations(HWND h) {
        Atom a = XInternAtom(x_, "_MOTIF_WM_HINTS", False);
        Atom type = 0;
        int format = 0;
        unsigned long n = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(x_, x11WindowOf(h), a, 0, 5, False, AnyPropertyType, &type, &format, &n,
                           &after, &data);
        long decorations = -1;
        if (data != nullptr && n == 5) {
            // Xlib delivers format 32 items as an array of long, even where long has 64 bits. The
            // fields are flags, functions, decorations, input mode and status, so index 2 is the
            // one wanted.
            decorations = reinterpret_cast<long*>(data)[2];
        }
        if (data != nullptr) {
            XFree(data);
        }
        return decorations;
    }

    Display* x_ = nullptr;
    std::vector<HWND> made_;
};

template <typename F>
F proc(const char* name) {
    // F only states the signature, and nothing checks it against the function found. A null result
    // stays null through both casts, so callers test it before the call. The tests call this while
    // a context is current.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(wglGetProcAddress(name)));
}

// Asks for a double-buffered RGBA window format with 32 colour bits and 16 depth bits. Everything
// else stays zero, alpha and stencil among them.
PIXELFORMATDESCRIPTOR glDescriptor() {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 16;
    return pfd;
}

// No messages are pumped here, so all four must reach the procedure before CreateWindowExA
// returns. Only their relative order is checked; other messages may come in between.
TEST_F(WindowTest, CreationSendsNcCreateCreateSizeAndMoveWithTheParameter) {
    int marker = 0;
    HWND h = make(WS_OVERLAPPEDWINDOW, 320, 200, &marker);
    ASSERT_NE(h, nullptr);
    const auto& seen = Recorder::instance().seen;
    std::vector<UINT> order;
    for (const auto& s : seen) {
        if (s.message == WM_NCCREATE || s.message == WM_CREATE || s.message == WM_SIZE ||
            s.message == WM_MOVE) {
            order.push_back(s.message);
        }
    }
    ASSERT_EQ(order, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    const auto create = Recorder::instance().of(WM_CREATE);
    // Only the address of marker is compared. The index is in range because the order check above
    // has already proved that WM_CREATE came.
    EXPECT_EQ(create[0].createParam, &marker);
    EXPECT_EQ(create[0].hwnd, h);
    const auto size = Recorder::instance().of(WM_SIZE);
    EXPECT_EQ(size[0].wParam, SIZE_RESTORED);
    // The low word holds the width and the high word the height: 320 + 200 * 65536 = 13107520.
    EXPECT_EQ(LOWORD(static_cast<ULONG_PTR>(size[0].lParam)), 320);
    EXPECT_EQ(HIWORD(static_cast<ULONG_PTR>(size[0].lParam)), 200);
    RECT client{};
    ASSERT_TRUE(GetClientRect(h, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    // WM_MOVE carries the client area's screen position.
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(h, &origin));
    const auto move = Recorder::instance().of(WM_MOVE);
    EXPECT_EQ(GET_X_LPARAM(move[0].lParam), origin.x);
    EXPECT_EQ(GET_Y_LPARAM(move[0].lParam), origin.y);
    char title[64] = {};
    // The returned length leaves out the terminating null: "test window" has 11 characters.
    EXPECT_EQ(GetWindowTextA(h, title, sizeof(title)), 11);
    EXPECT_STREQ(title, "test window");
}

TEST_F(WindowTest, ClearsToRedSwapsAndReadsRedBackThenDestroysOnce) {
    HWND h = make();
    ASSERT_NE(h, nullptr);
    // XGetImage below needs a viewable window, so it is shown before drawing.
    ShowWindow(h, SW_SHOWNORMAL);
    HDC dc = GetDC(h);
    ASSERT_NE(dc, nullptr);
    const PIXELFORMATDESCRIPTOR pfd = glDescriptor();
    const int format = ChoosePixelFormat(dc, &pfd);
    ASSERT_GT(format, 0) << GetLastError();
    ASSERT_TRUE(SetPixelFormat(dc, format, &pfd));
    EXPECT_EQ(GetPixelFormat(dc), format);
    HGLRC rc = wglCreateContext(dc);
    ASSERT_NE(rc, nullptr) << GetLastError();
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    EXPECT_EQ(wglGetCurrentContext(), rc);
    EXPECT_EQ(wglGetCurrentDC(), dc);

    auto clearColor = proc<void (*)(float, float, float, float)>("glClearColor");
    auto clear = proc<void (*)(unsigned)>("glClear");
    auto readBuffer = proc<void (*)(unsigned)>("glReadBuffer");
    auto readPixels = proc<void (*)(int, int, int, int, unsigned, unsigned, void*)>("glReadPixels");
    auto finish = proc<void (*)()>("glFinish");
    // A function that was not found is null, and calling it would crash the whole test program
    // instead of failing this test.
    ASSERT_TRUE(clearColor && clear && readBuffer && readPixels && finish);
    clearColor(1.0f, 0.0f, 0.0f, 1.0f);
    clear(GL_COLOR_BUFFER_BIT);
    finish();
    unsigned char back[4] = {};
    // The back buffer is read before the swap, since its contents are undefined afterwards.
    readBuffer(GL_BACK);
    readPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, back);
    EXPECT_EQ(back[0], 255);
    EXPECT_EQ(back[1], 0);
    EXPECT_EQ(back[2], 0);
    ASSERT_TRUE(SwapBuffers(dc));
    finish();
    // What the window shows: the pixels the server holds for it.
    XSync(x_, False);
    // Reading the top-level window also returns what its visible child windows show, so the pixels
    // count even though OpenGL draws into a child.
    XImage* image = XGetImage(x_, x11WindowOf(h), 0, 0, 320, 200, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // The first pixel, the middle and the last pixel of 320 by 200. A surface smaller than the
    // client area would miss the last one.
    for (const auto& [px, py] : {std::pair{0, 0}, std::pair{160, 100}, std::pair{319, 199}}) {
        const unsigned long pixel = XGetPixel(image, px, py);
        // The masks come from the image, so the test does not depend on the pixel layout. With a
        // red mask of 0xFF0000 all eight of those bits must be set; padding bits outside the three
        // masks are ignored.
        EXPECT_EQ(pixel & image->red_mask, image->red_mask) << px << "," << py;
        EXPECT_EQ(pixel & (image->green_mask | image->blue_mask), 0u) << px << "," << py;
    }
    XDestroyImage(image);

    // The context is released before it is deleted. The second delete must fail because the handle
    // no longer names a context.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_TRUE(wglDeleteContext(rc));
    EXPECT_FALSE(wglDeleteContext(rc));
    EXPECT_EQ(ReleaseDC(h, dc), 1);
    EXPECT_TRUE(DestroyWindow(h));
    // Clears the error first, so that the code read below can only come from the second
    // DestroyWindow.
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // The refused second call must not have sent the messages again.
    EXPECT_EQ(Recorder::instance().count(WM_DESTROY), 1u);
    EXPECT_EQ(Recorder::instance().count(WM_NCDESTROY), 1u);
}

TEST_F(WindowTest, ArbPixelFormatGivesAnIndexThatSetPixelFormatAccepts) {
    // As the window does it: a first context, then the extension, then a second window.
    HWND first = make();
    ASSERT_NE(first, nullptr);
    HDC dc = GetDC(first);
    const PIXELFORMATDESCRIPTOR pfd = glDescriptor();
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd));
    HGLRC rc = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));

    auto extensions = proc<const char* (*)()>("wglGetExtensionsStringEXT");
    ASSERT_NE(extensions, nullptr);
    EXPECT_NE(std::strstr(extensions(), "WGL_ARB_pixel_format"), nullptr);
    auto choose =
        proc<BOOL (*)(HDC, const int*, const FLOAT*, UINT, int*, UINT*)>("wglChoosePixelFormatARB");
    auto attribiv =
        proc<BOOL (*)(HDC, int, int, UINT, const int*, int*)>("wglGetPixelFormatAttribivARB");
    auto attribfv =
        proc<BOOL (*)(HDC, int, int, UINT, const int*, FLOAT*)>("wglGetPixelFormatAttribfvARB");
    ASSERT_TRUE(choose && attribiv && attribfv);
    EXPECT_EQ(wglGetProcAddress("wglNoSuchFunctionARB"), nullptr);

    const int bits = GetDeviceCaps(GetDC(nullptr), BITSPIXEL);
    // Pairs of attribute and wanted value, ended by a zero attribute. The colour depth is taken
    // from the screen, and zero alpha and stencil bits ask for no minimum.
    const int wanted[] = {WGL_DRAW_TO_WINDOW_ARB,
                          1,
                          WGL_ACCELERATION_ARB,
                          WGL_FULL_ACCELERATION_ARB,
                          WGL_COLOR_BITS_ARB,
                          bits,
                          WGL_ALPHA_BITS_ARB,
                          0,
                          WGL_DEPTH_BITS_ARB,
                          16,
                          WGL_STENCIL_BITS_ARB,
                          0,
                          WGL_DOUBLE_BUFFER_ARB,
                          1,
                          0,
                          0};
    // The list of float attributes has the same shape; its leading zero makes it empty.
    const FLOAT none[] = {0.0f, 0.0f};
    int format = 0;
    UINT count = 0;
    // There is room for one format only, so a count of 1 means that format was filled in.
    ASSERT_TRUE(choose(dc, wanted, none, 1, &format, &count));
    ASSERT_EQ(count, 1u);
    ASSERT_GT(format, 0);

    const int asked[] = {WGL_DOUBLE_BUFFER_ARB, WGL_DEPTH_BITS_ARB, WGL_COLOR_BITS_ARB,
                         WGL_ACCELERATION_ARB, WGL_NUMBER_PIXEL_FORMATS_ARB};
    int values[5] = {};
    // Answers come back in the order of asked: values[1] is the depth and values[2] the colour
    // bits. Those two are minimums in the request, so the format may have more.
    ASSERT_TRUE(attribiv(dc, format, 0, 5, asked, values));
    EXPECT_EQ(values[0], 1);
    EXPECT_GE(values[1], 16);
    EXPECT_GE(values[2], bits);
    EXPECT_EQ(values[3], WGL_FULL_ACCELERATION_ARB);
    // With a null descriptor DescribePixelFormat only reports how many formats there are, and the
    // extension must give the same number.
    EXPECT_EQ(values[4], DescribePixelFormat(dc, 1, 0, nullptr));
    FLOAT depth = 0.0f;
    // Asks for a single attribute, the depth at asked[1], through the float variant.
    ASSERT_TRUE(attribfv(dc, format, 0, 1, &asked[1], &depth));
    EXPECT_EQ(depth, static_cast<FLOAT>(values[1]));

    // One index space: the descriptor of the format says the same.
    PIXELFORMATDESCRIPTOR described{};
    ASSERT_GT(DescribePixelFormat(dc, format, sizeof(described), &described), 0);
    EXPECT_TRUE(described.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_EQ(described.cDepthBits, values[1]);

    // The first window already has a format and cannot take another, so the chosen index needs a
    // fresh window.
    HWND second = make();
    HDC dc2 = GetDC(second);
    const PIXELFORMATDESCRIPTOR zero{};
    // The index alone selects the format; an all-zero descriptor must not get in the way.
    EXPECT_TRUE(wglSetPixelFormat(dc2, format, &zero));
    HGLRC rc2 = wglCreateContext(dc2);
    ASSERT_NE(rc2, nullptr);
    EXPECT_TRUE(wglMakeCurrent(dc2, rc2));
    // A context only goes with a window of its own format.
    if (GetPixelFormat(dc) != format) {
        EXPECT_FALSE(wglMakeCurrent(dc, rc2));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    }
    // No context may be current when the two are deleted.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(rc2);
    wglDeleteContext(rc);
}

// The library name can only be replaced before GLX is opened, so this test runs in full only if
// nothing earlier in the process has used a pixel format; otherwise it skips.
TEST_F(WindowTest, WithoutTheOpenGLLibraryWindowsWorkAndFormatsFailClearly) {
    if (!setGlxLibrary("libQkNoSuchGL.so.1")) {
        GTEST_SKIP() << "this process opened GLX already";
    }
    HWND h = make();
    ASSERT_NE(h, nullptr);  // a window needs no OpenGL
    HDC dc = GetDC(h);
    const PIXELFORMATDESCRIPTOR pfd = glDescriptor();
    SetLastError(0);
    EXPECT_EQ(ChoosePixelFormat(dc, &pfd), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_GLX);
    // The failure text must name the library that was tried, so that a user can see what to
    // install.
    EXPECT_NE(glxFailure().find("libQkNoSuchGL.so.1"), std::string::npos) << glxFailure();
    char text[512] = {};
    // Reads the last error a second time, so none of the calls since ChoosePixelFormat may have
    // changed it.
    ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             GetLastError(), 0, text, sizeof(text), nullptr),
              0u);
    EXPECT_NE(std::strstr(text, "OpenGL"), nullptr) << text;
    // Without GLX there are no formats, so even index 1 is refused, and the calls that depend on a
    // format fail too instead of crashing.
    EXPECT_FALSE(SetPixelFormat(dc, 1, &pfd));
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    EXPECT_FALSE(SwapBuffers(dc));
    EXPECT_FALSE(glxAvailable());
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(WindowTest, AWindowsFormatIsSetOnce) {
    HWND h = make();
    HDC dc = GetDC(h);
    const PIXELFORMATDESCRIPTOR pfd = glDescriptor();
    const int format = ChoosePixelFormat(dc, &pfd);
    const int count = DescribePixelFormat(dc, 1, 0, nullptr);
    // The refusal below needs a second valid index to try.
    ASSERT_GT(count, 1);
    ASSERT_TRUE(SetPixelFormat(dc, format, &pfd));
    // Setting the same format again is accepted; only a different one is an error.
    EXPECT_TRUE(SetPixelFormat(dc, format, &pfd));
    // Picks a valid index other than the one set: format 5 would try 1, and format 1 tries 2. The
    // refusal is then due to the window already having a format.
    EXPECT_FALSE(SetPixelFormat(dc, format == 1 ? 2 : 1, &pfd));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    HWND other = make();
    // Indices run from 1 to count, so count + 1 and 0 lie just outside. A window without a format
    // is used so that the range is the only reason to refuse.
    EXPECT_FALSE(SetPixelFormat(GetDC(other), count + 1, &pfd));
    EXPECT_FALSE(SetPixelFormat(GetDC(other), 0, &pfd));
}

TEST_F(WindowTest, UserDataSlotHoldsA64BitPointer) {
    HWND h = make();
    // Both 32-bit halves are nonzero and different, so a slot that cut the pointer short would be
    // noticed.
    const auto value = static_cast<LONG_PTR>(0x123456789ABCDEF0LL);
    // Each call returns the value it replaces: first 0, then the pointer.
    EXPECT_EQ(SetWindowLongPtrA(h, GWLP_USERDATA, value), 0);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), value);
    EXPECT_EQ(SetWindowLongPtrA(h, GWLP_USERDATA, 7), value);
    // Messages see what the slot holds.
    SendMessageA(h, WM_USER, 0, 0);
    // SendMessageA runs the procedure before it returns, so the record is there without pumping.
    EXPECT_EQ(Recorder::instance().of(WM_USER).at(0).userData, 7);
    // 0 is also a legal slot value, so the error code is what marks the index as invalid.
    EXPECT_EQ(GetWindowLongPtrA(h, 12345), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
}

// A resize is reported twice, once by the call itself and later by the server's event. The program
// must hear of it once, from the call.
TEST_F(WindowTest, OwnResizeSendsOneWmSizeAndTheServersEchoNone) {
    HWND h = make();
    ShowWindow(h, SW_SHOWNORMAL);
    // Lets the messages caused by showing the window arrive, so that clear() drops them and the
    // counts start from nothing.
    pump();
    Recorder::instance().clear();
    RECT r{0, 0, 400, 300};
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    // SWP_NOMOVE makes the call ignore the position 0, 0, so no WM_MOVE may follow.
    ASSERT_TRUE(SetWindowPos(h, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                             SWP_NOMOVE | SWP_NOZORDER));
    ASSERT_EQ(Recorder::instance().count(WM_SIZE), 1u);  // synchronously
    const auto size = Recorder::instance().of(WM_SIZE)[0];
    EXPECT_EQ(LOWORD(static_cast<ULONG_PTR>(size.lParam)), 400);
    EXPECT_EQ(HIWORD(static_cast<ULONG_PTR>(size.lParam)), 300);
    EXPECT_EQ(Recorder::instance().count(WM_MOVE), 0u);
    // The server's event for the resize comes in here. It matches the size already known and must
    // add nothing.
    pump();
    EXPECT_EQ(Recorder::instance().count(WM_SIZE), 1u);
    EXPECT_EQ(Recorder::instance().count(WM_MOVE), 0u);

    // Two quick resizes: the first's echo arrives after the second was asked for.
    Recorder::instance().clear();
    // Both calls change position and size, so each sends one WM_SIZE and one WM_MOVE at once. If
    // the late echo of the first were believed, the window would seem to go back to 300 by 250 and
    // send further messages.
    MoveWindow(h, 120, 90, 300, 250, TRUE);
    MoveWindow(h, 130, 95, 310, 260, TRUE);
    EXPECT_EQ(Recorder::instance().count(WM_SIZE), 2u);
    EXPECT_EQ(Recorder::instance().count(WM_MOVE), 2u);
    pump();
    EXPECT_EQ(Recorder::instance().count(WM_SIZE), 2u);
    EXPECT_EQ(Recorder::instance().count(WM_MOVE), 2u);
    RECT frame{};
    // The second call must win: left edge 130 and frame width 310.
    GetWindowRect(h, &frame);
    EXPECT_EQ(frame.left, 130);
    EXPECT_EQ(frame.right - frame.left, 310);
}

// The resize is made over x_, so the library learns of it only from the server's event. The X
// window covers the client area alone, and 333 by 222 therefore arrives as the client size with no
// frame added.
TEST_F(WindowTest, ServerSideResizeSendsWmSizeThroughTheQueue) {
    HWND h = make();
    ShowWindow(h, SW_SHOWNORMAL);
    pump();
    Recorder::instance().clear();
    XResizeWindow(x_, x11WindowOf(h), 333, 222);
    XSync(x_, False);
    pump();
    ASSERT_EQ(Recorder::instance().count(WM_SIZE), 1u);
    EXPECT_EQ(LOWORD(static_cast<ULONG_PTR>(Recorder::instance().of(WM_SIZE)[0].lParam)), 333);
    RECT client{};
    GetClientRect(h, &client);
    EXPECT_EQ(client.right, 333);
    EXPECT_EQ(client.bottom, 222);
}

TEST_F(WindowTest, TheGLChildFollowsTheClientArea) {
    HWND h = make();
    // Asks the server for the direct children of the top-level window. Without children the list
    // is null and n is 0, which gives an empty vector.
    ShowWindow(h, SW_SHOWNORMAL);
    const ::Window top = x11WindowOf(h);
    auto children = [&] {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* list = nullptr;
        unsigned n = 0;
        XQueryTree(x_, top, &root, &parent, &list, &n);
        std::vector<::Window> out(list, list + n);
        if (list != nullptr) XFree(list);
        return out;
    };
    // Size as the server holds it, not as the library remembers it.
    auto sizeOf = [&](::Window w) {
        ::Window root = 0;
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        XGetGeometry(x_, w, &root, &x, &y, &width, &height, &border, &depth);
        return std::pair{width, height};
    };
    EXPECT_TRUE(children().empty());  // no surface before a pixel format
    HDC dc = GetDC(h);
    const PIXELFORMATDESCRIPTOR pfd = glDescriptor();
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd));
    ASSERT_EQ(children().size(), 1u);
    const ::Window child = children()[0];
    EXPECT_EQ(sizeOf(child), (std::pair{320u, 200u}));
    // A client area of 400 by 300 has a frame of 408 by 328. The child is measured straight after,
    // without pumping, so the call itself must resize it.
    MoveWindow(h, 100, 80, 400 + 8, 300 + 28, TRUE);  // the frame of a 400 by 300 client area
    EXPECT_EQ(sizeOf(child), (std::pair{400u, 300u}));
    // This time the size changes behind the library's back, and the child can follow only once
    // pump() has let the event be handled.
    XResizeWindow(x_, top, 333, 222);
    XSync(x_, False);
    pump();
    EXPECT_EQ(sizeOf(child), (std::pair{333u, 222u}));
    // The handle stays the one made by CreateWindowExA throughout.
    EXPECT_EQ(WindowFromDC(dc), h);
    EXPECT_EQ(x11WindowOf(h), top);
}

// Plays the part of a window manager whose close button was pressed.
TEST_F(WindowTest, WindowManagerCloseArrivesAsWmClose) {
    HWND h = make();
    ShowWindow(h, SW_SHOWNORMAL);
    pump();
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = x11WindowOf(h);
    ev.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window,
    // which is the library's connection and not x_.
    XSendEvent(x_, x11WindowOf(h), False, NoEventMask, &ev);
    XSync(x_, False);
    pump();
    EXPECT_EQ(Recorder::instance().count(WM_CLOSE), 1u);
    // The default handling of WM_CLOSE destroys the window.
    EXPECT_EQ(Recorder::instance().count(WM_DESTROY), 1u);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, PeekMessageReturnsAtOnceWhenNothingWaits) {
    HWND h = make();
    ShowWindow(h, SW_SHOWNORMAL);
    pump();
    MSG m;
    // There is no time limit in the check itself; a peek that waited would show as a test that
    // hangs or crawls.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_FALSE(PeekMessageA(&m, h, 0, 0, PM_REMOVE));
    }
    // Posted messages come back in order, filtered by window and range.
    PostMessageA(h, WM_USER + 1, 1, 2);
    PostMessageA(h, WM_USER + 2, 3, 4);
    // The filter must look past the message posted first, and PM_NOREMOVE must leave the match in
    // the queue.
    ASSERT_TRUE(PeekMessageA(&m, h, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 3u);
    // Unfiltered, the older message comes first, so the filtered look has not disturbed the order.
    ASSERT_TRUE(PeekMessageA(&m, h, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    EXPECT_EQ(DispatchMessageA(&m), 0);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // The second message was taken but not dispatched; only dispatching brings a posted message to
    // the procedure.
    EXPECT_EQ(Recorder::instance().count(WM_USER + 1), 1u);
}

TEST_F(WindowTest, DecorationsFollowTheStyle) {
    HWND captioned = make(WS_OVERLAPPEDWINDOW);
    HWND popup = make(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 200, 100);
    EXPECT_EQ(motifDecorations(captioned), 1);
    EXPECT_EQ(motifDecorations(popup), 0);
    RECT client{};
    GetClientRect(popup, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);

    // As the GL window turns decorations off after creation.
    RECT r{0, 0, 256, 128};
    const DWORD popupStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Measured with the new style, which adds no frame. The old style would give 264 by 156, and
    // the client area would end up too large.
    AdjustWindowRectEx(&r, popupStyle, FALSE, 0);
    SetWindowLongPtrA(captioned, GWL_STYLE, static_cast<LONG_PTR>(popupStyle));
    // SWP_FRAMECHANGED makes the window take up the style stored just above.
    ASSERT_TRUE(SetWindowPos(captioned, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED));
    EXPECT_EQ(motifDecorations(captioned), 0);
    GetClientRect(captioned, &client);
    EXPECT_EQ(client.right, 256);
    EXPECT_EQ(client.bottom, 128);
    // WS_POPUP is the top bit of 32. The cast to DWORD drops the upper half, so a sign-extended
    // value compares correctly.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(captioned, GWL_STYLE)) & WS_POPUP, WS_POPUP);
}

// X clients read one property or the other, so both must change together. property() ignores the
// type, which lets it read either.
TEST_F(WindowTest, TitleGoesToBothNameProperties) {
    HWND h = make();
    ASSERT_TRUE(SetWindowTextA(h, "qk.zof.GLWindow"));
    EXPECT_EQ(property(h, "WM_NAME"), "qk.zof.GLWindow");
    EXPECT_EQ(property(h, "_NET_WM_NAME"), "qk.zof.GLWindow");
    // The title given at creation sends no WM_SETTEXT, so the single one comes from
    // SetWindowTextA.
    EXPECT_EQ(Recorder::instance().count(WM_SETTEXT), 1u);
    char title[32] = {};
    GetWindowTextA(h, title, sizeof(title));
    EXPECT_STREQ(title, "qk.zof.GLWindow");
}

TEST_F(WindowTest, ScreenDeviceContextAndDisplayModes) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);  // depth 24 keeps 32 bits per pixel
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), DisplayWidth(x_, DefaultScreen(x_)));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);

    // A null mode asks for the default mode and must succeed even though nothing was changed.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    // Asking for the mode already in use succeeds, while another size is refused. The last check
    // therefore needs a screen that is not itself 640 by 480.
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    mode.dmPelsWidth = 640;
    mode.dmPelsHeight = 480;
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
}

// Only the recorder ever sees the handle, since the caller gets null. WM_DESTROY must still come
// so that a program can undo its work, and WM_SIZE must not, as it would follow a successful
// WM_CREATE.
TEST_F(WindowTest, CreateAnsweredWithMinusOneMakesNoWindow) {
    Recorder::instance().answerMessage = WM_CREATE;
    Recorder::instance().answer = -1;
    EXPECT_EQ(make(), nullptr);
    const auto nc = Recorder::instance().of(WM_NCCREATE);
    ASSERT_EQ(nc.size(), 1u);
    EXPECT_FALSE(IsWindow(nc[0].hwnd));
    EXPECT_EQ(Recorder::instance().count(WM_DESTROY), 1u);
    EXPECT_EQ(Recorder::instance().count(WM_SIZE), 0u);
}

// Lets WM_NCCREATE through, so the exception strikes when the window is already half made.
LRESULT CALLBACK throwingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        throw std::runtime_error("no");
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The exception must pass through CreateWindowExA unchanged, with the window cleaned up on the
// way. Unregistering proves the cleanup, because a class that still has windows is refused.
TEST_F(WindowTest, AnErrorInTheWindowProcedureLeavesNoWindow) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &throwingProc;
    wc.lpszClassName = "QkThrowing";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    EXPECT_THROW(CreateWindowExA(0, "QkThrowing", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr),
                 std::runtime_error);
    // The class has no window left, so it can go.
    EXPECT_TRUE(UnregisterClassA("QkThrowing", nullptr));
}

TEST_F(WindowTest, CursorCountAndPosition) {
    HWND h = make();
    ShowWindow(h, SW_SHOWNORMAL);
    // ShowCursor returns the new count, which starts at 0. The two TRUE calls bring it back to 0
    // for later tests in the same process.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    ASSERT_TRUE(SetCursorPos(150, 120));
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 120);
    // Converting to client coordinates and back must return the same point, wherever the window
    // lies.
    POINT c{p};
    ASSERT_TRUE(ScreenToClient(h, &c));
    ASSERT_TRUE(ClientToScreen(h, &c));
    EXPECT_EQ(c.x, 150);
    EXPECT_EQ(c.y, 120);
}

// ShowWindow sends the size messages itself, so nothing is pumped. Restoring must report the old
// client width of 320 again.
TEST_F(WindowTest, MinimiseAndRestoreSendTheirSizes) {
    HWND h = make();
    ShowWindow(h, SW_SHOWNORMAL);
    Recorder::instance().clear();
    ShowWindow(h, SW_MINIMIZE);
    ASSERT_EQ(Recorder::instance().count(WM_SIZE), 1u);
    EXPECT_EQ(Recorder::instance().of(WM_SIZE)[0].wParam, SIZE_MINIMIZED);
    ShowWindow(h, SW_RESTORE);
    ASSERT_EQ(Recorder::instance().count(WM_SIZE), 2u);
    EXPECT_EQ(Recorder::instance().of(WM_SIZE)[1].wParam, SIZE_RESTORED);
    EXPECT_EQ(LOWORD(static_cast<ULONG_PTR>(Recorder::instance().of(WM_SIZE)[1].lParam)), 320);
}

// Covers a window shown just before the minimise and one never shown at all.
TEST_F(WindowTest, AMinimiseIsNotUndoneByTheShowingItFollows) {
    // Without a window manager the window stays mapped; the server's report of the showing
    // that came before the minimise must not read as a restore.
    for (bool shownFirst : {true, false}) {
        HWND h = make();
        if (shownFirst) ShowWindow(h, SW_SHOWNORMAL);
        Recorder::instance().clear();
        ShowWindow(h, SW_MINIMIZE);
        // The late report of the showing arrives here; the count must stay at the one message sent
        // for the minimise.
        pump();
        ASSERT_EQ(Recorder::instance().count(WM_SIZE), 1u) << shownFirst;
        EXPECT_EQ(Recorder::instance().of(WM_SIZE)[0].wParam, SIZE_MINIMIZED) << shownFirst;
        ShowWindow(h, SW_RESTORE);
        pump();
        ASSERT_EQ(Recorder::instance().count(WM_SIZE), 2u) << shownFirst;
        EXPECT_EQ(Recorder::instance().of(WM_SIZE)[1].wParam, SIZE_RESTORED) << shownFirst;
    }
}

}  // namespace
}  // namespace qk::win32
