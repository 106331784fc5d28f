#pragma once
// Inside of the layer: the X connection, the window and class tables, the message queue and
// the keyboard state. Only the layer's own sources include this header (it brings in Xlib).
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "qk/platform/win32/Gdi.hpp"
#include "qk/platform/win32/Kernel.hpp"
#include "qk/platform/win32/User.hpp"

namespace qk::win32::detail {

struct WndClass {
    std::string name;
    std::string menuName;
    WNDCLASSEXA wc{};
    ATOM atom = 0;
    int windows = 0;
};

struct Wnd {
    HWND handle = nullptr;
    WndClass* cls = nullptr;
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;

    ::Window xwin = 0;   // the client area
    ::Window glwin = 0;  // the GL child, once a pixel format is set
    Colormap glColormap = 0;
    int pixelFormat = 0;

    RECT frame{};  // frame rectangle, screen coordinates
    int clientWidth = 0;
    int clientHeight = 0;
    // What WM_SIZE and WM_MOVE last said, so that the server's confirmations send nothing.
    int sentWidth = -1;
    int sentHeight = -1;
    POINT sentOrigin{INT32_MIN, INT32_MIN};
    unsigned long ownConfigureSerial = 0;
    // The first request of our last minimise: a map the server reports from before it (the
    // showing that preceded it) is no restore.
    unsigned long iconifySerial = 0;

    bool visible = false;
    bool minimized = false;
    bool destroying = false;
    bool blankCursor = false;
};

// A queued message; input from X also carries what it changes in the keyboard state when
// it is taken from the queue.
struct Queued {
    MSG msg{};
    bool input = false;
    BYTE vk = 0;      // key or button changed (0: none)
    BYTE sideVk = 0;  // VK_LSHIFT ... VK_RMENU for modifiers
    bool down = false;
    bool repeat = false;
    int capsToggle = -1;  // -1: unchanged, else the Caps Lock toggle after the message
    int numToggle = -1;
};

struct Session {
    Display* dpy = nullptr;
    int screen = 0;
    ::Window root = 0;
    Atom wmProtocols = 0;
    Atom wmDeleteWindow = 0;
    Atom motifHints = 0;
    Atom netWmName = 0;
    Atom utf8String = 0;
    Atom netWmState = 0;
    Atom netWmStateAbove = 0;
    unsigned numLockMask = 0;
    bool detectableRepeat = false;
    Cursor blank = 0;
    Cursor arrow = 0;

    std::vector<std::unique_ptr<WndClass>> classes;
    ATOM nextAtom = 0xC000;

    std::map<std::uintptr_t, std::unique_ptr<Wnd>> windows;
    std::unordered_map<::Window, Wnd*> byXWindow;
    std::uintptr_t nextHandle = 0x10000;

    std::deque<Queued> queue;
    BYTE keyState[256]{};
    bool keyDownX[256]{};  // keys down as X reported them (by keycode), for repeats
    HWND capture = nullptr;
    int cursorCount = 0;
};

Session& session();

// The display, opened on first use; null (last error ERROR_NO_DISPLAY) when there is none.
Display* display();

// Window of a handle; null with ERROR_INVALID_WINDOW_HANDLE when dead or never made.
Wnd* findWindow(HWND hwnd);
Wnd* windowOfX(::Window xwin);
WndClass* findClass(LPCSTR name);

// Device contexts: each window has one, derived from its handle; the screen has its own.
HDC dcOf(const Wnd& w);
HDC screenDC();
bool isScreenDC(HDC dc);
// The window of a window DC; null with ERROR_DC_NOT_FOUND otherwise (and for the screen DC).
Wnd* windowOfDC(HDC dc);

// The frame margins of a style (what AdjustWindowRectEx adds on each side).
RECT frameMargins(DWORD style, DWORD exStyle, bool menu);

// Reads what the X connection holds, without blocking, and queues the messages.
void pumpX();

// Traps X errors between construction and failed(); failed() syncs with the server.
class XErrorTrap {
public:
    XErrorTrap();
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    bool failed();
    unsigned char code() const;

private:
    unsigned long serial_;
};

// Keyboard mapping (Keyboard.cpp).
struct KeyInfo {
    BYTE vk = 0;
    BYTE sideVk = 0;  // left/right entry for modifiers
    BYTE scan = 0;
    bool extended = false;
};
KeyInfo keyInfoOf(unsigned keycode, unsigned state);
// Rebuilds the cached keymap after a MappingNotify.
void keymapChanged();
// Sets the down bits of the state from the keys X says are down (on focus).
void syncKeyboardState();
void applyInput(const Queued& q);
unsigned numLockMask();

// The GL child follows the client size.
void resizeGLChild(Wnd& w);
void destroyGLChild(Wnd& w);
// Pixel formats: releases what GLX holds for a window going away (Wgl.cpp).
void windowGoingAway(Wnd& w);

}  // namespace qk::win32::detail
