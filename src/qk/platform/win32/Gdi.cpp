/*
 * Answers Win32 calls for device contexts, pixel formats and display modes from an X display and
 * its GLX configurations. A caller gets a window's DC, lets ChoosePixelFormat rank the formats,
 * and passes the winner to SetPixelFormat, which builds the child X window that SwapBuffers
 * presents; before that, SwapBuffers fails. Format numbers are positions in the format list plus
 * one. The display connection and the map from X windows to window records sit in one shared
 * session. Requests for a display mode are only compared with the current screen, never carried
 * out.
 */
#include "qk/platform/win32/Gdi.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "qk/platform/win32/Glx.hpp"
#include "qk/platform/win32/Session.hpp"

namespace qk::win32 {

using detail::Session;
using detail::session;
using detail::Wnd;

namespace detail {

// Returns penalties that std::vector compares entry by entry, so an earlier entry outweighs all
// later ones together. Missing bits come before surplus bits: with 24 depth bits asked, a 16 bit
// format has a shortfall of 8, while a 32 bit one has a shortfall of 0 and an excess of 8, and so
// wins if the entries before depth tie.
std::vector<int> formatCost(const PixelFormat& f, const FormatWish& wish, int screenDepth) {
    auto shortfall = [](int want, int have) { return std::max(0, want - have); };
    auto excess = [](int want, int have) { return std::max(0, have - want); };
    const int accum = f.accumRed + f.accumGreen + f.accumBlue + f.accumAlpha;
    std::vector<int> cost;
    // Each format must give the same 16 entries in the same order, or unlike things would be
    // compared; a wish without a preference therefore adds 0 instead of being left out.
    cost.reserve(16);
    cost.push_back(f.slow ? 1 : 0);
    // A negative wish means no preference, 1 asks for double buffering and 0 for single.
    cost.push_back(wish.doubleBuffer < 0 ? 0
                                         : (f.doubleBuffer != (wish.doubleBuffer == 1) ? 1 : 0));
    cost.push_back(wish.stereo < 0 ? 0 : (f.stereo != (wish.stereo == 1) ? 1 : 0));
    cost.push_back(shortfall(wish.colorBits, f.colorBits));
    cost.push_back(shortfall(wish.alphaBits, f.alpha));
    cost.push_back(wish.depthDontCare ? 0 : shortfall(wish.depthBits, f.depth));
    cost.push_back(shortfall(wish.stencilBits, f.stencil));
    cost.push_back(shortfall(wish.accumBits, accum));
    // Stands after the shortfalls, so a visual of the screen's depth is preferred only among
    // formats that fall equally short.
    cost.push_back(f.visualDepth != screenDepth ? 1 : 0);
    cost.push_back(excess(wish.colorBits, f.colorBits));
    cost.push_back(excess(wish.alphaBits, f.alpha));
    cost.push_back(wish.depthDontCare ? 0 : excess(wish.depthBits, f.depth));
    cost.push_back(excess(wish.stencilBits, f.stencil));
    cost.push_back(excess(wish.accumBits, accum));
    cost.push_back(f.samples);
    cost.push_back(f.aux);
    return cost;
}

void resizeGLChild(Wnd& w) {
    Session& s = session();
    if (w.glwin != 0 && s.dpy != nullptr) {
        // X refuses a window of zero width or height, so an empty client area still gets a child
        // of 1 by 1.
        XResizeWindow(s.dpy, w.glwin, static_cast<unsigned>(std::max(1, w.clientWidth)),
                      static_cast<unsigned>(std::max(1, w.clientHeight)));
    }
}

void destroyGLChild(Wnd& w) {
    Session& s = session();
    if (w.glwin != 0) {
        // The map holds a plain pointer to this record, so the entry must go along with the X
        // window.
        s.byXWindow.erase(w.glwin);
        XDestroyWindow(s.dpy, w.glwin);
        w.glwin = 0;
    }
    if (w.glColormap != 0) {
        XFreeColormap(s.dpy, w.glColormap);
        w.glColormap = 0;
    }
}

}  // namespace detail

namespace {

// The screen's bits per pixel at its default depth.
int screenBitsPerPixel(Display* d, int screen) {
    const int depth = DefaultDepth(d, screen);
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(d, &count);
    // The fallback when no listed format has this depth. Depth 24 kept in 32 bit pixels gives 32
    // from the list, but would give 24 from here.
    int bits = depth;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == depth) {
            bits = formats[i].bits_per_pixel;
        }
    }
    if (formats != nullptr) {
        XFree(formats);
    }
    return bits;
}

