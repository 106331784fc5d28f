#pragma once
// Inside of the layer: GLX, reached through the OpenGL library opened at run time, and the
// pixel formats made of its frame-buffer configurations. Only the layer's sources include it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "qk/platform/win32/Types.hpp"

namespace qk::win32::detail {

struct GlxConfigRec;
struct GlxContextRec;
using GlxConfig = GlxConfigRec*;
using GlxContext = GlxContextRec*;

// The GLX values used here.
inline constexpr int GLX_LEVEL = 3;
inline constexpr int GLX_DOUBLEBUFFER = 5;
inline constexpr int GLX_STEREO = 6;
inline constexpr int GLX_AUX_BUFFERS = 7;
inline constexpr int GLX_RED_SIZE = 8;
inline constexpr int GLX_GREEN_SIZE = 9;
inline constexpr int GLX_BLUE_SIZE = 10;
inline constexpr int GLX_ALPHA_SIZE = 11;
inline constexpr int GLX_DEPTH_SIZE = 12;
inline constexpr int GLX_STENCIL_SIZE = 13;
inline constexpr int GLX_ACCUM_RED_SIZE = 14;
inline constexpr int GLX_ACCUM_GREEN_SIZE = 15;
inline constexpr int GLX_ACCUM_BLUE_SIZE = 16;
inline constexpr int GLX_ACCUM_ALPHA_SIZE = 17;
inline constexpr int GLX_CONFIG_CAVEAT = 0x20;
inline constexpr int GLX_X_VISUAL_TYPE = 0x22;
inline constexpr int GLX_SLOW_CONFIG = 0x8001;
inline constexpr int GLX_TRUE_COLOR = 0x8002;
inline constexpr int GLX_DIRECT_COLOR = 0x8003;
inline constexpr int GLX_VISUAL_ID = 0x800B;
inline constexpr int GLX_DRAWABLE_TYPE = 0x8010;
inline constexpr int GLX_RENDER_TYPE = 0x8011;
inline constexpr int GLX_X_RENDERABLE = 0x8012;
inline constexpr int GLX_RGBA_TYPE = 0x8014;
inline constexpr int GLX_WINDOW_BIT = 0x1;
inline constexpr int GLX_RGBA_BIT = 0x1;
inline constexpr int GLX_SAMPLE_BUFFERS = 100000;
inline constexpr int GLX_SAMPLES = 100001;

struct Glx {
    void* library = nullptr;
    Bool (*QueryExtension)(Display*, int*, int*) = nullptr;
    Bool (*QueryVersion)(Display*, int*, int*) = nullptr;
    GlxConfig* (*GetFBConfigs)(Display*, int, int*) = nullptr;
    int (*GetFBConfigAttrib)(Display*, GlxConfig, int, int*) = nullptr;
    XVisualInfo* (*GetVisualFromFBConfig)(Display*, GlxConfig) = nullptr;
    GlxContext (*CreateNewContext)(Display*, GlxConfig, int, GlxContext, Bool) = nullptr;
    void (*DestroyContext)(Display*, GlxContext) = nullptr;
    Bool (*MakeCurrent)(Display*, XID, GlxContext) = nullptr;
    void (*SwapBuffers)(Display*, XID) = nullptr;
    void (*(*GetProcAddress)(const unsigned char*))() = nullptr;
};

// GLX, loaded on first use; null with ERROR_NO_DISPLAY or ERROR_NO_GLX.
const Glx* glx();

struct PixelFormat {
    GlxConfig config = nullptr;
    VisualID visual = 0;
    int visualDepth = 0;
    int red = 0, green = 0, blue = 0, alpha = 0;
    int redShift = 0, greenShift = 0, blueShift = 0, alphaShift = 0;
    int colorBits = 0;  // red + green + blue + alpha
    int depth = 0, stencil = 0;
    int accumRed = 0, accumGreen = 0, accumBlue = 0, accumAlpha = 0;
    int aux = 0, samples = 0, sampleBuffers = 0;
    bool doubleBuffer = false, stereo = false, slow = false;
};

// The pixel formats in index order (format n is element n - 1); null when GLX is missing.
const std::vector<PixelFormat>* pixelFormats();

// Best-first ordering shared by ChoosePixelFormat and wglChoosePixelFormatARB.
struct FormatWish {
    int colorBits = 0, alphaBits = 0, depthBits = 0, stencilBits = 0, accumBits = 0;
    int doubleBuffer = -1;  // -1: either; 0: single preferred; 1: double preferred
    int stereo = -1;
    bool depthDontCare = false;
};
// Lexicographic cost of a format for a wish: lower is better.
std::vector<int> formatCost(const PixelFormat& f, const FormatWish& wish, int screenDepth);

}  // namespace qk::win32::detail
