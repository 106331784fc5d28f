/*
 * Carries window, class, message and cursor calls over to Xlib, with the state kept in the one
 * Session. A window is a Wnd in the session's table, reached through its handle; an operation
 * updates that record and the X window, then tells the window procedure. Messages take two routes:
 * send calls the procedure at once, while posted messages and X input wait in the session's queue
 * until PeekMessageA takes them and DispatchMessageA delivers them. A procedure may destroy its
 * own window during a send, so the handle is looked up again before the record is used afterwards.
 * A class must be registered before its windows are made and outlives them.
 */
#include "qk/platform/win32/User.hpp"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <cstring>

#include "qk/platform/win32/Keyboard.hpp"
#include "qk/platform/win32/Session.hpp"

namespace qk::win32 {

using detail::Session;
using detail::session;
using detail::Wnd;
using detail::WndClass;

namespace {

// A fixed value standing for the one arrow cursor LoadCursorA hands out.
HCURSOR const arrowCursor = reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(0x7F00));

// The default frame position and size when CreateWindowExA is given CW_USEDEFAULT.
constexpr int defaultX = 32;
constexpr int defaultY = 32;
constexpr int defaultWidth = 640;
constexpr int defaultHeight = 480;

// Checks bit patterns: the lead byte tells how many continuation bytes follow, and each of those
// must look like 10xxxxxx. For 0xC3 0xA9, n is 1, the second byte passes and i moves on by 2.
// Empty text counts as valid.
bool validUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = 0;
        if (c < 0x80) {
            n = 0;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the loop below would
        // index past it. A two-byte lead at index 3 of a 4-byte text gives 3 + 1 >= 4.
        if (n > 0 && i + static_cast<std::size_t>(n) >= s.size()) {
            return false;
        }
        for (int k = 1; k <= n; ++k) {
            if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += static_cast<std::size_t>(n) + 1;
    }
    return true;
}

// Window texts are taken as UTF-8; text that is not is read as Latin-1.
std::string toUtf8(const std::string& s) {
    if (validUtf8(s)) {
        return s;
    }
    std::string out;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // Latin-1 codes equal the Unicode code points, so each high byte becomes two bytes:
            // 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Writes the title twice: the raw bytes as the old STRING property, and a UTF-8 form for window
// managers that read the newer one. The requests are only buffered here; WM_SETTEXT and
// CreateWindowExA flush them later.
void setXTitle(Wnd& w) {
    Session& s = session();
    const std::string utf8 = toUtf8(w.text);
    XChangeProperty(s.dpy, w.xwin, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(w.text.data()),
                    static_cast<int>(w.text.size()));
    XChangeProperty(s.dpy, w.xwin, s.netWmName, s.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
}

// Decorations through the Motif hints: a caption gets all, a frame only a border, a bare
// popup none.
void setDecorations(Wnd& w) {
    Session& s = session();
    // Xlib takes format-32 property data as an array of long, even where long has 64 bits, so this
    // must not become an array of 32-bit integers.
    long hints[5] = {2, 0, 0, 0, 0};  // flags: decorations
    // WS_CAPTION is made of more than one bit, so the whole mask is compared; a plain border
    // shares a bit with it and must fall through to the next case.
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
        hints[2] = 1;
    } else if (w.style & (WS_THICKFRAME | WS_DLGFRAME | WS_BORDER)) {
        hints[2] = 2;
    }
    XChangeProperty(s.dpy, w.xwin, s.motifHints, s.motifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
}

// Replaces the window's whole state list: one entry when above is set, no property at all when it
// is not.
void setAbove(Wnd& w, bool above) {
    Session& s = session();
    if (above) {
        XChangeProperty(s.dpy, w.xwin, s.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&s.netWmStateAbove), 1);
    } else {
        XDeleteProperty(s.dpy, w.xwin, s.netWmState);
    }
}

// Picks the cursor in order of priority: a negative show count hides it whatever the class says,
// then a class cursor shows the arrow, and otherwise the window has none of its own. Both X
// cursors are made on first need and shared by all windows through the session.
void applyCursor(Wnd& w) {
    Session& s = session();
    if (s.cursorCount < 0) {
        if (s.blank == 0) {
            // The single zero bit serves as both shape and mask, and a clear mask bit draws
            // nothing, which makes the cursor invisible. The server no longer needs the pixmap
            // once the cursor exists, so it is freed at once.
            static const char empty[1] = {0};
            Pixmap p = XCreateBitmapFromData(s.dpy, w.xwin, empty, 1, 1);
            XColor black{};
            s.blank = XCreatePixmapCursor(s.dpy, p, p, &black, &black, 0, 0);
            XFreePixmap(s.dpy, p);
        }
        XDefineCursor(s.dpy, w.xwin, s.blank);
    } else if (w.cls != nullptr && w.cls->wc.hCursor != nullptr) {
        if (s.arrow == 0) {
            s.arrow = XCreateFontCursor(s.dpy, XC_left_ptr);
        }
        XDefineCursor(s.dpy, w.xwin, s.arrow);
    } else {
        // Without a cursor of its own, the X window shows its parent's.
        XUndefineCursor(s.dpy, w.xwin);
    }
}

// Calls the window procedure directly, without the queue. A dead handle yields 0, which callers
// can't tell from a procedure's own 0. The record may be gone once the procedure returns, so it
// isn't touched after the call.
LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* w = detail::findWindow(hwnd);
    if (w == nullptr || w->proc == nullptr) {
        return 0;
    }
    return w->proc(hwnd, message, wParam, lParam);
}

// Unlike findWindow, this leaves the last error alone, so it suits the check after a message,
// where a vanished window is an ordinary outcome. The pointer is good only until the next message
// is sent.
Wnd* alive(HWND hwnd) {
    auto& ws = session().windows;
    auto it = ws.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == ws.end() ? nullptr : it->second.get();
}

// Sends WM_SIZE and WM_MOVE for what changed since they were last sent.
void notifyGeometry(HWND hwnd) {
    Wnd* w = alive(hwnd);
    if (w == nullptr || w->destroying) {
        return;
    }
    // A minimised window keeps its client size but reports nothing; ShowWindow sends
    // SIZE_MINIMIZED itself and comes back here on restore.
    if (!w->minimized && (w->clientWidth != w->sentWidth || w->clientHeight != w->sentHeight)) {
        // Recorded before sending, because a procedure that calls SetWindowPos from WM_SIZE gets
        // back into this function and would otherwise be told the same size again, without end.
        w->sentWidth = w->clientWidth;
        w->sentHeight = w->clientHeight;
        send(hwnd, WM_SIZE, SIZE_RESTORED,
             MAKELPARAM(static_cast<WORD>(w->clientWidth), static_cast<WORD>(w->clientHeight)));
    }
    // WM_SIZE may have destroyed the window or moved it, so the record is fetched afresh and the
    // origin below is computed from its current frame.
    w = alive(hwnd);
    if (w == nullptr || w->destroying) {
        return;
    }
    // WM_MOVE speaks of the client area, so the margins are added to the frame's corner: a frame
    // at 32 with a left margin of 4 reports 36.
    const RECT m = detail::frameMargins(w->style, w->exStyle, false);
    const POINT origin{w->frame.left + m.left, w->frame.top + m.top};
    if (origin.x != w->sentOrigin.x || origin.y != w->sentOrigin.y) {
        w->sentOrigin = origin;
        // Going through SHORT keeps negative positions readable: -5 is packed as 0xFFFB, and
        // GET_X_LPARAM extends the sign to give -5 again.
        send(hwnd, WM_MOVE, 0,
             MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(origin.x)),
                        static_cast<WORD>(static_cast<SHORT>(origin.y))));
    }
}

