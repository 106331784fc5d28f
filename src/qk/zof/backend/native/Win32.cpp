/*
 * Runs a top-level OpenGL window from class registration to teardown. create() makes the window,
 * takes its device context, loads OpenGL, sets a pixel format and makes a context current; when
 * the attribute query finds a format, it drops all that and runs a second pass with the format
 * found. Messages pulled by update() reach staticWindowProc, which finds the GLWindow in the
 * window's user data and passes them to windowProc, where position, visibility and close requests
 * are recorded. The class must be registered before create(), which names it. Setters store their
 * value, and a new position or size is also pushed to a live window through reshape().
 */
#include "qk/zof/backend/native/Win32.hpp"

#include <cstdio>
#include <mutex>
#include <string_view>

#include "qk/core/Exception.hpp"
#include "qk/core/Format.hpp"
#include "qk/zof/GLWrap.hpp"
#include "qk/zof/OpenGL.hpp"
#include "qk/zof/ext/WGL_ARB_pixel_format.hpp"
#include "qk/zof/platform/Win32.hpp"

namespace qk::zof {

using namespace qk::win32;

namespace {

constexpr const char* className = "ZofWindow";

// Read and written only under windowClassLock().
bool classRegistered = false;

// The lock is built on first use, so start-up code elsewhere can call in before this file's own
// statics are set up.
std::recursive_mutex& windowClassLock() {
    static std::recursive_mutex lock;
    return lock;
}

void writeLine(std::string_view line) {
    // Written by length, so the view needs no terminating zero.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputs("\r\n", stdout);
    std::fflush(stdout);
}

// "Last winapi error (code=N): <the system's text>", the text keeping its own line end.
void writeLastError() {
    // Read before anything else: a later system call may overwrite the thread's error code.
    const DWORD code = GetLastError();
    char text[512] = {};
    // Inserts are ignored because a system text may hold placeholders such as %1 and no arguments
    // are given for them. A failed lookup returns 0, and the line then ends after the code.
    const DWORD n =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    writeLine(format("Last winapi error (code={}): {}", static_cast<std::uint32_t>(code),
                     std::string_view(text, n < sizeof text ? n : sizeof text)));
}

// Call it directly after the failed system call, while the error code still belongs to that call.
// The code goes to the output only; the exception carries just the message.
[[noreturn]] void failWithLastError(const char* message) {
    writeLastError();
    throw Exception(message);
}

}  // namespace

LRESULT CALLBACK staticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The user-data slot holds a pointer: its pointer-sized form.
    auto* window = reinterpret_cast<GLWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // The system sends some messages before WM_CREATE. They find the slot empty and go to the
    // default procedure below.
    if (message == WM_CREATE && window == nullptr) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        window = static_cast<GLWindow*>(cs->lpCreateParams);
        // Null for the window of primeWindowClass(), which has no GLWindow and stays with the
        // default procedure throughout.
        if (window != nullptr) {
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
            // CreateWindowExA has not returned yet: the hook and the default procedure need
            // the handle already.
            window->hwnd_ = hwnd;
        }
    }
    if (window != nullptr) return window->windowProc(message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void registerWindowClass() {
    std::lock_guard guard(windowClassLock());
    // A repeated call does nothing, as a second registration of the same name would be refused.
    if (classRegistered) return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(WNDCLASSEXA);
    // CS_OWNDC gives each window a device context of its own for its whole life, so the pixel
    // format and the context set on it stay in place between frames.
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = staticWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = nullptr;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(12));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = className;
    wc.hIconSm = nullptr;
    // The flag is still false when this throws, so a later call tries again.
    if (RegisterClassExA(&wc) == 0)
        throw Exception(format("Could not register window class '{}'", className));
    classRegistered = true;
}

void unregisterWindowClass() {
    std::lock_guard guard(windowClassLock());
    if (classRegistered) UnregisterClassA(className, GetModuleHandleA(nullptr));
    classRegistered = false;
}

bool windowClassRegistered() {
    std::lock_guard guard(windowClassLock());
    return classRegistered;
}

