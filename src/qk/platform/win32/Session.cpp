/*
 * Opens the X connection on first demand, keeps the one shared session, and turns X events into
 * Win32 messages. display() must have succeeded before an XErrorTrap is used or pumpX() has
 * anything to do. pumpX() drains the connection through translate(), which finds the window by its
 * X id and appends what results to the session's queue. Key and button entries also carry the
 * virtual key and its new state, because the keyboard state changes when a message is taken, not
 * when it arrives.
 */
#include "qk/platform/win32/Session.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <cstring>

#include "qk/platform/win32/Keyboard.hpp"

namespace qk::win32::detail {

namespace {

// The last X error, for XErrorTrap. The default handler would end the process.
unsigned long lastErrorSerial = 0;
unsigned char lastErrorCode = 0;
bool anyError = false;

int onXError(Display*, XErrorEvent* e) {
    lastErrorSerial = e->serial;
    lastErrorCode = e->error_code;
    anyError = true;
    return 0;
}

// Monotonic time does not jump when the wall clock is set. The cast wraps after 2^32 ms, about
// 49.7 days, so intervals need unsigned subtraction.
DWORD nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

}  // namespace

Session& session() {
    static Session s;
    return s;
}

// A failed open is not remembered: dpy stays null, the last error is set and the next call tries
// again.
Display* display() {
    Session& s = session();
    if (s.dpy != nullptr) {
        return s.dpy;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        SetLastError(ERROR_NO_DISPLAY);
        return nullptr;
    }
    s.dpy = d;
    s.screen = DefaultScreen(d);
    s.root = RootWindow(d, s.screen);
    XSetErrorHandler(onXError);
    s.wmProtocols = XInternAtom(d, "WM_PROTOCOLS", False);
    s.wmDeleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    s.motifHints = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    s.netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    s.utf8String = XInternAtom(d, "UTF8_STRING", False);
    s.netWmState = XInternAtom(d, "_NET_WM_STATE", False);
    s.netWmStateAbove = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d, True, &supported);
    s.detectableRepeat = supported != False;
    // The bit Num Lock sits on depends on the keymap; 0 means no modifier has it. It is needed
    // before the toggles are read below.
    s.numLockMask = XkbKeysymToModifiers(d, XK_Num_Lock);

    // Toggles start as the server has them.
    XkbStateRec st{};
    if (XkbGetState(d, XkbUseCoreKbd, &st) == Success) {
        s.keyState[VK_CAPITAL] = static_cast<BYTE>((s.keyState[VK_CAPITAL] & 0x80) |
                                                   ((st.locked_mods & LockMask) ? 1 : 0));
        s.keyState[VK_NUMLOCK] = static_cast<BYTE>((s.keyState[VK_NUMLOCK] & 0x80) |
                                                   ((st.locked_mods & s.numLockMask) ? 1 : 0));
    }
    return d;
}

unsigned numLockMask() { return session().numLockMask; }

Wnd* findWindow(HWND hwnd) {
    Session& s = session();
    auto it = s.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == s.windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

Wnd* windowOfX(::Window xwin) {
    Session& s = session();
    auto it = s.byXWindow.find(xwin);
    return it == s.byXWindow.end() ? nullptr : it->second;
}

namespace {

bool sameClassName(const std::string& a, LPCSTR b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

WndClass* findClass(LPCSTR name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (auto& c : session().classes) {
        // A name whose high bits are zero is an atom, not an address, so it must not reach
        // sameClassName(), which would read through it.
        if (IS_INTRESOURCE(name)) {
            if (c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))) {
                return c.get();
            }
        } else if (sameClassName(c->name, name)) {
            return c.get();
        }
    }
    return nullptr;
}

// A window's DC is its handle plus 2; the screen's is a value no window handle takes.
HDC dcOf(const Wnd& w) {
    return reinterpret_cast<HDC>(reinterpret_cast<std::uintptr_t>(w.handle) + 2);
}
HDC screenDC() { return reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x8)); }
bool isScreenDC(HDC dc) { return dc == screenDC(); }

