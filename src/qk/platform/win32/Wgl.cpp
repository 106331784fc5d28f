/*
 * Offers the WGL functions on top of GLX, whose library is loaded at run time, so a missing GL
 * shows up as a failed call and not as a program that cannot start. The GLX entry points and the
 * list of pixel formats are fetched on first use and then kept for the process. A window carries
 * the 1-based number of its format in that list; a context is made from the same number, and the
 * two must agree before the context can become current on the window. Contexts are handed out as
 * numbers looked up in a map, and the current context and DC are remembered per thread. Failures
 * mostly come back as FALSE or null with a last error set.
 */
#include "qk/platform/win32/Wgl.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>

#include "qk/platform/win32/Glx.hpp"
#include "qk/platform/win32/Session.hpp"

namespace qk::win32 {

using detail::Session;
using detail::session;
using detail::Wnd;

namespace detail {

namespace {

// What is known of the GL library so far. The path can change only while no library is loaded,
// ready turns true once every check in glx() has passed, and failure holds the text of the last
// failed attempt. formatsRead is kept apart from the list because a display may offer no usable
// format: an empty list that has been read is still an answer.
struct GlxState {
    std::string path = "libGL.so.1";
    Glx api;
    bool ready = false;
    std::string failure;
    bool formatsRead = false;
    std::vector<PixelFormat> formats;
};

// Built on the first call, so it works whatever the order in which static objects elsewhere are
// set up.
GlxState& glxState() {
    static GlxState g;
    return g;
}

// Looks up one entry point and stores it with the slot's own function type. The failure text names
// the missing symbol; the false result lets a chain of calls stop at the first one.
template <typename F>
bool resolve(GlxState& g, F& slot, const char* name) {
    slot = reinterpret_cast<F>(dlsym(g.api.library, name));
    if (slot == nullptr) {
        g.failure = g.path + " has no " + name;
        return false;
    }
    return true;
}

// The position of a channel's lowest bit: 0xFF0000 gives 16, 0xFF00 gives 8. An empty mask is
// caught first, since counting its trailing zeros would give the full width of the type.
int shiftOf(unsigned long mask) { return mask == 0 ? 0 : std::countr_zero(mask); }

}  // namespace

// Loads and checks GLX in steps and returns null at the first that fails. ready is set only at the
// end, so a failed attempt is made again on the next call, while a library already opened is kept
// and not opened twice. The returned pointer leads into static storage and stays good for the life
// of the process.
const Glx* glx() {
    GlxState& g = glxState();
    if (g.ready) {
        return &g.api;
    }
    Display* d = display();
    if (d == nullptr) {
        g.failure = "no X display";
        return nullptr;
    }
    if (g.api.library == nullptr) {
        // Our own reference, never released: the pointers below stay valid whatever the GL
        // binding does with its handle.
        g.api.library = dlopen(g.path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (g.api.library == nullptr) {
            // dlerror clears its message when read, so it is read once and kept; a second call
            // would give null.
            const char* why = dlerror();
            g.failure = "cannot load " + g.path +
                        (why != nullptr ? std::string(": ") + why : std::string());
            SetLastError(ERROR_NO_GLX);
            return nullptr;
        }
    }
    Glx& a = g.api;
    // The chain stops at the first missing name, so some slots may be filled and others not.
    // Callers don't see such a half-filled table, because ready is still false.
    if (!resolve(g, a.QueryExtension, "glXQueryExtension") ||
        !resolve(g, a.QueryVersion, "glXQueryVersion") ||
        !resolve(g, a.GetFBConfigs, "glXGetFBConfigs") ||
        !resolve(g, a.GetFBConfigAttrib, "glXGetFBConfigAttrib") ||
        !resolve(g, a.GetVisualFromFBConfig, "glXGetVisualFromFBConfig") ||
        !resolve(g, a.CreateNewContext, "glXCreateNewContext") ||
        !resolve(g, a.DestroyContext, "glXDestroyContext") ||
        !resolve(g, a.MakeCurrent, "glXMakeCurrent") ||
        !resolve(g, a.SwapBuffers, "glXSwapBuffers") ||
        !resolve(g, a.GetProcAddress, "glXGetProcAddressARB")) {
        SetLastError(ERROR_NO_GLX);
        return nullptr;
    }
    int errorBase = 0;
    int eventBase = 0;
    if (!a.QueryExtension(d, &errorBase, &eventBase)) {
        g.failure = "the X display has no GLX extension";
        SetLastError(ERROR_NO_GLX);
        return nullptr;
    }
    int major = 0;
    int minor = 0;
    // The FBConfig functions used here belong to GLX 1.3. Version 1.2 is refused; 1.4 passes, and
    // so would 2.0, since the minor number counts only when major is 1.
    if (!a.QueryVersion(d, &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
        g.failure = "the X display's GLX is older than 1.3";
        SetLastError(ERROR_NO_GLX);
        return nullptr;
    }
    // An earlier attempt may have left a text here, for instance from before a display was there.
    g.failure.clear();
    g.ready = true;
    return &g.api;
}

// Reads the usable framebuffer configurations once. Element i is format number i + 1, and windows
// and contexts hold on to those numbers, so the list must not be reordered or rebuilt after the
// first read. Null means that GLX is not available; an empty list means that it is but no
// configuration fits.
const std::vector<PixelFormat>* pixelFormats() {
    GlxState& g = glxState();
    if (g.formatsRead) {
        return &g.formats;
    }
    const Glx* a = glx();
    if (a == nullptr) {
        return nullptr;
    }
    Session& s = session();
    int count = 0;
    GlxConfig* configs = a->GetFBConfigs(s.dpy, s.screen, &count);
    for (int i = 0; i < count; ++i) {
        // A query that fails counts as 0, so a configuration that cannot answer for its drawable
        // type, render type or visual is dropped below instead of being used with a random value.
        auto attr = [&](int name) {
            int v = 0;
            return a->GetFBConfigAttrib(s.dpy, configs[i], name, &v) == 0 ? v : 0;
        };
        const int visualType = attr(GLX_X_VISUAL_TYPE);
        // Keeps what a window can use: drawable to a window, RGBA, backed by an X visual, in the
        // main plane (level 0) and with true or direct colour. The first two are bit masks, as one
        // configuration may serve several kinds.
        if (!(attr(GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) ||
            !(attr(GLX_RENDER_TYPE) & GLX_RGBA_BIT) || !attr(GLX_X_RENDERABLE) ||
            attr(GLX_VISUAL_ID) == 0 || attr(GLX_LEVEL) != 0 ||
            (visualType != GLX_TRUE_COLOR && visualType != GLX_DIRECT_COLOR)) {
            continue;
        }
        // The visual holds the channel masks, which the configuration's size attributes don't
        // tell. It is allocated for us and must be freed once they are read.
        XVisualInfo* vi = a->GetVisualFromFBConfig(s.dpy, configs[i]);
        if (vi == nullptr) {
            continue;
        }
        PixelFormat f;
        f.config = configs[i];
        f.visual = vi->visualid;
        f.visualDepth = vi->depth;
        f.red = attr(GLX_RED_SIZE);
        f.green = attr(GLX_GREEN_SIZE);
        f.blue = attr(GLX_BLUE_SIZE);
        f.alpha = attr(GLX_ALPHA_SIZE);
        f.redShift = shiftOf(vi->red_mask);
        f.greenShift = shiftOf(vi->green_mask);
        f.blueShift = shiftOf(vi->blue_mask);
        // The X visual has no alpha mask, so alpha is placed just above the highest colour
        // channel. With 8 bits each and shifts of 16, 8 and 0 the ends are 24, 16 and 8, which
        // gives an alpha shift of 24. Without alpha bits the shift is 0.
        f.alphaShift =
            f.alpha > 0
                ? std::max({f.redShift + f.red, f.greenShift + f.green, f.blueShift + f.blue})
                : 0;
        XFree(vi);
        // Alpha is counted in: 8 + 8 + 8 + 8 makes 32, and the same format without alpha has 24.
        f.colorBits = f.red + f.green + f.blue + f.alpha;
        f.depth = attr(GLX_DEPTH_SIZE);
        f.stencil = attr(GLX_STENCIL_SIZE);
        f.accumRed = attr(GLX_ACCUM_RED_SIZE);
        f.accumGreen = attr(GLX_ACCUM_GREEN_SIZE);
        f.accumBlue = attr(GLX_ACCUM_BLUE_SIZE);
        f.accumAlpha = attr(GLX_ACCUM_ALPHA_SIZE);
        f.aux = attr(GLX_AUX_BUFFERS);
        f.sampleBuffers = attr(GLX_SAMPLE_BUFFERS);
        f.samples = attr(GLX_SAMPLES);
        f.doubleBuffer = attr(GLX_DOUBLEBUFFER) != 0;
        f.stereo = attr(GLX_STEREO) != 0;
        f.slow = attr(GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
        g.formats.push_back(f);
    }
    // Frees only the array. The configuration handles copied into the formats belong to the
    // display and stay valid.
    if (configs != nullptr) {
        XFree(configs);
    }
    g.formatsRead = true;
    return &g.formats;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Contexts

namespace {

// A GLX context and the number of the format it was made for, which wglMakeCurrent compares with
// the window's.
struct Context {
    detail::GlxContext glx = nullptr;
    int format = 0;
};

// The live contexts by handle. Handles count up from 0x30000 in steps of 0x10 (0x30000, 0x30010,
// ...) and are not given out again after a delete, so an old handle is not found instead of
// reaching a newer context.
struct Contexts {
    std::map<std::uintptr_t, std::unique_ptr<Context>> byHandle;
    std::uintptr_t next = 0x30000;
};

Contexts& contexts() {
    static Contexts c;
    return c;
}

// Per thread, as GLX's own current context is. The two are set and cleared together: either both
// name something or both are null.
thread_local HGLRC currentContext = nullptr;
thread_local HDC currentDC = nullptr;

// The handle is only compared as a number, never followed as a pointer, so a deleted or made-up
// one fails cleanly. Null fails too, as the numbers start well above 0.
Context* findContext(HGLRC h) {
    auto& c = contexts().byHandle;
    auto it = c.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == c.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

// GLX is asked only when this thread has something current, so releasing nothing does not load the
// library. The record is cleared in either case.
void releaseCurrent() {
    if (currentContext != nullptr) {
        if (const detail::Glx* g = detail::glx()) {
            g->MakeCurrent(session().dpy, 0, nullptr);
        }
    }
    currentContext = nullptr;
    currentDC = nullptr;
}

// FALSE is 0, so this also serves the functions that return a count of entries.
BOOL notImplemented() {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

}  // namespace

namespace detail {

// Acts only if this thread's current DC is that of w; a context current on another window stays as
// it is.
void windowGoingAway(Wnd& w) {
    // The drawable goes with the window: nothing may stay current on it.
    if (currentDC != nullptr && currentDC == dcOf(w)) {
        releaseCurrent();
    }
}

}  // namespace detail

BOOL WINAPI wglCopyContext(HGLRC, HGLRC, UINT) { return notImplemented(); }

// The context is made from the format already set on the DC's window, so SetPixelFormat has to
// come first. It shares no lists with other contexts (the null argument) and asks for direct
// rendering (True), which GLX may decline and still succeed.
HGLRC WINAPI wglCreateContext(HDC dc) {
    Wnd* w = detail::windowOfDC(dc);
    if (w == nullptr) {
        return nullptr;
    }
    // 0 stands for no format set; it would also index before the start of the list below.
    if (w->pixelFormat == 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    const detail::Glx* g = detail::glx();
    const auto* formats = detail::pixelFormats();
    if (g == nullptr || formats == nullptr) {
        return nullptr;
    }
    Session& s = session();
    // GLX may report a failure as an X protocol error and not through its return value, so both
    // are looked at. Without the trap, Xlib's default error handler would end the program.
    detail::XErrorTrap trap;
    detail::GlxContext ctx =
        g->CreateNewContext(s.dpy, (*formats)[static_cast<std::size_t>(w->pixelFormat - 1)].config,
                            detail::GLX_RGBA_TYPE, nullptr, True);
    if (trap.failed() || ctx == nullptr) {
        // An X error may arrive although a context came back; it is destroyed here because no
        // handle will ever lead to it.
        if (ctx != nullptr) {
            g->DestroyContext(s.dpy, ctx);
        }
        SetLastError(ERROR_INVALID_OPERATION);
        return nullptr;
    }
    Contexts& c = contexts();
    auto owned = std::make_unique<Context>();
    owned->glx = ctx;
    owned->format = w->pixelFormat;
    const auto handle = c.next;
    c.next += 0x10;
    c.byHandle[handle] = std::move(owned);
    return reinterpret_cast<HGLRC>(handle);
}

HGLRC WINAPI wglCreateLayerContext(HDC dc, int layerPlane) {
    if (layerPlane == 0) {
        return wglCreateContext(dc);
    }
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

// The order matters: the context is released while its handle is still known, then destroyed in
// GLX, and its entry is erased last, since c points into that entry.
BOOL WINAPI wglDeleteContext(HGLRC context) {
    Context* c = findContext(context);
    if (c == nullptr) {
        return FALSE;
    }
    // GLX puts off destroying a context that is still current. Releasing it first also keeps
    // wglGetCurrentContext from returning a handle that is gone.
    if (currentContext == context) {
        releaseCurrent();
    }
    if (const detail::Glx* g = detail::glx()) {
        g->DestroyContext(session().dpy, c->glx);
    }
    contexts().byHandle.erase(reinterpret_cast<std::uintptr_t>(context));
    return TRUE;
}

BOOL WINAPI wglDescribeLayerPlane(HDC, int, int, UINT, LPLAYERPLANEDESCRIPTOR) {
    return notImplemented();
}

HGLRC WINAPI wglGetCurrentContext() { return currentContext; }
HDC WINAPI wglGetCurrentDC() { return currentDC; }

int WINAPI wglGetLayerPaletteEntries(HDC, int, int, int, COLORREF*) { return notImplemented(); }

namespace {

// One row of the two name tables: the extension functions and the plain WGL functions.
struct Named {
    const char* name;
    PROC proc;
};

template <typename F>
PROC asProc(F* f) {
    // Through void (*)(), the one function type every other converts to without a warning.
    return reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(f));
}

// Only the extension functions are listed; the plain ones are found through wglFunctionByName. A
// function added here should also have its extension named in wglGetExtensionsStringEXT, where
// programs look first.
const Named* extensionFunctions(std::size_t& count) {
    static const Named table[] = {
        {"wglGetExtensionsStringEXT", asProc(&wglGetExtensionsStringEXT)},
        {"wglGetExtensionsStringARB", asProc(&wglGetExtensionsStringARB)},
        {"wglChoosePixelFormatARB", asProc(&wglChoosePixelFormatARB)},
        {"wglGetPixelFormatAttribivARB", asProc(&wglGetPixelFormatAttribivARB)},
        {"wglGetPixelFormatAttribfvARB", asProc(&wglGetPixelFormatAttribfvARB)},
    };
    count = std::size(table);
    return table;
}

}  // namespace

// Searches our own extensions first, then refuses any other wgl name, and leaves the rest to GLX.
// As on the platform, a context must be current on the calling thread.
PROC WINAPI wglGetProcAddress(LPCSTR name) {
    if (name == nullptr || currentContext == nullptr) {
        SetLastError(name == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_OPERATION);
        return nullptr;
    }
    std::size_t n = 0;
    const Named* ext = extensionFunctions(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (std::strcmp(ext[i].name, name) == 0) {
            return ext[i].proc;
        }
    }
    // GLX knows nothing of wgl names, yet may return a pointer for a name it does not know.
    // Stopping here makes an unsupported extension such as wglSwapIntervalEXT come back as null.
    if (std::strncmp(name, "wgl", 3) == 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    const detail::Glx* g = detail::glx();
    if (g == nullptr) {
        return nullptr;
    }
    // A pointer from here is no proof that the function is supported, as GLX can return one for
    // unknown names; callers still have to check the GL version or the extension string.
    auto* f = g->GetProcAddress(reinterpret_cast<const unsigned char*>(name));
    if (f == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(f));
}

// A null context releases whatever is current, and dc is then not looked at. Otherwise context,
// window and format are all checked before GLX is called.
BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC context) {
    if (context == nullptr) {
        releaseCurrent();
        return TRUE;
    }
    Context* c = findContext(context);
    if (c == nullptr) {
        return FALSE;
    }
    Wnd* w = detail::windowOfDC(dc);
    if (w == nullptr) {
        return FALSE;
    }
    // Also refuses a window with no format set: its number is 0, while a context's is at least 1.
    if (w->pixelFormat != c->format) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    const detail::Glx* g = detail::glx();
    if (g == nullptr) {
        return FALSE;
    }
    detail::XErrorTrap trap;
    const Bool ok = g->MakeCurrent(session().dpy, w->glwin, c->glx);
    if (!ok || trap.failed()) {
        SetLastError(ERROR_INVALID_OPERATION);
        return FALSE;
    }
    // Recorded only after GLX has agreed, so a refused call leaves the earlier pair in place.
    currentContext = context;
    currentDC = dc;
    return TRUE;
}

BOOL WINAPI wglRealizeLayerPalette(HDC, int, BOOL) { return notImplemented(); }
int WINAPI wglSetLayerPaletteEntries(HDC, int, int, int, const COLORREF*) {
    return notImplemented();
}
// GLX shares lists only when a context is made; late sharing is not offered.
BOOL WINAPI wglShareLists(HGLRC, HGLRC) { return notImplemented(); }

// Other plane bits are ignored as long as the main plane is among them; without it there is
// nothing to swap.
BOOL WINAPI wglSwapLayerBuffers(HDC dc, UINT planes) {
    if ((planes & WGL_SWAP_MAIN_PLANE) == 0) {
        return notImplemented();
    }
    return SwapBuffers(dc);
}

// Goes through SetPixelFormat, so both names follow the same rules.
BOOL WINAPI wglSetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd) {
    return SetPixelFormat(dc, format, pfd);
}

BOOL WINAPI wglUseFontBitmapsA(HDC, DWORD, DWORD, DWORD) { return notImplemented(); }
BOOL WINAPI wglUseFontOutlinesA(HDC, DWORD, DWORD, DWORD, FLOAT, FLOAT, int, LPGLYPHMETRICSFLOAT) {
    return notImplemented();
}
BOOL WINAPI wglUseFontBitmapsW(HDC, DWORD, DWORD, DWORD) { return notImplemented(); }
BOOL WINAPI wglUseFontOutlinesW(HDC, DWORD, DWORD, DWORD, FLOAT, FLOAT, int, LPGLYPHMETRICSFLOAT) {
    return notImplemented();
}

// ---------------------------------------------------------------------------------------
// Extensions

const char* WINAPI wglGetExtensionsStringEXT() {
    // Static, because the caller gets a bare pointer and may keep it. It is filled once and not
    // changed afterwards, so earlier pointers stay valid.
    static std::string withSamples;
    static const char* base =
        "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_EXT_extensions_string";
    if (const auto* formats = detail::pixelFormats()) {
        // Multisampling is named only if at least one format has samples. When the formats cannot
        // be read, the base list is the answer.
        const bool multisample =
            std::any_of(formats->begin(), formats->end(),
                        [](const detail::PixelFormat& f) { return f.samples > 0; });
        if (multisample) {
            if (withSamples.empty()) {
                withSamples = std::string(
                    "WGL_ARB_extensions_string WGL_ARB_multisample WGL_ARB_pixel_format "
                    "WGL_EXT_extensions_string");
            }
            return withSamples.c_str();
        }
    }
    return base;
}

const char* WINAPI wglGetExtensionsStringARB(HDC) { return wglGetExtensionsStringEXT(); }

namespace {

// How a requested value is held against a format's: Exact must be equal, Minimum must be reached
// or passed, Ignore is accepted without filtering, and Invalid makes the whole request fail.
enum class Match { Exact, Minimum, Ignore, Invalid };

// WGL_NUMBER_PIXEL_FORMATS_ARB falls to Invalid here: it can be asked for through attributeOf but
// is no property to choose a format by.
Match matchOf(int attribute) {
    switch (attribute) {
        case WGL_DRAW_TO_WINDOW_ARB:
        case WGL_DRAW_TO_BITMAP_ARB:
        case WGL_ACCELERATION_ARB:
        case WGL_NEED_PALETTE_ARB:
        case WGL_NEED_SYSTEM_PALETTE_ARB:
        case WGL_SWAP_LAYER_BUFFERS_ARB:
        case WGL_SUPPORT_GDI_ARB:
        case WGL_SUPPORT_OPENGL_ARB:
        case WGL_DOUBLE_BUFFER_ARB:
        case WGL_STEREO_ARB:
        case WGL_PIXEL_TYPE_ARB:
        case WGL_TRANSPARENT_ARB:
        case WGL_SHARE_DEPTH_ARB:
        case WGL_SHARE_STENCIL_ARB:
        case WGL_SHARE_ACCUM_ARB:
            return Match::Exact;
        case WGL_NUMBER_OVERLAYS_ARB:
        case WGL_NUMBER_UNDERLAYS_ARB:
        case WGL_COLOR_BITS_ARB:
        case WGL_RED_BITS_ARB:
        case WGL_GREEN_BITS_ARB:
        case WGL_BLUE_BITS_ARB:
        case WGL_ALPHA_BITS_ARB:
        case WGL_ACCUM_BITS_ARB:
        case WGL_ACCUM_RED_BITS_ARB:
        case WGL_ACCUM_GREEN_BITS_ARB:
        case WGL_ACCUM_BLUE_BITS_ARB:
        case WGL_ACCUM_ALPHA_BITS_ARB:
        case WGL_DEPTH_BITS_ARB:
        case WGL_STENCIL_BITS_ARB:
        case WGL_AUX_BUFFERS_ARB:
        case WGL_SAMPLE_BUFFERS_ARB:
        case WGL_SAMPLES_ARB:
            return Match::Minimum;
        // GLX says nothing of the swap method: any is taken.
        case WGL_SWAP_METHOD_ARB:
        case WGL_RED_SHIFT_ARB:
        case WGL_GREEN_SHIFT_ARB:
        case WGL_BLUE_SHIFT_ARB:
        case WGL_ALPHA_SHIFT_ARB:
        case WGL_TRANSPARENT_RED_VALUE_ARB:
        case WGL_TRANSPARENT_GREEN_VALUE_ARB:
        case WGL_TRANSPARENT_BLUE_VALUE_ARB:
        case WGL_TRANSPARENT_ALPHA_VALUE_ARB:
        case WGL_TRANSPARENT_INDEX_VALUE_ARB:
            return Match::Ignore;
        default:
            return Match::Invalid;
    }
}

// The value of an attribute for a format; false for an unknown attribute.
bool attributeOf(const detail::PixelFormat& f, int attribute, int count, int& value) {
    switch (attribute) {
        case WGL_NUMBER_PIXEL_FORMATS_ARB:
            // The size of the whole list, the same whichever format is asked about.
            value = count;
            return true;
        case WGL_DRAW_TO_WINDOW_ARB:
            // Holds for each format, as pixelFormats() drops the configurations that cannot draw
            // to a window.
            value = 1;
            return true;
        case WGL_ACCELERATION_ARB:
            value = f.slow ? WGL_NO_ACCELERATION_ARB : WGL_FULL_ACCELERATION_ARB;
            return true;
        case WGL_SWAP_METHOD_ARB:
            value = WGL_SWAP_UNDEFINED_ARB;
            return true;
        case WGL_SUPPORT_OPENGL_ARB:
            value = 1;
            return true;
        case WGL_DOUBLE_BUFFER_ARB:
            value = f.doubleBuffer ? 1 : 0;
            return true;
        case WGL_STEREO_ARB:
            value = f.stereo ? 1 : 0;
            return true;
        case WGL_PIXEL_TYPE_ARB:
            value = WGL_TYPE_RGBA_ARB;
            return true;
        case WGL_COLOR_BITS_ARB:
            value = f.colorBits;
            return true;
        case WGL_RED_BITS_ARB:
            value = f.red;
            return true;
        case WGL_RED_SHIFT_ARB:
            value = f.redShift;
            return true;
        case WGL_GREEN_BITS_ARB:
            value = f.green;
            return true;
        case WGL_GREEN_SHIFT_ARB:
            value = f.greenShift;
            return true;
        case WGL_BLUE_BITS_ARB:
            value = f.blue;
            return true;
        case WGL_BLUE_SHIFT_ARB:
            value = f.blueShift;
            return true;
        case WGL_ALPHA_BITS_ARB:
            value = f.alpha;
            return true;
        case WGL_ALPHA_SHIFT_ARB:
            value = f.alphaShift;
            return true;
        case WGL_ACCUM_BITS_ARB:
            value = f.accumRed + f.accumGreen + f.accumBlue + f.accumAlpha;
            return true;
        case WGL_ACCUM_RED_BITS_ARB:
            value = f.accumRed;
            return true;
        case WGL_ACCUM_GREEN_BITS_ARB:
            value = f.accumGreen;
            return true;
        case WGL_ACCUM_BLUE_BITS_ARB:
            value = f.accumBlue;
            return true;
        case WGL_ACCUM_ALPHA_BITS_ARB:
            value = f.accumAlpha;
            return true;
        case WGL_DEPTH_BITS_ARB:
            value = f.depth;
            return true;
        case WGL_STENCIL_BITS_ARB:
            value = f.stencil;
            return true;
        case WGL_AUX_BUFFERS_ARB:
            value = f.aux;
            return true;
        case WGL_SAMPLE_BUFFERS_ARB:
            value = f.sampleBuffers;
            return true;
        case WGL_SAMPLES_ARB:
            value = f.samples;
            return true;
        default:
            // matchOf decides which attributes are known, so an attribute added there without a
            // case here reads as 0. A request for WGL_DRAW_TO_BITMAP_ARB with value 1 is therefore
            // valid but matches no format, as 0 is not equal to 1.
            if (matchOf(attribute) == Match::Invalid) {
                return false;
            }
            value = 0;  // bitmaps, palettes, GDI, layers, transparency, sharing: none
            return true;
    }
}

// The DC is only checked to be the screen's or a window's; the list is the same for both.
const std::vector<detail::PixelFormat>* formatsFor(HDC dc) {
    if (!detail::isScreenDC(dc) && detail::windowOfDC(dc) == nullptr) {
        return nullptr;
    }
    return detail::pixelFormats();
}

// Shared by the int and the FLOAT query. Values are written as they are found, so if an unknown
// attribute stops the loop, the entries before it have already been filled.
template <typename T>
BOOL getAttributes(HDC dc, int format, int layerPlane, UINT count, const int* attributes,
                   T* values) {
    const auto* formats = formatsFor(dc);
    if (formats == nullptr) {
        return FALSE;
    }
    if (layerPlane != 0 || (count > 0 && (attributes == nullptr || values == nullptr))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int n = static_cast<int>(formats->size());
    // A program may ask how many formats there are before it knows any number, so this single
    // question is answered with any format, 0 included. Asked together with other attributes, it
    // needs a valid format like the rest.
    const bool onlyCount = count == 1 && attributes[0] == WGL_NUMBER_PIXEL_FORMATS_ARB;
    if (!onlyCount && (format < 1 || format > n)) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    // An empty format for the count query, so that the list is not indexed with an unchecked
    // number; format 0 would give element -1.
    static const detail::PixelFormat none{};
    const detail::PixelFormat& f =
        onlyCount ? none : (*formats)[static_cast<std::size_t>(format - 1)];
    for (UINT i = 0; i < count; ++i) {
        int v = 0;
        if (!attributeOf(f, attributes[i], n, v)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        values[i] = static_cast<T>(v);
    }
    return TRUE;
}

}  // namespace

// Collects the requested pairs, drops the formats that fail any of them, and sorts the rest by
// cost, so the best fit comes first in formatsOut. Finding no match is still a success, with a
// count of 0.
BOOL WINAPI wglChoosePixelFormatARB(HDC dc, const int* intAttributes, const FLOAT* floatAttributes,
                                    UINT maxFormats, int* formatsOut, UINT* formatCount) {
    if (formatCount == nullptr || (maxFormats > 0 && formatsOut == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *formatCount = 0;
    const auto* formats = formatsFor(dc);
    if (formats == nullptr) {
        return FALSE;
    }
    std::vector<std::pair<int, int>> wanted;
    // The list is attribute and value in turn and ends at an attribute of 0. Only the attribute is
    // tested, so a value of 0 does not end it: {WGL_STENCIL_BITS_ARB, 0, 0} is one pair and the
    // end. A null list is empty.
    for (const int* p = intAttributes; p != nullptr && p[0] != 0; p += 2) {
        wanted.emplace_back(p[0], p[1]);
    }
    // Fractions are cut off: a wish for 23.5 depth bits becomes 23.
    for (const FLOAT* p = floatAttributes; p != nullptr && p[0] != 0.0f; p += 2) {
        wanted.emplace_back(static_cast<int>(p[0]), static_cast<int>(p[1]));
    }
    // The wish only steers the order of the matches; the filter works on the full list of pairs.
    // If an attribute comes twice, the later value steers the order, but a format must satisfy
    // both.
    detail::FormatWish wish;
    for (const auto& [attribute, value] : wanted) {
        if (matchOf(attribute) == Match::Invalid) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        switch (attribute) {
            case WGL_COLOR_BITS_ARB:
                wish.colorBits = value;
                break;
            case WGL_ALPHA_BITS_ARB:
                wish.alphaBits = value;
                break;
            case WGL_DEPTH_BITS_ARB:
                wish.depthBits = value;
                break;
            case WGL_STENCIL_BITS_ARB:
                wish.stencilBits = value;
                break;
            case WGL_ACCUM_BITS_ARB:
                wish.accumBits = value;
                break;
            default:
                break;
        }
    }
    Session& s = session();
    // The display is open by now: the list of formats can only have been read through it.
    const int screenDepth = DefaultDepth(s.dpy, s.screen);
    const int n = static_cast<int>(formats->size());
    // Each match as its cost and its 1-based format number.
    std::vector<std::pair<std::vector<int>, int>> found;
    for (int i = 0; i < n; ++i) {
        const detail::PixelFormat& f = (*formats)[static_cast<std::size_t>(i)];
        bool ok = true;
        for (const auto& [attribute, value] : wanted) {
            int have = 0;
            // The result needs no check, since unknown attributes were turned away above.
            attributeOf(f, attribute, n, have);
            const Match m = matchOf(attribute);
            // With 24 depth bits asked for, formats with 24 or 32 pass and one with 16 does not.
            // Double buffering has to match either way: asking for 0 excludes the formats that
            // have it.
            if ((m == Match::Exact && have != value) || (m == Match::Minimum && have < value)) {
                ok = false;
                break;
            }
        }
        if (ok) {
            found.emplace_back(detail::formatCost(f, wish, screenDepth), i + 1);
        }
    }
    // Costs compare element by element, so an earlier entry outweighs all later ones: {0, 8} comes
    // before {1, 0}. Equal costs are settled by the lower format number.
    std::stable_sort(found.begin(), found.end());
    const UINT take = std::min<UINT>(maxFormats, static_cast<UINT>(found.size()));
    for (UINT i = 0; i < take; ++i) {
        formatsOut[i] = found[i].second;
    }
    *formatCount = static_cast<UINT>(found.size() < maxFormats ? found.size() : maxFormats);
    return TRUE;
}

BOOL WINAPI wglGetPixelFormatAttribivARB(HDC dc, int format, int layerPlane, UINT count,
                                         const int* attributes, int* values) {
    return getAttributes(dc, format, layerPlane, count, attributes, values);
}

BOOL WINAPI wglGetPixelFormatAttribfvARB(HDC dc, int format, int layerPlane, UINT count,
                                         const int* attributes, FLOAT* values) {
    return getAttributes(dc, format, layerPlane, count, attributes, values);
}

// ---------------------------------------------------------------------------------------
// The table by name and the library in use

PROC wglFunctionByName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    // The plain WGL functions by exact name, case included. This lookup needs no current context
    // and sets no last error; the extension functions are not in it and come from
    // wglGetProcAddress.
    static const Named table[] = {
        {"wglCopyContext", asProc(&wglCopyContext)},
        {"wglCreateContext", asProc(&wglCreateContext)},
        {"wglCreateLayerContext", asProc(&wglCreateLayerContext)},
        {"wglDeleteContext", asProc(&wglDeleteContext)},
        {"wglDescribeLayerPlane", asProc(&wglDescribeLayerPlane)},
        {"wglGetCurrentContext", asProc(&wglGetCurrentContext)},
        {"wglGetCurrentDC", asProc(&wglGetCurrentDC)},
        {"wglGetLayerPaletteEntries", asProc(&wglGetLayerPaletteEntries)},
        {"wglGetProcAddress", asProc(&wglGetProcAddress)},
        {"wglMakeCurrent", asProc(&wglMakeCurrent)},
        {"wglRealizeLayerPalette", asProc(&wglRealizeLayerPalette)},
        {"wglSetLayerPaletteEntries", asProc(&wglSetLayerPaletteEntries)},
        {"wglShareLists", asProc(&wglShareLists)},
        {"wglSwapLayerBuffers", asProc(&wglSwapLayerBuffers)},
        {"wglSetPixelFormat", asProc(&wglSetPixelFormat)},
        {"wglUseFontBitmapsA", asProc(&wglUseFontBitmapsA)},
        {"wglUseFontOutlinesA", asProc(&wglUseFontOutlinesA)},
        {"wglUseFontBitmapsW", asProc(&wglUseFontBitmapsW)},
        {"wglUseFontOutlinesW", asProc(&wglUseFontOutlinesW)},
    };
    for (const Named& n : table) {
        if (std::strcmp(n.name, name) == 0) {
            return n.proc;
        }
    }
    return nullptr;
}

// Works only until a library has been loaded, since the pointers already handed out belong to that
// one. After a failed load nothing is held, so another path can still be tried.
bool setGlxLibrary(const std::string& path) {
    auto& g = detail::glxState();
    if (g.api.library != nullptr || path.empty()) {
        return false;
    }
    g.path = path;
    return true;
}

std::string glxLibrary() { return detail::glxState().path; }

// Not a mere question: it loads the library if need be, and after a successful load setGlxLibrary
// refuses a new path.
bool glxAvailable() { return detail::glx() != nullptr; }

// The reason the last attempt failed; empty before any attempt and after a success. It starts no
// attempt itself, so call glxAvailable first.
std::string glxFailure() { return detail::glxState().failure; }

}  // namespace qk::win32
