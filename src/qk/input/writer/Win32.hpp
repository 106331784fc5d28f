#pragma once
// The writer that turns one window's key and mouse messages into input records.
//
//   Win32InputWriter writer(&channel, false);
//   window.messageHook = [&](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) {
//       return writer.handle(h, m, w, l, r);
//   };
//
// Every message the window gets passes through `handle` before the window's own handling.
// The keyboard state, the layout and the cursor come from the system at each message, through
// a Win32InputSystem, so that tests can stand in for the system without a display.
#include <cstdint>

#include "qk/input/Input.hpp"
#include "qk/input/KeySym.hpp"
#include "qk/platform/win32/Types.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk {

// The system calls the writer makes. The one from `native` goes straight to the window layer.
class Win32InputSystem {
public:
    virtual ~Win32InputSystem();

    virtual win32::BOOL getKeyboardState(win32::BYTE* state);
    virtual win32::HKL getKeyboardLayout(win32::DWORD threadId);
    virtual int toUnicodeEx(win32::UINT virtualKey, win32::UINT scanCode,
                            const win32::BYTE* keyState, win32::WCHAR* buffer, int bufferSize,
                            win32::UINT flags, win32::HKL layout);
    virtual win32::UINT mapVirtualKey(win32::UINT code, win32::UINT mapType);

    virtual win32::HWND setCapture(win32::HWND hwnd);
    virtual win32::BOOL releaseCapture();
    virtual win32::BOOL getClientRect(win32::HWND hwnd, win32::RECT* rect);
    virtual win32::BOOL getCursorPos(win32::POINT* point);
    virtual win32::BOOL clientToScreen(win32::HWND hwnd, win32::POINT* point);
    virtual win32::BOOL setCursorPos(int x, int y);

    static Win32InputSystem& native();
};

class Win32InputWriter {
public:
    // Without a channel the messages are answered all the same and nothing is queued. The
    // system defaults to the native one; a given one must outlive the writer.
    Win32InputWriter(InputChannel* channel, bool relative, Win32InputSystem* system = nullptr);
    virtual ~Win32InputWriter();

    // The window's message hook. True lets the window go on with the message (and `result`
    // is not used); false makes it return `result` at once. Only a mouse move that changes
    // nothing answers false: in relative mode that is the move our own re-centring caused.
    virtual bool handle(win32::HWND hwnd, win32::UINT message, win32::WPARAM wParam,
                        win32::LPARAM lParam, win32::LRESULT& result);

    // Each builds one record and pushes it; none does anything without a channel.
    static void writeKey(InputChannel* channel, KeySym symbol, bool down, win32::WPARAM wParam,
                         win32::LPARAM lParam,
                         Win32InputSystem& system = Win32InputSystem::native());
    static void writeMouseMove(InputChannel* channel, vec2i position, vec2i movement,
                               vec2i screenPosition);
    static void writeMouseButtonDown(InputChannel* channel, std::uint32_t button);
    static void writeMouseButtonUp(InputChannel* channel, std::uint32_t button);
    // One press of `up` per whole notch of 120 upwards, of `down` per notch downwards; a
    // remainder under a notch is dropped.
    static void writeMouseWheel(InputChannel* channel, int delta, std::uint32_t up,
                                std::uint32_t down);

    // False for an auto-repeat when repeats are filtered; otherwise sets the symbol (None for a
    // key without one) and returns true.
    static bool keySymFromVirtualKey(win32::WPARAM wParam, win32::LPARAM lParam, bool filterRepeats,
                                     KeySym& symbol,
                                     Win32InputSystem& system = Win32InputSystem::native());
    // The KeyboardInput::Modifiers bits from the keyboard state; 0 when it cannot be read.
    static std::uint32_t readModifiers(Win32InputSystem& system = Win32InputSystem::native());

    InputChannel* channel;
    bool relative;
    // The client position; in relative mode the position accumulated from the movements.
    vec2i position;
    // The position of the previous move record.
    vec2i lastPosition;

private:
    bool mouseMove(win32::HWND hwnd, win32::LPARAM lParam);
    vec2i clientCentre(win32::HWND hwnd) const;

    Win32InputSystem* system_;
};

}  // namespace qk