// Puts the X window where the frame rectangle says.
void applyFrame(Wnd& w, const RECT& frame) {
    // Only records and requests the new geometry; telling the procedure is left to the caller
    // through notifyGeometry, so no window procedure runs in here and w stays valid.
    Session& s = session();
    const RECT m = detail::frameMargins(w.style, w.exStyle, false);
    // The frame includes the margins, the X window doesn't: a 200-wide frame with 4 on either side
    // leaves 192. A frame narrower than its margins gives 0, not a negative size.
    const int cw = std::max(0, static_cast<int>(frame.right - frame.left - m.left - m.right));
    const int ch = std::max(0, static_cast<int>(frame.bottom - frame.top - m.top - m.bottom));
    const bool resized = cw != w.clientWidth || ch != w.clientHeight;
    w.frame = frame;
    w.clientWidth = cw;
    w.clientHeight = ch;
    // NextRequest gives the serial the next request will carry, so this has to stand directly
    // before XMoveResizeWindow; another request in between would make the stored number name the
    // wrong one.
    w.ownConfigureSerial = NextRequest(s.dpy);
    XMoveResizeWindow(s.dpy, w.xwin, frame.left + m.left, frame.top + m.top,
                      static_cast<unsigned>(std::max(1, cw)),
                      static_cast<unsigned>(std::max(1, ch)));
    // A window manager keeps its own idea of the position unless told it is the user's.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = frame.left + m.left;
    hints.y = frame.top + m.top;
    hints.width = std::max(1, cw);
    hints.height = std::max(1, ch);
    XSetWMNormalHints(s.dpy, w.xwin, &hints);
    if (resized) {
        detail::resizeGLChild(w);
    }
    // Placement is synchronous, as callers expect: once this returns, every client of the
    // server, not only this connection, sees the new geometry.
    XSync(s.dpy, False);
}

