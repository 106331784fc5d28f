#pragma once
// The OpenGL window: a top-level window of the class "ZofWindow" with its device context, a
// pixel format and a WGL context made current on it.
//
//   GLWindow w;
//   w.title("game").decorations(false);
//   w.width(800).height(600).create();
//   w.messageHook = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) { ...; return true; };
//   ... each frame: draw through w.getGL(); w.update(); w.swapBuffers();
//   if (w.closeRequested()) ...;
//
// Creation chooses a format from a descriptor first; where the context offers
// WGL_ARB_pixel_format it then chooses one by attributes and makes the window afresh with
// it. A native close (WM_CLOSE) does not destroy anything: it is recorded, and the owner
// reads closeRequested() and ends the program its own way.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "qk/platform/win32/Win32.hpp"
#include "qk/zof/GLContext.hpp"
#include "qk/zof/Window.hpp"

namespace qk::zof {

using win32::HDC;
using win32::HGLRC;
using win32::HWND;
using win32::LPARAM;
using win32::LRESULT;
using win32::UINT;
using win32::WPARAM;

class GLWindow : public GLContext, public Window {
public:
    // Sees every message first. False makes the window procedure return `result` at once.
    using MessageHook = std::function<bool(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT& result)>;

    GLWindow() = default;
    ~GLWindow() override;

    // GLContext
    GLContext& create() override;
    GLContext& destroy() override;
    GLContext& swapBuffers() override;
    GL getGL() override { return gl_; }
    void afterUse() override {}
    using GLContext::height;
    using GLContext::width;
    GLContext& width(std::uint32_t value) override;
    GLContext& height(std::uint32_t value) override;

    // Window
    std::string title() const override { return title_; }
    Window& title(const std::string& value) override;
    Window& decorations(bool value) override;
    bool decorations() const override { return decorations_; }
    bool visible() const override { return visible_; }
    Window& fullscreen(bool value) override;
    bool fullscreen() const override { return fullscreen_; }
    Window& position(vec2i value) override;
    vec2i position() const override { return vec2i(x_, y_); }
    Window& showCursor(bool show) override;
    Window& update() override;

    // Moves the live window to the stored position and size.
    virtual void reshape();
    // Switches the display mode; true when the display took it.
    virtual bool setDisplayMode(std::uint32_t width, std::uint32_t height,
                                std::int32_t bitsPerPixel);
    virtual LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Whether a native close (WM_CLOSE, WM_QUIT) was asked since creation.
    bool closeRequested() const { return closeRequested_; }
    void clearCloseRequest() { closeRequested_ = false; }

    HWND windowHandle() const { return hwnd_; }
    HDC deviceContext() const { return hdc_; }
    bool arbFormatUsed() const { return arbFormatUsed_; }
    int arbFormat() const { return arbFormat_; }

    MessageHook messageHook;

    friend LRESULT CALLBACK staticWindowProc(HWND, UINT, WPARAM, LPARAM);

private:
    void teardown();
    bool chooseArbPixelFormat();

    HWND hwnd_ = nullptr;
    HDC hdc_ = nullptr;
    HGLRC hglrc_ = nullptr;
    std::unique_ptr<GLHandle> handle_;
    GL gl_;
    bool arbFormatUsed_ = false;
    int arbFormat_ = 0;
    std::string title_ = "qk.zof.GLWindow";
    bool fullscreen_ = false;
    bool decorations_ = true;
    bool visible_ = false;
    std::int32_t x_ = win32::CW_USEDEFAULT;
    std::int32_t y_ = win32::CW_USEDEFAULT;
    bool cursorShown_ = true;
    bool closeRequested_ = false;
};

// Start-up: registers the window class "ZofWindow" (raising "Could not register window
// class 'ZofWindow'" when refused) and primes pixel-format support with a hidden 16 by 16
// window, whose failures are not reported.
void primeWindowClass();
void registerWindowClass();
void unregisterWindowClass();
bool windowClassRegistered();

// The window procedure of the class: hands each message to its GLWindow.
LRESULT CALLBACK staticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qk::zof