// A window handle of 0x10010 has the DC 0x10012: the low four bits must be 2, and taking 2 off
// gives the key into windows. The screen's 0x8 fails both tests.
Wnd* windowOfDC(HDC dc) {
    const auto v = reinterpret_cast<std::uintptr_t>(dc);
    if (v < 0x10000 || (v & 0xF) != 2) {
        SetLastError(ERROR_DC_NOT_FOUND);
        return nullptr;
    }
    Session& s = session();
    auto it = s.windows.find(v - 2);
    if (it == s.windows.end()) {
        SetLastError(ERROR_DC_NOT_FOUND);
        return nullptr;
    }
    return it->second.get();
}

// Width of the frame on each side of the client area. A sizing window with caption and menu gets 4
// left, right and bottom and 4 + 20 + 20 = 44 on top.
RECT frameMargins(DWORD style, DWORD exStyle, bool menu) {
    // Fixed metrics: a sizing frame of 4, a fixed (dialog) frame of 3, a thin border of 1,
    // a caption of 20 and a menu bar of 20 pixels.
    int frame = 0;
    if (style & WS_THICKFRAME) {
        frame = 4;
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        frame = 3;
    } else if (style & WS_BORDER) {
        frame = 1;
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        frame += 2;
    }
    if (exStyle & WS_EX_STATICEDGE) {
        frame += 1;
    }
    int top = frame;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a border alone adds
    // no caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        top += 20;
    }
    if (menu) {
        top += 20;
    }
    return RECT{frame, top, frame, frame};
}

// Notes the serial the next request will get, which separates errors of requests made under the
// trap from earlier ones. The display must already be open.
XErrorTrap::XErrorTrap() : serial_(NextRequest(session().dpy)) {}
XErrorTrap::~XErrorTrap() = default;

// XSync waits until the server has handled the requests sent so far, so their errors have reached
// onXError() before the comparison. With serial_ 120, an error from request 118 does not count and
// one from 121 does.
bool XErrorTrap::failed() {
    XSync(session().dpy, False);
    return anyError && lastErrorSerial >= serial_;
}

// Means something only after failed() has returned true; otherwise it may be an older error's
// code.
unsigned char XErrorTrap::code() const { return lastErrorCode; }

// ---------------------------------------------------------------------------------------
// Translation of X events into messages.

namespace {

WPARAM mouseKeys(unsigned state) {
    WPARAM mk = 0;
    if (state & Button1Mask) mk |= MK_LBUTTON;
    if (state & Button2Mask) mk |= MK_MBUTTON;
    if (state & Button3Mask) mk |= MK_RBUTTON;
    if (state & ShiftMask) mk |= MK_SHIFT;
    if (state & ControlMask) mk |= MK_CONTROL;
    return mk;
}

void post(Wnd& w, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, int rootX, int rootY) {
    Queued q;
    q.msg = MSG{w.handle, message, wParam, lParam, time, POINT{rootX, rootY}};
    session().queue.push_back(q);
}

// The SHORT step keeps the sign in 16 bits: x = -5 becomes 0xFFFB, which a signed cast turns back
// into -5.
LPARAM clientPos(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)),
                      static_cast<WORD>(static_cast<SHORT>(y)));
}

// Whether any key of the virtual key is down by X's account.
bool vkDownX(BYTE vk) {
    Session& s = session();
    // X keycodes run from 8 to 255. The whole range is searched because several keys can share a
    // virtual key, and one of them may still be held after another is let go.
    for (unsigned kc = 8; kc < 256; ++kc) {
        if (s.keyDownX[kc] && keyInfoOf(kc, 0).vk == vk) {
            return true;
        }
    }
    return false;
}