// Removes a window from the tables and the server, without messages.
void dispose(HWND hwnd) {
    // Silent counterpart of DestroyWindow, also used when a window procedure throws. Calling it
    // for a window already gone does nothing.
    Session& s = session();
    Wnd* w = alive(hwnd);
    if (w == nullptr) {
        return;
    }
    // The GL side is released first, while the X window it hangs on still exists.
    detail::windowGoingAway(*w);
    if (s.capture == hwnd) {
        XUngrabPointer(s.dpy, CurrentTime);
        s.capture = nullptr;
    }
    detail::destroyGLChild(*w);
    s.byXWindow.erase(w->xwin);
    XDestroyWindow(s.dpy, w->xwin);
    XFlush(s.dpy);
    // Gives the class back one use; UnregisterClassA refuses as long as this count is above zero.
    if (w->cls != nullptr) {
        --w->cls->windows;
    }
    // Messages still waiting for this handle are dropped, so a later PeekMessageA can't return one
    // for a dead window.
    std::erase_if(s.queue, [hwnd](const detail::Queued& q) { return q.msg.hwnd == hwnd; });
    // Erasing the entry frees the Wnd, so it comes last; w and any reference a caller holds dangle
    // from here on.
    s.windows.erase(reinterpret_cast<std::uintptr_t>(hwnd));
}