// The screen's DC counts only while the display is open; another handle must lead to a known
// window.
bool validDC(HDC dc) {
    if (detail::isScreenDC(dc)) {
        return session().dpy != nullptr;
    }
    return detail::windowOfDC(dc) != nullptr;
}

}  // namespace

HDC WINAPI GetDC(HWND hwnd) {
    if (hwnd == nullptr) {
        return detail::display() != nullptr ? detail::screenDC() : nullptr;
    }
    Wnd* w = detail::findWindow(hwnd);
    return w != nullptr ? detail::dcOf(*w) : nullptr;
}

// Nothing is freed, since a window keeps its one DC; the result only tells whether the handle
// belongs to hwnd.
int WINAPI ReleaseDC(HWND hwnd, HDC dc) {
    if (hwnd == nullptr) {
        return detail::isScreenDC(dc) ? 1 : 0;
    }
    Wnd* w = detail::findWindow(hwnd);
    return (w != nullptr && detail::dcOf(*w) == dc) ? 1 : 0;
}

HWND WINAPI WindowFromDC(HDC dc) {
    Wnd* w = detail::windowOfDC(dc);
    return w != nullptr ? w->handle : nullptr;
}

int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd) {
    if (pfd == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!detail::isScreenDC(dc) && detail::windowOfDC(dc) == nullptr) {
        return 0;
    }
    const auto* formats = detail::pixelFormats();
    if (formats == nullptr) {
        return 0;
    }
    if (formats->empty()) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return 0;
    }
    detail::FormatWish wish;
    wish.colorBits = pfd->cColorBits;
    wish.alphaBits = pfd->cAlphaBits;
    wish.depthBits = pfd->cDepthBits;
    wish.stencilBits = pfd->cStencilBits;
    wish.accumBits = pfd->cAccumBits;
    wish.depthDontCare = (pfd->dwFlags & PFD_DEPTH_DONTCARE) != 0;
    // With the don't-care flag the wish keeps its initial value; otherwise the absence of
    // PFD_DOUBLEBUFFER is itself a request for single buffering.
    if (!(pfd->dwFlags & PFD_DOUBLEBUFFER_DONTCARE)) {
        wish.doubleBuffer = (pfd->dwFlags & PFD_DOUBLEBUFFER) ? 1 : 0;
    }
    if (!(pfd->dwFlags & PFD_STEREO_DONTCARE)) {
        wish.stereo = (pfd->dwFlags & PFD_STEREO) ? 1 : 0;
    }
    Session& s = session();
    const int screenDepth = DefaultDepth(s.dpy, s.screen);
    int best = 0;
    std::vector<int> bestCost;
    for (std::size_t i = 0; i < formats->size(); ++i) {
        std::vector<int> cost = detail::formatCost((*formats)[i], wish, screenDepth);
        // Since best counts from 1, 0 also marks that nothing was taken yet. The strict comparison
        // keeps the first of equals: if formats 3 and 7 cost the same, 3 is returned.
        if (best == 0 || cost < bestCost) {
            best = static_cast<int>(i) + 1;
            bestCost = std::move(cost);
        }
    }
    return best;
}

BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    Wnd* w = detail::windowOfDC(dc);
    if (w == nullptr) {
        return FALSE;
    }
    const auto* formats = detail::pixelFormats();
    if (formats == nullptr) {
        return FALSE;
    }
    if (format < 1 || static_cast<std::size_t>(format) > formats->size()) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    // The first success fixes the format, so a repeated call returns here before a second child
    // could be made.
    if (w->pixelFormat != 0) {
        if (w->pixelFormat == format) {
            return TRUE;
        }
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    Session& s = session();
    const detail::PixelFormat& f = (*formats)[static_cast<std::size_t>(format - 1)];
    XVisualInfo* vi = detail::glx()->GetVisualFromFBConfig(s.dpy, f.config);
    if (vi == nullptr) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    // X reports a refused request through an error handler, not by a return value, so the requests
    // below run under one trap and are judged together.
    detail::XErrorTrap trap;
    // The GL child: the format's visual, filling the client area; it selects no input, so
    // keys and the mouse still reach the window itself.
    XSetWindowAttributes attrs{};
    // The child's depth may differ from its parent's. It then needs a colormap for its own visual
    // and an explicit border pixel, as the inherited defaults would end in BadMatch.
    attrs.colormap = XCreateColormap(s.dpy, w->xwin, vi->visual, AllocNone);
    attrs.border_pixel = 0;
    attrs.background_pixmap = None;
    attrs.event_mask = 0;
    const ::Window child = XCreateWindow(
        s.dpy, w->xwin, 0, 0, static_cast<unsigned>(std::max(1, w->clientWidth)),
        static_cast<unsigned>(std::max(1, w->clientHeight)), 0, vi->depth, InputOutput, vi->visual,
        CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attrs);
    XMapWindow(s.dpy, child);
    // Only the info block is released; the Visual it pointed to belongs to the display, so the
    // child can go on using it.
    XFree(vi);
    if (trap.failed()) {
        // XCreateWindow hands out an id without waiting for the server, so a non-zero child is no
        // proof of success.
        if (child != 0) {
            XDestroyWindow(s.dpy, child);
        }
        XFreeColormap(s.dpy, attrs.colormap);
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    // The record changes only after the requests have succeeded, so a failed attempt leaves the
    // format unset and another can be tried.
    w->glwin = child;
    w->glColormap = attrs.colormap;
    w->pixelFormat = format;
    // Lets the child's X id be looked up as this same window until destroyGLChild erases the
    // entry.
    s.byXWindow[child] = w;
    return TRUE;
}

int WINAPI GetPixelFormat(HDC dc) {
    Wnd* w = detail::windowOfDC(dc);
    if (w == nullptr) {
        return 0;
    }
    // 0 is both the mark of an unset format and the failure result, so it can be returned as it
    // is.
    if (w->pixelFormat == 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    }
    return w->pixelFormat;
}

int WINAPI DescribePixelFormat(HDC dc, int format, UINT bytes, LPPIXELFORMATDESCRIPTOR pfd) {
    if (!validDC(dc)) {
        return 0;
    }
    const auto* formats = detail::pixelFormats();
    if (formats == nullptr) {
        return 0;
    }
    const int count = static_cast<int>(formats->size());
    // Asking for the count needs neither a valid format number nor a size, so this comes before
    // their check.
    if (pfd == nullptr) {
        return count;
    }
    if (format < 1 || format > count || bytes < sizeof(PIXELFORMATDESCRIPTOR)) {
        // A bad number is reported ahead of a short buffer: format 0 with 10 bytes gives
        // ERROR_INVALID_PIXEL_FORMAT.
        SetLastError(format < 1 || format > count ? ERROR_INVALID_PIXEL_FORMAT
                                                  : ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const detail::PixelFormat& f = (*formats)[static_cast<std::size_t>(format - 1)];
    // Starts zeroed, so fields with no counterpart here, such as the masks, reach the caller as 0.
    PIXELFORMATDESCRIPTOR p{};
    p.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    p.nVersion = 1;
    // A slow configuration is shown as PFD_GENERIC_FORMAT, which Win32 uses for its software
    // implementation.
    p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (f.doubleBuffer ? PFD_DOUBLEBUFFER : 0) |
                (f.stereo ? PFD_STEREO : 0) | (f.slow ? PFD_GENERIC_FORMAT : 0);
    p.iPixelType = PFD_TYPE_RGBA;
    p.cColorBits = static_cast<BYTE>(f.colorBits);
    p.cRedBits = static_cast<BYTE>(f.red);
    p.cRedShift = static_cast<BYTE>(f.redShift);
    p.cGreenBits = static_cast<BYTE>(f.green);
    p.cGreenShift = static_cast<BYTE>(f.greenShift);
    p.cBlueBits = static_cast<BYTE>(f.blue);
    p.cBlueShift = static_cast<BYTE>(f.blueShift);
    p.cAlphaBits = static_cast<BYTE>(f.alpha);
    p.cAlphaShift = static_cast<BYTE>(f.alphaShift);
    p.cAccumRedBits = static_cast<BYTE>(f.accumRed);
    p.cAccumGreenBits = static_cast<BYTE>(f.accumGreen);
    p.cAccumBlueBits = static_cast<BYTE>(f.accumBlue);
    p.cAccumAlphaBits = static_cast<BYTE>(f.accumAlpha);
    // The sum over the four channels, the same total that formatCost ranks by: four channels of 16
    // bits give 64.
    p.cAccumBits = static_cast<BYTE>(f.accumRed + f.accumGreen + f.accumBlue + f.accumAlpha);
    p.cDepthBits = static_cast<BYTE>(f.depth);
    p.cStencilBits = static_cast<BYTE>(f.stencil);
    p.cAuxBuffers = static_cast<BYTE>(f.aux);
    p.iLayerType = PFD_MAIN_PLANE;
    *pfd = p;
    return count;
}

BOOL WINAPI SwapBuffers(HDC dc) {
    Wnd* w = detail::windowOfDC(dc);
    if (w == nullptr) {
        return FALSE;
    }
    // The GL buffers belong to the child, not to the window's own X window; glwin is 0 until
    // SetPixelFormat succeeds and again after destroyGLChild.
    if (w->glwin == 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    detail::glx()->SwapBuffers(session().dpy, w->glwin);
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC dc, int index) {
    // The display macros below read straight from the Display structure, so a screen DC without a
    // display must be turned away first.
    if (!validDC(dc)) {
        return 0;
    }
    Session& s = session();
    switch (index) {
        case BITSPIXEL:
            return screenBitsPerPixel(s.dpy, s.screen);
        case PLANES:
            return 1;
        case HORZRES:
            return DisplayWidth(s.dpy, s.screen);
        case VERTRES:
            return DisplayHeight(s.dpy, s.screen);
        case LOGPIXELSX:
        case LOGPIXELSY:
            // A fixed 96 dots per inch, whatever the monitor's real density.
            return 96;
        case VREFRESH:
            // Also fixed, and the same figure that currentMode reports; change the two together.
            return 60;
        default:
            return 0;
    }
}

namespace {

// Needs an open display, which both callers check first. Only sizeof(DEVMODEA) bytes are
// rewritten, so a caller's larger structure keeps its tail, and the caller's dmSize is put back
// after the clearing.
void currentMode(DEVMODEA& mode) {
    Session& s = session();
    const WORD size = mode.dmSize;
    std::memset(&mode, 0, sizeof(DEVMODEA));
    mode.dmSize = size;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode.dmBitsPerPel = static_cast<DWORD>(screenBitsPerPixel(s.dpy, s.screen));
    mode.dmPelsWidth = static_cast<DWORD>(DisplayWidth(s.dpy, s.screen));
    mode.dmPelsHeight = static_cast<DWORD>(DisplayHeight(s.dpy, s.screen));
    mode.dmDisplayFrequency = 60;
}

}  // namespace

// The flags are ignored, so a CDS_TEST call and a real one get the same answer.
LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD) {
    if (mode == nullptr) {
        return DISP_CHANGE_SUCCESSFUL;  // back to the desktop's mode, which never changed
    }
    if (mode->dmSize < sizeof(DEVMODEA)) {
        return DISP_CHANGE_BADPARAM;
    }
    if (detail::display() == nullptr) {
        return DISP_CHANGE_FAILED;
    }
    DEVMODEA now{};
    now.dmSize = sizeof(DEVMODEA);
    currentMode(now);
    // A zero value asks for no particular setting.
    auto differs = [&](DWORD field, DWORD asked, DWORD have) {
        // A field counts only when its flag is set. On a screen 1920 wide, a flagged width of 1280
        // differs, while a flagged 0 or an unflagged 1280 does not.
        return (mode->dmFields & field) != 0 && asked != 0 && asked != have;
    };
    // Win32 takes a frequency of 0 or 1 as the hardware's default, so only larger values are
    // compared: 60 passes and 75 is refused.
    if (differs(DM_BITSPERPEL, mode->dmBitsPerPel, now.dmBitsPerPel) ||
        differs(DM_PELSWIDTH, mode->dmPelsWidth, now.dmPelsWidth) ||
        differs(DM_PELSHEIGHT, mode->dmPelsHeight, now.dmPelsHeight) ||
        ((mode->dmFields & DM_DISPLAYFREQUENCY) != 0 && mode->dmDisplayFrequency > 1 &&
         mode->dmDisplayFrequency != now.dmDisplayFrequency)) {
        return DISP_CHANGE_BADMODE;
    }
    return DISP_CHANGE_SUCCESSFUL;
}

BOOL WINAPI EnumDisplaySettingsA(LPCSTR, DWORD modeNum, DEVMODEA* mode) {
    if (mode == nullptr || mode->dmSize < sizeof(DEVMODEA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A caller that counts up from 0 until FALSE therefore finds exactly one mode.
    if (modeNum != ENUM_CURRENT_SETTINGS && modeNum != 0) {
        return FALSE;
    }
    if (detail::display() == nullptr) {
        return FALSE;
    }
    currentMode(*mode);
    return TRUE;
}

}  // namespace qk::win32