void primeWindowClass() {
    registerWindowClass();
    // The style lacks WS_VISIBLE, so nothing appears on screen.
    HWND hwnd = CreateWindowExA(0, className, "hackWindow", WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                16, 16, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (hwnd == nullptr) return;
    if (HDC dc = GetDC(hwnd)) {
        PIXELFORMATDESCRIPTOR pfd{};
        (void)ChoosePixelFormat(dc, &pfd);
        ReleaseDC(hwnd, dc);
    }
    DestroyWindow(hwnd);
}

GLWindow::~GLWindow() {
    // destroy() also restores the display mode. It leaves the handles null, so the teardown that
    // follows finds nothing more to release.
    if (created_) destroy();
    // A window left half made by a failed creation goes too.
    teardown();
}

// Each nested try block undoes what its own level acquired and rethrows, so a failure releases the
// context first, then the device context, then the window. created_ is set only when all steps
// have succeeded.
GLContext& GLWindow::create() {
    RECT rect{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
    DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    DWORD exStyle = WS_EX_APPWINDOW;
    if (fullscreen_) {
        // When the display refuses the mode, creation goes on as an ordinary window and
        // fullscreen() answers false from then on.
        if (setDisplayMode(width_, height_, colorBits_))
            exStyle |= WS_EX_TOPMOST;
        else
            fullscreen_ = false;
    }
    // Tested again because the flag may just have been cleared. For a framed window the rectangle
    // grows so that the client area keeps the asked size: with a width of 800 and a frame of 8 on
    // each side it runs from -8 to 808, and 816 is passed on.
    if (fullscreen_)
        style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    else
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);

    // A close asked of an earlier window must not count against the new one.
    closeRequested_ = false;
    bool recreate = false;
    // The last argument carries this object to staticWindowProc, which stores it in the window
    // when WM_CREATE arrives, during this call.
    hwnd_ =
        CreateWindowExA(exStyle, className, title_.c_str(), style, x_, y_, rect.right - rect.left,
                        rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (hwnd_ == nullptr) failWithLastError("could not create a window (CreateWindowEx)");
    try {
        // The frame is taken off after creation. The size is computed anew for the frameless
        // style, and SWP_FRAMECHANGED is needed for the system to apply the changed style;
        // position and stacking order stay as they are.
        if (!decorations_) {
            const DWORD popup = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
            RECT r{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
            AdjustWindowRectEx(&r, popup, FALSE, exStyle);
            SetWindowLongPtrA(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(popup));
            SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
        hdc_ = GetDC(hwnd_);
        if (hdc_ == nullptr) failWithLastError("window hDC is null");
        try {
            // The handle is made once and outlives teardown(), so GL values given out by getGL()
            // keep referring to the same one over later creations.
            if (gl_.handle == nullptr) {
                handle_ = std::make_unique<GLHandle>();
                gl_ = handle_->toGL();
            }
            // Asked at every creation: after a failed load the next window loads again.
            loadOpenGL();
            // Zero asks for the screen's own depth. The answer is stored, so the second pass and
            // the attribute list use it too.
            if (colorBits_ == 0) {
                HDC screen = GetDC(nullptr);
                colorBits_ = GetDeviceCaps(screen, BITSPIXEL);
                ReleaseDC(nullptr, screen);
            }
            // The second pass: the format number is already known, so the descriptor is only a
            // formality and stays empty.
            if (arbFormatUsed_) {
                PIXELFORMATDESCRIPTOR none{};
                if (!wglTable.wglSetPixelFormat(hdc_, arbFormat_, &none))
                    throw Exception("wglSetPixelFormat failed");
            } else {
                PIXELFORMATDESCRIPTOR pfd{};
                pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
                pfd.nVersion = 1;
                pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
                pfd.iPixelType = PFD_TYPE_RGBA;
                pfd.cColorBits = static_cast<BYTE>(colorBits_);
                pfd.cAlphaBits = static_cast<BYTE>(alphaBits_);
                pfd.cDepthBits = static_cast<BYTE>(depthBits_);
                pfd.cStencilBits = static_cast<BYTE>(stencilBits_);
                // Returns the closest format the system has, which may differ from the one
                // described, or 0 on failure.
                const int format = ChoosePixelFormat(hdc_, &pfd);
                if (format == 0) failWithLastError("ChoosePixelFormat failed");
                if (!SetPixelFormat(hdc_, format, &pfd)) failWithLastError("SetPixelFormat failed");
            }
            // The pixel format must be set by now: a context takes its format from the device
            // context it is created for.
            hglrc_ = wglTable.wglCreateContext(hdc_);
            if (hglrc_ == nullptr) failWithLastError("wglCreateContext failed");
            try {
                // Needed before the extension query, because WGL looks up entry points for the
                // context current on the thread.
                if (!wglTable.wglMakeCurrent(hdc_, hglrc_))
                    failWithLastError("wglMakeCurrent failed");
                if (!arbFormatUsed_) {
                    // Set before the attempt: one that finds nothing is not repeated until
                    // the next destroy.
                    arbFormatUsed_ = true;
                    bool found = false;
                    // The body runs only when the extension is supported, so found stays false
                    // otherwise.
                    const bool supported = ExtensionScope({wglArbPixelFormatId}, gl_).run([&] {
                        found = chooseArbPixelFormat();
                    });
                    if (!supported) {
                        writeLine("[GLWindow] WARNING: WGL_ARB_pixel_format not supported");
                    } else {
                        // Supported but without a match: the window keeps the format chosen by
                        // descriptor.
                        recreate = found;
                    }
                }
            } catch (...) {
                // The context is released from the thread before it is deleted.
                wglTable.wglMakeCurrent(hdc_, nullptr);
                wglTable.wglDeleteContext(hglrc_);
                hglrc_ = nullptr;
                throw;
            }
        } catch (...) {
            if (hdc_ != nullptr) ReleaseDC(hwnd_, hdc_);
            hdc_ = nullptr;
            throw;
        }
    } catch (...) {
        if (hwnd_ != nullptr) DestroyWindow(hwnd_);
        hwnd_ = nullptr;
        throw;
    }
    if (recreate) {
        // The attribute-chosen format can only be set on a window that has none yet.
        teardown();
        // Goes one level deep only: arbFormatUsed_ is true now and teardown() leaves it so, which
        // makes the second pass skip the query.
        return create();
    }
    // Shown only once the format is final, so the window of the first pass is never seen.
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    created_ = true;
    visible_ = true;
    return *this;
}

// Needs hdc_ and a current context. The list holds pairs of name and value and ends with a zero
// pair; the depth pair with 24, for example, asks for at least 24 bits.
bool GLWindow::chooseArbPixelFormat() {
    const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB,
                              1,
                              WGL_ACCELERATION_ARB,
                              WGL_FULL_ACCELERATION_ARB,
                              WGL_COLOR_BITS_ARB,
                              colorBits_,
                              WGL_ALPHA_BITS_ARB,
                              alphaBits_,
                              WGL_DEPTH_BITS_ARB,
                              depthBits_,
                              WGL_STENCIL_BITS_ARB,
                              stencilBits_,
                              WGL_DOUBLE_BUFFER_ARB,
                              1,
                              0,
                              0};
    const FLOAT floats[] = {0, 0};
    UINT count = 0;
    const BOOL ok = wglChoosePixelFormatARB(gl_, hdc_, attributes, floats, 1, &arbFormat_, &count);
    // The call can succeed and still match nothing, so the count is tested too. arbFormat_ is of
    // use only when this is true.
    return ok != 0 && count != 0;
}

// Releases in reverse order of creation and can be called at any stage, since each handle is
// checked and then cleared. The format choice and the display mode are left alone, which create()
// relies on between its two passes.
void GLWindow::teardown() {
    if (hwnd_ != nullptr) {
        if (hdc_ != nullptr) {
            wglTable.wglMakeCurrent(hdc_, nullptr);
            if (hglrc_ != nullptr) {
                wglTable.wglDeleteContext(hglrc_);
                hglrc_ = nullptr;
            }
            ReleaseDC(hwnd_, hdc_);
            hdc_ = nullptr;
        }
        // DestroyWindow sends its last messages before it returns, and windowProc passes hwnd_ on
        // for them, so the handle is cleared only afterwards.
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
    created_ = false;
    visible_ = false;
}

GLContext& GLWindow::destroy() {
    // Makes the next create() ask for a format by attributes again, for instance after the depth
    // or colour bits have changed.
    arbFormatUsed_ = false;
    teardown();
    // A null mode returns the display to its registered settings.
    if (fullscreen_) ChangeDisplaySettingsA(nullptr, 0);
    return *this;
}

GLContext& GLWindow::swapBuffers() {
    if (hdc_ != nullptr) SwapBuffers(hdc_);
    return *this;
}

GLContext& GLWindow::width(std::uint32_t value) {
    // The base setter comes first because reshape() reads the stored size.
    GLContext::width(value);
    reshape();
    return *this;
}

GLContext& GLWindow::height(std::uint32_t value) {
    GLContext::height(value);
    reshape();
    return *this;
}

Window& GLWindow::title(const std::string& value) {
    // Before creation the text is only stored; create() passes it on.
    if (created_) SetWindowTextA(hwnd_, value.c_str());
    title_ = value;
    return *this;
}

Window& GLWindow::decorations(bool value) {
    decorations_ = value;
    return *this;
}

Window& GLWindow::fullscreen(bool value) {
    fullscreen_ = value;
    return *this;
}

Window& GLWindow::position(vec2i value) {
    x_ = value.x;
    y_ = value.y;
    reshape();
    return *this;
}

void GLWindow::reshape() {
    if (created_)
        MoveWindow(hwnd_, x_, y_, static_cast<int>(width_), static_cast<int>(height_), TRUE);
}

bool GLWindow::setDisplayMode(std::uint32_t w, std::uint32_t h, std::int32_t bitsPerPixel) {
    DEVMODEA mode{};
    mode.dmSize = sizeof(DEVMODEA);
    // Only the members named here are taken into account; the refresh rate, for one, is left to
    // the system.
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmBitsPerPel = static_cast<DWORD>(bitsPerPixel);
    mode.dmPelsWidth = w;
    mode.dmPelsHeight = h;
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

Window& GLWindow::showCursor(bool show) {
    // ShowCursor counts calls and shows the cursor while the count is not negative. Passing on
    // changes only means that hiding twice lowers the count once, and a single show brings the
    // cursor back.
    if (show != cursorShown_) {
        ShowCursor(show ? TRUE : FALSE);
        cursorShown_ = show;
    }
    return *this;
}

Window& GLWindow::update() {
    // With a null handle PeekMessageA would take messages of all the thread's windows.
    if (hwnd_ == nullptr) return *this;
    MSG msg;
    while (PeekMessageA(&msg, hwnd_, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    return *this;
}

LRESULT GLWindow::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (messageHook) {
        LRESULT result = 0;
        // The answer is 0 unless the hook has set another.
        if (!messageHook(hwnd_, message, wParam, lParam, result)) return result;
    }
    switch (message) {
        case WM_SYSCOMMAND:
            // Answering 0 here keeps the screen saver and the monitor's power saving from
            // starting.
            if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
            break;
        case WM_MOVE:
            // The words are signed, as a window can lie left of or above the main screen: 0xFFF6
            // must give -10, not 65526.
            x_ = static_cast<std::int16_t>(LOWORD(lParam));
            y_ = static_cast<std::int16_t>(HIWORD(lParam));
            return 0;
        case WM_SIZE:
            // A minimised window reports a size of 0 by 0, which the resize handler does not get
            // to see.
            if (wParam == SIZE_MINIMIZED) {
                visible_ = false;
            } else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
                visible_ = true;
                if (resizeHandler_)
                    resizeHandler_(static_cast<std::int32_t>(LOWORD(lParam)),
                                   static_cast<std::int32_t>(HIWORD(lParam)));
            }
            break;
        case WM_CLOSE:
        case WM_QUIT:
            // Something may still be drawing into this window: keep it and its context,
            // and let the owner act on the request. The default procedure would destroy it.
            closeRequested_ = true;
            return 0;
        default:
            break;
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

}  // namespace qk::zof