void translateKey(Wnd& w, XKeyEvent& ev, bool press) {
    Session& s = session();
    const unsigned kc = ev.keycode & 0xFF;
    // The count is checked first because XPeekEvent() blocks on an empty queue. Dropping the
    // release leaves keyDownX set, so the press that follows counts as a repeat.
    if (!press && !s.detectableRepeat && XEventsQueued(s.dpy, QueuedAfterReading) > 0) {
        // Without detectable auto-repeat a repeat is a release and a press at the same time.
        XEvent next;
        XPeekEvent(s.dpy, &next);
        if (next.type == KeyPress && next.xkey.keycode == ev.keycode && next.xkey.time == ev.time) {
            return;
        }
    }
    const KeyInfo k = keyInfoOf(kc, ev.state);
    bool repeat = false;
    if (press) {
        repeat = s.keyDownX[kc];
        s.keyDownX[kc] = true;
    } else {
        s.keyDownX[kc] = false;
    }
    const BYTE vk = k.vk != 0 ? k.vk : 0xFF;
    // Read after keyDownX is updated, so Alt counts as held at its own press but not at its own
    // release; the release test below therefore names VK_MENU itself. Ctrl together with Alt gives
    // an ordinary key message.
    const bool altHeld = vkDownX(VK_MENU);
    const bool ctrlHeld = vkDownX(VK_CONTROL);
    bool sys = false;
    if (press) {
        sys = vk == VK_F10 || (altHeld && !ctrlHeld);
    } else {
        sys = vk == VK_F10 || ((altHeld || vk == VK_MENU) && !ctrlHeld);
    }
    // For a plain key with scan code 0x1E a first press gives 0x001E0001, an auto-repeat
    // 0x401E0001 and a release 0xC01E0001. The repeat count stays 1, since each X press makes its
    // own message.
    DWORD lp = 1u | (DWORD(k.scan) << 16);
    if (k.extended) lp |= 1u << 24;
    if (sys && altHeld) lp |= 1u << 29;
    if (!press || repeat) lp |= 1u << 30;
    if (!press) lp |= 1u << 31;
    UINT message = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);

    Queued q;
    q.msg = MSG{w.handle,
                message,
                vk,
                static_cast<LPARAM>(lp),
                static_cast<DWORD>(ev.time),
                POINT{ev.x_root, ev.y_root}};
    q.input = true;
    q.vk = vk;
    q.sideVk = k.sideVk;
    q.down = press;
    q.repeat = repeat;
    // Toggles follow X's locks; the lock key itself flips at its press, as on the platform.
    const bool capsOn = (ev.state & LockMask) != 0;
    const bool numOn = s.numLockMask != 0 && (ev.state & s.numLockMask) != 0;
    // ev.state is from before the event, so the first press gives the opposite of the lock bit.
    // Repeats and the release give -1, neither on nor off.
    if (vk == VK_CAPITAL) {
        q.capsToggle = (press && !repeat) ? (capsOn ? 0 : 1) : -1;
    } else {
        q.capsToggle = capsOn ? 1 : 0;
    }
    if (vk == VK_NUMLOCK) {
        q.numToggle = (press && !repeat) ? (numOn ? 0 : 1) : -1;
    } else if (s.numLockMask != 0) {
        q.numToggle = numOn ? 1 : 0;
    }
    s.queue.push_back(q);
}

