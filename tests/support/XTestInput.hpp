#pragma once
// Keys, buttons and pointer moves injected into the X server with XTest, for the tests that
// drive a window through a real display. Header-only: only the display tests, which link
// X11 and Xtst, include it. Include it after gtest and our own headers: Xlib's macros (None,
// Bool) would break them.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace qk::test {

class XTestInput {
public:
    XTestInput() = default;
    ~XTestInput() { close(); }
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    // Opens the default display and checks that it has XTest; a fatal failure otherwise, so
    // call it under ASSERT_NO_FATAL_FAILURE.
    void open() {
        // A server that has lost its last client resets, and refuses connections meanwhile:
        // a few tries, a moment apart.
        for (int i = 0; i < 50 && display_ == nullptr; ++i) {
            display_ = XOpenDisplay(nullptr);
            if (display_ == nullptr) ::usleep(20000);
        }
        ASSERT_NE(display_, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display_, &event, &error, &major, &minor));
    }
    void close() {
        if (display_ != nullptr) XCloseDisplay(display_);
        display_ = nullptr;
    }
    Display* display() const { return display_; }

    // Pointer moves are given in the window's client coordinates: this is its top left on
    // the screen.
    void setOrigin(int x, int y) {
        originX_ = x;
        originY_ = y;
    }

    unsigned keycode(::KeySym ks) const { return XKeysymToKeycode(display_, ks); }
    void key(::KeySym ks, bool down) {
        const unsigned code = keycode(ks);
        ASSERT_NE(code, 0u) << "the server's keymap lacks the key";
        fakeKey(code, down);
    }
    void tap(::KeySym ks) {
        key(ks, true);
        key(ks, false);
    }
    void fakeKey(unsigned code, bool down) {
        XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
        XSync(display_, False);
    }
    void button(unsigned b, bool down) {
        XTestFakeButtonEvent(display_, b, down ? True : False, CurrentTime);
        XSync(display_, False);
    }
    void moveTo(int clientX, int clientY) {
        XTestFakeMotionEvent(display_, DefaultScreen(display_), originX_ + clientX,
                             originY_ + clientY, CurrentTime);
        XSync(display_, False);
    }

    // The colour the server shows at a pixel of window w (y downwards), as red, green and
    // blue from 0 to 255; all -1 when it cannot be read.
    std::array<int, 3> pixel(::Window w, int px, int py) {
        XSync(display_, False);
        XImage* image = XGetImage(display_, w, px, py, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return {-1, -1, -1};
        const unsigned long value = XGetPixel(image, 0, 0);
        const auto channel = [value](unsigned long mask) {
            return static_cast<int>((value & mask) >> __builtin_ctzl(mask));
        };
        const std::array<int, 3> rgb{channel(image->red_mask), channel(image->green_mask),
                                     channel(image->blue_mask)};
        XDestroyImage(image);
        return rgb;
    }

private:
    Display* display_ = nullptr;
    int originX_ = 0;
    int originY_ = 0;
};

// Runs pump until done holds, for a bounded number of rounds, then settle rounds more (so that
// anything arriving after it would show). Returns done() at the end.
inline bool pumpUntil(const std::function<void()>& pump, const std::function<bool()>& done,
                      int settle = 0) {
    for (int i = 0; i < 500 && !done(); ++i) pump();
    for (int i = 0; i < settle; ++i) pump();
    return done();
}

}  // namespace qk::test