void mapAndFocus(Wnd& w) {
    Session& s = session();
    XMapRaised(s.dpy, w.xwin);
    // The sync makes the server deal with the map request before its state is asked for below.
    XSync(s.dpy, False);
    XWindowAttributes attrs{};
    // X answers a focus request for a window that isn't viewable with an error. Under a window
    // manager the map may still be pending here, and then the focus is left to the manager.
    if (XGetWindowAttributes(s.dpy, w.xwin, &attrs) != 0 && attrs.map_state == IsViewable) {
        // Without a window manager nobody else gives the new window the keyboard.
        detail::XErrorTrap trap;
        // The window can stop being viewable between the check and this request. failed() waits
        // for the server, so such an error arrives while the trap is still in place.
        XSetInputFocus(s.dpy, w.xwin, RevertToParent, CurrentTime);
        (void)trap.failed();
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Classes

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    // The name has to be a real string: an integer or atom in the pointer is turned down before
    // the first character is read.
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXA) || wc->lpfnWndProc == nullptr ||
        wc->lpszClassName == nullptr || IS_INTRESOURCE(wc->lpszClassName) ||
        wc->lpszClassName[0] == '\0' || wc->cbWndExtra < 0 || wc->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (detail::findClass(wc->lpszClassName) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    Session& s = session();
    auto c = std::make_unique<WndClass>();
    c->name = wc->lpszClassName;
    c->wc = *wc;
    c->wc.lpszClassName = nullptr;  // the copy holds the name
    if (wc->lpszMenuName != nullptr && !IS_INTRESOURCE(wc->lpszMenuName)) {
        c->menuName = wc->lpszMenuName;
    }
    // Cleared like the class name, since the caller's string need not outlive this call;
    // GetClassInfoExA points to the stored copy instead.
    c->wc.lpszMenuName = nullptr;
    c->atom = s.nextAtom++;
    // Saved before the move below, which leaves c empty. The atom doubles as the success result,
    // with 0 meaning failure.
    const ATOM atom = c->atom;
    s.classes.push_back(std::move(c));
    return atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
    WndClass* c = detail::findClass(className);
    if (c == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Each Wnd holds a bare pointer to its class, so the class has to stay until the last of its
    // windows is disposed of.
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    std::erase_if(session().classes,
                  [c](const std::unique_ptr<WndClass>& p) { return p.get() == c; });
    return TRUE;
}

BOOL WINAPI GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* wc) {
    WndClass* c = detail::findClass(className);
    if (c == nullptr || wc == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = c->wc;
    // The strings handed out belong to the class record and stay valid only until the class is
    // unregistered.
    wc->lpszClassName = c->name.c_str();
    wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    return c->atom;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // The system cursors all stand for the arrow; the X cursor is made with the first window.
    if (instance == nullptr && IS_INTRESOURCE(name) && name != nullptr) {
        // This value doesn't reach X: applyCursor only tests whether the class has a cursor at
        // all.
        return arrowCursor;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Windows

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    // The steps run in a fixed order: check the arguments, make the X window, enter it in the
    // tables, send WM_NCCREATE and WM_CREATE, report the geometry, then show it. Until the tables
    // are filled a failure just drops the record; after that each exit must go through dispose or
    // DestroyWindow, or find the window already gone.
    WndClass* cls = detail::findClass(className);
    if (cls == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (style & WS_CHILD) {
        // Only top-level windows are offered.
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (parent != nullptr && detail::findWindow(parent) == nullptr) {
        return nullptr;
    }
    Display* d = detail::display();
    if (d == nullptr) {
        return nullptr;
    }
    Session& s = session();
    // A default x settles both coordinates and y is ignored; width does the same for height below.
    if (x == CW_USEDEFAULT) {
        x = defaultX;
        y = defaultY;
    }
    if (width == CW_USEDEFAULT) {
        width = defaultWidth;
        height = defaultHeight;
    }
    width = std::max(0, width);
    height = std::max(0, height);

    auto owned = std::make_unique<Wnd>();
    Wnd& w = *owned;
    // Handles count up in steps of 0x10 from 0x10000 and aren't given out again, so a stale handle
    // doesn't find a newer window.
    w.handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 0x10;
    w.cls = cls;
    w.proc = cls->wc.lpfnWndProc;
    w.instance = instance;
    w.parent = parent;
    w.id = reinterpret_cast<LONG_PTR>(menu);
    // Visibility lives in the visible flag, not in the stored style; GetWindowLongPtrA puts the
    // bit back when asked. The window starts hidden and is shown at the end.
    w.style = style & ~WS_VISIBLE;
    w.exStyle = exStyle;
    w.frame = RECT{x, y, x + width, y + height};
    const RECT m = detail::frameMargins(w.style, exStyle, menu != nullptr);
    w.clientWidth = std::max(0, width - static_cast<int>(m.left + m.right));
    w.clientHeight = std::max(0, height - static_cast<int>(m.top + m.bottom));

    XSetWindowAttributes attrs{};
    attrs.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                       PointerMotionMask | StructureNotifyMask | FocusChangeMask | ExposureMask;
    // With no background the server doesn't paint exposed areas itself, which avoids a flash
    // before the program draws.
    attrs.background_pixmap = None;
    detail::XErrorTrap trap;
    w.xwin = XCreateWindow(d, s.root, x + m.left, y + m.top,
                           static_cast<unsigned>(std::max(1, w.clientWidth)),
                           static_cast<unsigned>(std::max(1, w.clientHeight)), 0, CopyFromParent,
                           InputOutput, nullptr, CWEventMask | CWBackPixmap, &attrs);
    // XCreateWindow returns an id without waiting for the server, so a refusal shows only after
    // the sync in failed().
    if (w.xwin == 0 || trap.failed()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Makes the window manager ask for a close with a message instead of cutting the connection.
    XSetWMProtocols(d, w.xwin, &s.wmDeleteWindow, 1);
    XClassHint classHint{};
    // XClassHint wants writable character pointers, hence these local copies, which live past the
    // call that reads them.
    std::string resName = "qk";
    std::string resClass = cls->name;
    classHint.res_name = resName.data();
    classHint.res_class = resClass.data();
    XSetClassHint(d, w.xwin, &classHint);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x + m.left;
    hints.y = y + m.top;
    hints.width = std::max(1, w.clientWidth);
    hints.height = std::max(1, w.clientHeight);
    XSetWMNormalHints(d, w.xwin, &hints);
    if (parent != nullptr) {
        XSetTransientForHint(d, w.xwin, detail::findWindow(parent)->xwin);
    }
    setDecorations(w);
    if (exStyle & WS_EX_TOPMOST) {
        setAbove(w, true);
    }
    applyCursor(w);

    const HWND hwnd = w.handle;
    // The tables are filled before the first message, because send finds the procedure by handle.
    // Moving the owner leaves the Wnd where it is, so w and the pointer stored here remain good.
    s.byXWindow[w.xwin] = &w;
    s.windows[reinterpret_cast<std::uintptr_t>(hwnd)] = std::move(owned);
    ++cls->windows;

    // The structure lists height before width and y before x. It carries the caller's style with
    // WS_VISIBLE intact and the sizes after defaults were filled in.
    CREATESTRUCTA cs{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    try {
        // A zero answer refuses the window. As WM_CREATE was not sent, it gets WM_NCDESTROY alone,
        // whereas a -1 from WM_CREATE takes the full DestroyWindow path.
        if (send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
            if (alive(hwnd) != nullptr) {
                send(hwnd, WM_NCDESTROY, 0, 0);
                dispose(hwnd);
            }
            return nullptr;
        }
        if (alive(hwnd) == nullptr) {
            return nullptr;
        }
        if (send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
            DestroyWindow(hwnd);
            return nullptr;
        }
        // The last-sent values start at -1 and INT32_MIN, which no real geometry matches, so a new
        // window hears both WM_SIZE and WM_MOVE.
        notifyGeometry(hwnd);
        if (alive(hwnd) == nullptr) {
            return nullptr;
        }
        if (style & WS_VISIBLE) {
            ShowWindow(hwnd, SW_SHOW);
        }
    } catch (...) {
        // A window procedure's error leaves no half-made window behind.
        dispose(hwnd);
        throw;
    }
    if (alive(hwnd) == nullptr) {
        return nullptr;
    }
    XFlush(d);
    return hwnd;
}

// Hides the window, sends WM_DESTROY and WM_NCDESTROY while the handle still works, then removes
// it. If a procedure throws, the window is removed all the same and the error passed on.
BOOL WINAPI DestroyWindow(HWND hwnd) {
    Wnd* w = detail::findWindow(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    if (w->destroying) {
        return TRUE;
    }
    // Set before any message goes out. ReleaseCapture below sends one, and a nested DestroyWindow
    // then returns at once instead of freeing the record still in use here.
    w->destroying = true;
    Session& s = session();
    if (s.capture == hwnd) {
        ReleaseCapture();
    }
    if (w->visible) {
        w->visible = false;
        XUnmapWindow(s.dpy, w->xwin);
    }
    try {
        send(hwnd, WM_DESTROY, 0, 0);
        send(hwnd, WM_NCDESTROY, 0, 0);
    } catch (...) {
        dispose(hwnd);
        throw;
    }
    dispose(hwnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) { return alive(hwnd) != nullptr ? TRUE : FALSE; }

BOOL WINAPI IsWindowVisible(HWND hwnd) {
    Wnd* w = alive(hwnd);
    return (w != nullptr && w->visible) ? TRUE : FALSE;
}

// Closing runs as a chain, Alt+F4 to WM_SYSCOMMAND to WM_CLOSE to DestroyWindow. Each link is sent
// to the window's own procedure, so a program can step in at any of them.
LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* w = detail::findWindow(hwnd);
    if (w == nullptr) {
        return 0;
    }
    switch (message) {
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            if (cs != nullptr && cs->lpszName != nullptr) {
                w->text = cs->lpszName;
                setXTitle(*w);
            }
            // CreateWindowExA takes a zero here as a refusal, so a procedure that passes this
            // message on relies on this result.
            return TRUE;
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SETTEXT:
            w->text = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
            setXTitle(*w);
            XFlush(session().dpy);
            return TRUE;
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_GETTEXT: {
            auto* out = reinterpret_cast<LPSTR>(lParam);
            if (out == nullptr || wParam == 0) {
                return 0;
            }
            // wParam counts the terminator: a size of 5 for a 10-byte text copies 4 bytes and
            // returns 4. The zero check above keeps the subtraction from wrapping round.
            const std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
            std::memcpy(out, w->text.data(), n);
            out[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_SYSKEYDOWN:
            // Alt+F4 closes, as on the platform.
            if (wParam == VK_F4 && (static_cast<ULONG_PTR>(lParam) & (1u << 29)) != 0) {
                SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are reserved for the system, so they are masked off
            // before comparing.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    SendMessageA(hwnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    break;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(hwnd, SW_MAXIMIZE);
                    break;
                default:
                    break;
            }
            return 0;
        default:
            return 0;
    }
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
    Wnd* w = detail::findWindow(hwnd);
    if (w == nullptr) {
        return 0;
    }
    switch (index) {
        case GWLP_USERDATA:
            return w->userData;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0));
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(w->exStyle);
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(w->parent);
        case GWLP_ID:
            return w->id;
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Wnd* w = detail::findWindow(hwnd);
    if (w == nullptr) {
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = value;
            return old;
        case GWL_STYLE:
            // The frame changes with the next SetWindowPos(SWP_FRAMECHANGED), as on the platform.
            old = static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0));
            // WS_VISIBLE is dropped, so a style change neither shows nor hides the window;
            // ShowWindow does that.
            w->style = static_cast<DWORD>(value) & ~WS_VISIBLE;
            return old;
        case GWL_EXSTYLE:
            old = static_cast<LONG_PTR>(w->exStyle);
            w->exStyle = static_cast<DWORD>(value);
            return old;
        case GWLP_WNDPROC:
            // Without a procedure, send would quietly drop every message for the window.
            if (value == 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWLP_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        case GWLP_ID:
            old = w->id;
            w->id = value;
            return old;
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
    }
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
    // Pointer-sized values lose their upper half here; GetWindowLongPtrA returns them whole.
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
    if (index == GWLP_WNDPROC || index == GWLP_HINSTANCE) {
        // A pointer does not fit; the 64-bit platform refuses these too.
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR v = value;
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        // A style with the top bit set is a negative LONG. Going through DWORD keeps 0x80000000 as
        // it is, where plain widening would fill the upper 32 bits with ones. Other indices keep
        // their sign, so -1 stays -1.
        v = static_cast<LONG_PTR>(static_cast<DWORD>(value));
    }
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, v));
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Wnd* w = detail::findWindow(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    Session& s = session();
    // Starts from the current frame and replaces only the parts the flags allow. Moving a frame
    // that spans 32 to 672 to x = 100 keeps its width of 640 and ends at 740.
    RECT f = w->frame;
    if (!(flags & SWP_NOMOVE)) {
        const LONG fw = f.right - f.left;
        const LONG fh = f.bottom - f.top;
        f = RECT{x, y, x + fw, y + fh};
    }
    if (!(flags & SWP_NOSIZE)) {
        f.right = f.left + std::max(0, cx);
        f.bottom = f.top + std::max(0, cy);
    }
    if (flags & SWP_FRAMECHANGED) {
        setDecorations(*w);
    }
    // Runs even when neither position nor size changes, because a new style may have changed the
    // margins and with them the client area.
    applyFrame(*w, f);
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == static_cast<HWND>(HWND_TOPMOST)) {
            setAbove(*w, true);
            XRaiseWindow(s.dpy, w->xwin);
        } else if (insertAfter == static_cast<HWND>(HWND_NOTOPMOST)) {
            setAbove(*w, false);
        } else if (insertAfter == static_cast<HWND>(HWND_TOP)) {
            XRaiseWindow(s.dpy, w->xwin);
        } else if (insertAfter == static_cast<HWND>(HWND_BOTTOM)) {
            XLowerWindow(s.dpy, w->xwin);
        }
    }
    // May end with the window destroyed, so from here on only the handle is used.
    notifyGeometry(hwnd);
    if (flags & SWP_SHOWWINDOW) {
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    } else if (flags & SWP_HIDEWINDOW) {
        ShowWindow(hwnd, SW_HIDE);
    }
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The reverse of applyFrame's sum: from a wanted client area to the frame around it. With a
    // left margin of 4, a left edge of 0 becomes -4.
    const RECT m = detail::frameMargins(style, exStyle, menu != FALSE);
    rect->left -= m.left;
    rect->top -= m.top;
    rect->right += m.right;
    rect->bottom += m.bottom;
    return TRUE;
}

// The result tells whether the window was visible before, not whether the call succeeded; FALSE is
// also the answer for a dead handle.
BOOL WINAPI ShowWindow(HWND hwnd, int command) {
    Wnd* w = detail::findWindow(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    Session& s = session();
    const BOOL wasVisible = w->visible ? TRUE : FALSE;
    switch (command) {
        case SW_HIDE:
            if (w->visible) {
                send(hwnd, WM_SHOWWINDOW, FALSE, 0);
                if ((w = alive(hwnd)) == nullptr) return wasVisible;
                w->visible = false;
                XUnmapWindow(s.dpy, w->xwin);
                XFlush(s.dpy);
            }
            return wasVisible;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            if (!w->visible) {
                send(hwnd, WM_SHOWWINDOW, TRUE, 0);
                if ((w = alive(hwnd)) == nullptr) return wasVisible;
                w->visible = true;
                XMapWindow(s.dpy, w->xwin);
            }
            if (!w->minimized) {
                w->minimized = true;
                // Taken before XIconifyWindow so that it names the first request of the minimise,
                // with the earlier map on the lower side of it.
                w->iconifySerial = NextRequest(s.dpy);
                XIconifyWindow(s.dpy, w->xwin, s.screen);
                XFlush(s.dpy);
                // Sent directly, since notifyGeometry keeps quiet about size while the window is
                // minimised.
                send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
            }
            return wasVisible;
        default: {
            if (!w->visible) {
                send(hwnd, WM_SHOWWINDOW, TRUE, 0);
                if ((w = alive(hwnd)) == nullptr) return wasVisible;
                w->visible = true;
            }
            const bool wasMinimized = w->minimized;
            w->minimized = false;
            // The variants without activation map the window but neither raise it nor take the
            // keyboard.
            if (command == SW_SHOWNA || command == SW_SHOWNOACTIVATE) {
                XMapWindow(s.dpy, w->xwin);
                XFlush(s.dpy);
            } else {
                mapAndFocus(*w);
            }
            if (wasMinimized) {
                // The size is the same as before the minimise, so the last-sent width is spoilt to
                // make notifyGeometry send SIZE_RESTORED.
                w->sentWidth = -1;
                notifyGeometry(hwnd);
            }
            return wasVisible;
        }
    }
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (detail::findWindow(hwnd) == nullptr) {
        return FALSE;
    }
    // Goes through the window's procedure, which may handle or change the text; reading below asks
    // DefWindowProcA directly and returns the stored text.
    return SendMessageA(hwnd, WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(text != nullptr ? text : "")) != 0
               ? TRUE
               : FALSE;
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (detail::findWindow(hwnd) == nullptr || buffer == nullptr || size <= 0) {
        return 0;
    }
    return static_cast<int>(DefWindowProcA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                           reinterpret_cast<LPARAM>(buffer)));
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    Wnd* w = detail::findWindow(hwnd);
    if (w == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{0, 0, w->clientWidth, w->clientHeight};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
    Wnd* w = detail::findWindow(hwnd);
    if (w == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = w->frame;
    return TRUE;
}

namespace {

// Moves a point between a window's client area and the screen, one way or the other.
BOOL translatePoint(HWND hwnd, LPPOINT point, bool toScreen) {
    Wnd* w = detail::findWindow(hwnd);
    if (w == nullptr || point == nullptr) {
        return FALSE;
    }
    Session& s = session();
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // Asks the server instead of adding up the stored frame, so the answer follows where the
    // window really is, at the price of a round trip.
    XTranslateCoordinates(s.dpy, toScreen ? w->xwin : s.root, toScreen ? s.root : w->xwin, point->x,
                          point->y, &x, &y, &child);
    *point = POINT{x, y};
    return TRUE;
}

}  // namespace

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) { return translatePoint(hwnd, point, true); }

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) { return translatePoint(hwnd, point, false); }

// ---------------------------------------------------------------------------------------
// Messages

namespace {

// A null handle accepts messages of every window, -1 only those posted without one, and another
// value just that window's. A range of 0 to 0 means no range.
bool matches(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        if (m.hwnd != nullptr) return false;
    } else if (hwnd != nullptr && m.hwnd != hwnd) {
        return false;
    }
    // WM_QUIT passes any range, as on the platform.
    if ((filterMin == 0 && filterMax == 0) || m.message == WM_QUIT) {
        return true;
    }
    return m.message >= filterMin && m.message <= filterMax;
}

// Milliseconds from the monotonic clock, cut to 32 bits. The count wraps after about 49.7 days, so
// compare two values by unsigned subtraction.
DWORD tick() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

}  // namespace

// Never waits: it collects what X has delivered, then returns the oldest queued message that
// passes the filter, or FALSE.
BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (msg == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    detail::pumpX();
    Session& s = session();
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!matches(it->msg, hwnd, filterMin, filterMax)) {
            continue;
        }
        *msg = it->msg;
        if (removeFlags & PM_REMOVE) {
            // Copied first, because erasing ends the life of the queue entry.
            const detail::Queued q = *it;
            s.queue.erase(it);
            // The keyboard state moves only when an input message is taken, so it matches what the
            // program has seen, not what was typed since. A mere look changes nothing and finds
            // the same message next time.
            if (q.input) {
                detail::applyInput(q);
            }
        }
        return TRUE;
    }
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr) {
        // Messages without a window, WM_QUIT among them, have no procedure to go to.
        return 0;
    }
    return send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) {
        return FALSE;
    }
    BYTE state[256];
    // Taking the key message already applied it, so this state includes the key itself and the
    // modifiers as they were then.
    GetKeyboardState(state);
    WCHAR units[4] = {};
    const int n = ToUnicodeEx(static_cast<UINT>(msg->wParam),
                              (static_cast<ULONG_PTR>(msg->lParam) >> 16) & 0xFF, state, units, 4,
                              0, GetKeyboardLayout(0));
    // Zero means the key gives no character, a negative result a dead key; neither queues
    // anything.
    if (n <= 0) {
        return FALSE;
    }
    // The characters come next, ahead of everything else waiting.
    Session& s = session();
    const UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // Pushed to the front last to first, so they come out in order: for units a and b, b goes in
    // first and a lands before it. These entries aren't marked as input, so taking them leaves the
    // keyboard state alone.
    for (int i = n - 1; i >= 0; --i) {
        detail::Queued q;
        q.msg = MSG{msg->hwnd, charMessage, units[i], msg->lParam, msg->time, msg->pt};
        s.queue.push_front(q);
    }
    return TRUE;
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null handle is allowed and posts a message that belongs to no window.
    if (hwnd != nullptr && detail::findWindow(hwnd) == nullptr) {
        return FALSE;
    }
    detail::Queued q;
    POINT pt{0, 0};
    q.msg = MSG{hwnd, message, wParam, lParam, tick(), pt};
    session().queue.push_back(q);
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return send(hwnd, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    detail::Queued q;
    q.msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, tick(), POINT{0, 0}};
    // Joins the end of the queue, so messages already waiting still come first.
    session().queue.push_back(q);
}