void translateButton(Wnd& w, XButtonEvent& ev, bool press) {
    Session& s = session();
    WPARAM mk = mouseKeys(ev.state);
    UINT message = 0;
    BYTE vk = 0;
    WPARAM flag = 0;
    WORD xbutton = 0;
    switch (ev.button) {
        case Button1:
            message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            vk = VK_LBUTTON;
            flag = MK_LBUTTON;
            break;
        case Button2:
            message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            vk = VK_MBUTTON;
            flag = MK_MBUTTON;
            break;
        case Button3:
            message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            vk = VK_RBUTTON;
            flag = MK_RBUTTON;
            break;
        case Button4:
        case Button5:
        case 6:
        case 7: {
            if (!press) {
                return;  // a wheel notch is one press; its release says nothing
            }
            const bool vertical = ev.button == Button4 || ev.button == Button5;
            // Buttons 4 and 7 are up and right, which Win32 counts as positive; 5 and 6 are down
            // and left.
            const int delta = (ev.button == Button4 || ev.button == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
            // Wheel messages carry screen coordinates.
            post(w, vertical ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL,
                 MAKEWPARAM(static_cast<WORD>(mk), static_cast<WORD>(static_cast<SHORT>(delta))),
                 clientPos(ev.x_root, ev.y_root), static_cast<DWORD>(ev.time), ev.x_root,
                 ev.y_root);
            return;
        }
        case 8:
        case 9:
            message = press ? WM_XBUTTONDOWN : WM_XBUTTONUP;
            vk = ev.button == 8 ? VK_XBUTTON1 : VK_XBUTTON2;
            flag = ev.button == 8 ? MK_XBUTTON1 : MK_XBUTTON2;
            xbutton = ev.button == 8 ? XBUTTON1 : XBUTTON2;
            break;
        default:
            return;
    }
    // The X state predates this event, while Win32 reports the buttons after it: a left press
    // arrives without Button1Mask and must gain MK_LBUTTON, and its release must lose it.
    mk = press ? (mk | flag) : (mk & ~flag);
    Queued q;
    q.msg = MSG{w.handle,
                message,
                MAKEWPARAM(static_cast<WORD>(mk), xbutton),
                clientPos(ev.x, ev.y),
                static_cast<DWORD>(ev.time),
                POINT{ev.x_root, ev.y_root}};
    q.input = true;
    q.vk = vk;
    q.down = press;
    s.queue.push_back(q);
}

void translateConfigure(Wnd& w, XConfigureEvent& ev) {
    Session& s = session();
    if (ev.window != w.xwin || ev.serial < w.ownConfigureSerial) {
        return;  // a child's, or the echo of an earlier request of ours that a later one replaced
    }
    int rootX = ev.x;
    int rootY = ev.y;
    // An event sent by the window manager has root coordinates. The server's own are relative to
    // the parent, which may be the manager's frame, so the root position is asked for.
    if (!ev.send_event) {
        ::Window child = 0;
        XTranslateCoordinates(s.dpy, w.xwin, s.root, 0, 0, &rootX, &rootY, &child);
    }
    const RECT m = frameMargins(w.style, w.exStyle, false);
    // An X window is at least 1 by 1, so a client size of 0 is compared as 1; otherwise its echo
    // would look like a resize and overwrite the 0.
    const bool sizeChanged = ev.width != (w.clientWidth > 0 ? w.clientWidth : 1) ||
                             ev.height != (w.clientHeight > 0 ? w.clientHeight : 1);
    if (sizeChanged) {
        w.clientWidth = ev.width;
        w.clientHeight = ev.height;
        resizeGLChild(w);
    }
    // With margins 4, 24, 4, 4, a client area of 640 by 480 at (104, 124) gives the frame (100,
    // 100) to (748, 608).
    w.frame = RECT{rootX - m.left, rootY - m.top, rootX + w.clientWidth + m.right,
                   rootY + w.clientHeight + m.bottom};
    // sentWidth and sentHeight hold the last size reported, so events that repeat it post nothing.
    // While minimized the size is only stored, and MapNotify reports it.
    if (!w.minimized && (w.clientWidth != w.sentWidth || w.clientHeight != w.sentHeight)) {
        w.sentWidth = w.clientWidth;
        w.sentHeight = w.clientHeight;
        post(w, WM_SIZE, SIZE_RESTORED,
             MAKELPARAM(static_cast<WORD>(w.clientWidth), static_cast<WORD>(w.clientHeight)),
             nowMs(), 0, 0);
    }
    if (rootX != w.sentOrigin.x || rootY != w.sentOrigin.y) {
        w.sentOrigin = POINT{rootX, rootY};
        post(w, WM_MOVE, 0, clientPos(rootX, rootY), nowMs(), 0, 0);
    }
}

void translate(XEvent& ev) {
    Session& s = session();
    // Handled before the window lookup because a keymap change belongs to no window. Xlib's tables
    // are refreshed before keymapChanged() is called.
    if (ev.type == MappingNotify) {
        XRefreshKeyboardMapping(&ev.xmapping);
        keymapChanged();
        return;
    }
    Wnd* w = windowOfX(ev.xany.window);
    if (w == nullptr || w->destroying) {
        return;
    }
    switch (ev.type) {
        case KeyPress:
            translateKey(*w, ev.xkey, true);
            break;
        case KeyRelease:
            translateKey(*w, ev.xkey, false);
            break;
        case ButtonPress:
            translateButton(*w, ev.xbutton, true);
            break;
        case ButtonRelease:
            translateButton(*w, ev.xbutton, false);
            break;
        case MotionNotify: {
            Queued q;
            q.msg = MSG{w->handle,
                        WM_MOUSEMOVE,
                        mouseKeys(ev.xmotion.state),
                        clientPos(ev.xmotion.x, ev.xmotion.y),
                        static_cast<DWORD>(ev.xmotion.time),
                        POINT{ev.xmotion.x_root, ev.xmotion.y_root}};
            s.queue.push_back(q);
            break;
        }
        case ConfigureNotify:
            translateConfigure(*w, ev.xconfigure);
            break;
        case ClientMessage:
            // data.l is meaningful only with format 32. WM_CLOSE is just queued; the window is not
            // destroyed here.
            if (ev.xclient.message_type == s.wmProtocols && ev.xclient.format == 32 &&
                static_cast<Atom>(ev.xclient.data.l[0]) == s.wmDeleteWindow) {
                post(*w, WM_CLOSE, 0, 0, nowMs(), 0, 0);
            }
            break;
        case FocusIn:
            // A keyboard grab, as for a window manager's shortcut, sends focus events although the
            // focus has not moved; those are skipped.
            if (ev.xfocus.mode != NotifyGrab && ev.xfocus.mode != NotifyUngrab) {
                syncKeyboardState();
                post(*w, WM_SETFOCUS, 0, 0, nowMs(), 0, 0);
            }
            break;
        case FocusOut:
            if (ev.xfocus.mode != NotifyGrab && ev.xfocus.mode != NotifyUngrab) {
                post(*w, WM_KILLFOCUS, 0, 0, nowMs(), 0, 0);
            }
            break;
        case UnmapNotify:
            // Unmapped while we hold it shown: the window manager iconified it.
            if (ev.xunmap.window == w->xwin && w->visible && !w->minimized) {
                w->minimized = true;
                post(*w, WM_SIZE, SIZE_MINIMIZED, 0, nowMs(), 0, 0);
            }
            break;
        case MapNotify:
            // A map event from before the iconify request does not end the minimized state, so its
            // serial is compared with iconifySerial.
            if (ev.xmap.window == w->xwin && w->minimized && ev.xmap.serial >= w->iconifySerial) {
                w->minimized = false;
                // Stored as sent, so that a ConfigureNotify of the same size posts no second
                // WM_SIZE.
                w->sentWidth = w->clientWidth;
                w->sentHeight = w->clientHeight;
                post(*w, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(w->clientWidth),
                                static_cast<WORD>(w->clientHeight)),
                     nowMs(), 0, 0);
            }
            break;
        default:
            break;
    }
}

}  // namespace

// Does not open the display itself. An event is taken off Xlib's queue before translate() runs, so
// the peek in translateKey() sees the one after it.
void pumpX() {
    Session& s = session();
    if (s.dpy == nullptr) {
        return;
    }
    // XPending reads what the connection has without waiting for more.
    while (XPending(s.dpy) > 0) {
        XEvent ev;
        XNextEvent(s.dpy, &ev);
        translate(ev);
    }
}

}  // namespace qk::win32::detail