// ---------------------------------------------------------------------------------------
// Mouse and cursor

HWND WINAPI SetCapture(HWND hwnd) {
    Wnd* w = detail::findWindow(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    Session& s = session();
    const HWND previous = s.capture;
    // Stored before the old owner is told, so GetCapture called from its WM_CAPTURECHANGED names
    // the new one.
    s.capture = hwnd;
    // X refuses a grab on a window that isn't viewable, so a hidden one is only recorded as the
    // owner.
    if (w->visible) {
        XGrabPointer(s.dpy, w->xwin, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        XFlush(s.dpy);
    }
    if (previous != nullptr && previous != hwnd) {
        send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return previous;
}

BOOL WINAPI ReleaseCapture() {
    Session& s = session();
    const HWND previous = s.capture;
    if (previous == nullptr) {
        return TRUE;
    }
    // Cleared before the message goes out, so a handler that calls ReleaseCapture again finds
    // nothing to release and the calls end there.
    s.capture = nullptr;
    if (s.dpy != nullptr) {
        XUngrabPointer(s.dpy, CurrentTime);
        XFlush(s.dpy);
    }
    send(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture() { return session().capture; }

BOOL WINAPI GetCursorPos(LPPOINT point) {
    if (point == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Display* d = detail::display();
    if (d == nullptr) {
        return FALSE;
    }
    Session& s = session();
    ::Window rootReturn = 0;
    ::Window child = 0;
    int rx = 0;
    int ry = 0;
    int wx = 0;
    int wy = 0;
    unsigned mask = 0;
    // Xlib demands all these outputs, but only the root coordinates, which are the screen
    // position, are used.
    XQueryPointer(d, s.root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
    *point = POINT{rx, ry};
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    Display* d = detail::display();
    if (d == nullptr) {
        return FALSE;
    }
    // With None as the source window the move is unconditional, and the root as target makes x and
    // y screen coordinates.
    XWarpPointer(d, None, session().root, 0, 0, 0, 0, x, y);
    XFlush(d);
    return TRUE;
}

// A counter, not a switch: two hides need two shows. It works before the display is open too, as
// CreateWindowExA applies the count to each new window.
int WINAPI ShowCursor(BOOL show) {
    Session& s = session();
    const int before = s.cursorCount;
    s.cursorCount += show ? 1 : -1;
    // Only crossing between 0 and -1 changes what is seen, so going from -1 to -2 sends nothing to
    // the server.
    if (s.dpy != nullptr && ((before < 0) != (s.cursorCount < 0))) {
        for (auto& [key, w] : s.windows) {
            applyCursor(*w);
        }
        XFlush(s.dpy);
    }
    return s.cursorCount;
}

// Gives 0 for a dead handle and leaves the last error untouched.
unsigned long x11WindowOf(HWND hwnd) {
    Wnd* w = alive(hwnd);
    return w != nullptr ? w->xwin : 0;
}

}  // namespace qk::win32
