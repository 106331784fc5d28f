#pragma once
// WGL of our Win32 layer, over GLX.
//
// GLX is reached through the OpenGL library opened by name when first needed ("libGL.so.1"
// unless setGlxLibrary names another file, for instance the one the GL binding loaded); the
// layer keeps its own reference for the rest of the run, so its pointers stay valid when the
// binding releases and reloads its library. Without the library or without GLX on the
// display the calls fail with ERROR_NO_GLX.
//
// libGL exports no wgl* symbol: wglFunctionByName hands out the layer's own WGL functions by
// name, and null for any other name. wglGetProcAddress answers the extension functions below
// and, through GLX, the GL functions, for the context current on the calling thread.
#include <string>

#include "qk/platform/win32/Gdi.hpp"
#include "qk/platform/win32/Types.hpp"

namespace qk::win32 {

struct LAYERPLANEDESCRIPTOR;
struct GLYPHMETRICSFLOAT;
using LPLAYERPLANEDESCRIPTOR = LAYERPLANEDESCRIPTOR*;
using LPGLYPHMETRICSFLOAT = GLYPHMETRICSFLOAT*;

inline constexpr UINT WGL_SWAP_MAIN_PLANE = 0x00000001;

// The WGL functions. Contexts are GLX contexts for the window's format, made current on the
// window's GL child. Layer planes, font lists, context copying and late list sharing are not
// offered: those entries fail with ERROR_CALL_NOT_IMPLEMENTED (wglSwapLayerBuffers swaps the
// main plane).
BOOL WINAPI wglCopyContext(HGLRC source, HGLRC destination, UINT mask);
HGLRC WINAPI wglCreateContext(HDC dc);
HGLRC WINAPI wglCreateLayerContext(HDC dc, int layerPlane);
BOOL WINAPI wglDeleteContext(HGLRC context);
BOOL WINAPI wglDescribeLayerPlane(HDC dc, int pixelFormat, int layerPlane, UINT bytes,
                                  LPLAYERPLANEDESCRIPTOR plane);
HGLRC WINAPI wglGetCurrentContext();
HDC WINAPI wglGetCurrentDC();
int WINAPI wglGetLayerPaletteEntries(HDC dc, int layerPlane, int start, int entries,
                                     COLORREF* colors);
PROC WINAPI wglGetProcAddress(LPCSTR name);
BOOL WINAPI wglMakeCurrent(HDC dc, HGLRC context);
BOOL WINAPI wglRealizeLayerPalette(HDC dc, int layerPlane, BOOL realize);
int WINAPI wglSetLayerPaletteEntries(HDC dc, int layerPlane, int start, int entries,
                                     const COLORREF* colors);
BOOL WINAPI wglShareLists(HGLRC first, HGLRC second);
BOOL WINAPI wglSwapLayerBuffers(HDC dc, UINT planes);
BOOL WINAPI wglSetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd);
BOOL WINAPI wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD listBase);
BOOL WINAPI wglUseFontOutlinesA(HDC dc, DWORD first, DWORD count, DWORD listBase, FLOAT deviation,
                                FLOAT extrusion, int format, LPGLYPHMETRICSFLOAT metrics);
BOOL WINAPI wglUseFontBitmapsW(HDC dc, DWORD first, DWORD count, DWORD listBase);
BOOL WINAPI wglUseFontOutlinesW(HDC dc, DWORD first, DWORD count, DWORD listBase, FLOAT deviation,
                                FLOAT extrusion, int format, LPGLYPHMETRICSFLOAT metrics);

// WGL_EXT_extensions_string and WGL_ARB_extensions_string: the WGL extensions offered,
// "WGL_ARB_extensions_string WGL_ARB_pixel_format WGL_EXT_extensions_string", with
// WGL_ARB_multisample added when a format has samples.
const char* WINAPI wglGetExtensionsStringEXT();
const char* WINAPI wglGetExtensionsStringARB(HDC dc);

// WGL_ARB_pixel_format.
inline constexpr int WGL_NUMBER_PIXEL_FORMATS_ARB = 0x2000;
inline constexpr int WGL_DRAW_TO_WINDOW_ARB = 0x2001;
inline constexpr int WGL_DRAW_TO_BITMAP_ARB = 0x2002;
inline constexpr int WGL_ACCELERATION_ARB = 0x2003;
inline constexpr int WGL_NEED_PALETTE_ARB = 0x2004;
inline constexpr int WGL_NEED_SYSTEM_PALETTE_ARB = 0x2005;
inline constexpr int WGL_SWAP_LAYER_BUFFERS_ARB = 0x2006;
inline constexpr int WGL_SWAP_METHOD_ARB = 0x2007;
inline constexpr int WGL_NUMBER_OVERLAYS_ARB = 0x2008;
inline constexpr int WGL_NUMBER_UNDERLAYS_ARB = 0x2009;
inline constexpr int WGL_TRANSPARENT_ARB = 0x200A;
inline constexpr int WGL_SHARE_DEPTH_ARB = 0x200C;
inline constexpr int WGL_SHARE_STENCIL_ARB = 0x200D;
inline constexpr int WGL_SHARE_ACCUM_ARB = 0x200E;
inline constexpr int WGL_SUPPORT_GDI_ARB = 0x200F;
inline constexpr int WGL_SUPPORT_OPENGL_ARB = 0x2010;
inline constexpr int WGL_DOUBLE_BUFFER_ARB = 0x2011;
inline constexpr int WGL_STEREO_ARB = 0x2012;
inline constexpr int WGL_PIXEL_TYPE_ARB = 0x2013;
inline constexpr int WGL_COLOR_BITS_ARB = 0x2014;
inline constexpr int WGL_RED_BITS_ARB = 0x2015;
inline constexpr int WGL_RED_SHIFT_ARB = 0x2016;
inline constexpr int WGL_GREEN_BITS_ARB = 0x2017;
inline constexpr int WGL_GREEN_SHIFT_ARB = 0x2018;
inline constexpr int WGL_BLUE_BITS_ARB = 0x2019;
inline constexpr int WGL_BLUE_SHIFT_ARB = 0x201A;
inline constexpr int WGL_ALPHA_BITS_ARB = 0x201B;
inline constexpr int WGL_ALPHA_SHIFT_ARB = 0x201C;
inline constexpr int WGL_ACCUM_BITS_ARB = 0x201D;
inline constexpr int WGL_ACCUM_RED_BITS_ARB = 0x201E;
inline constexpr int WGL_ACCUM_GREEN_BITS_ARB = 0x201F;
inline constexpr int WGL_ACCUM_BLUE_BITS_ARB = 0x2020;
inline constexpr int WGL_ACCUM_ALPHA_BITS_ARB = 0x2021;
inline constexpr int WGL_DEPTH_BITS_ARB = 0x2022;
inline constexpr int WGL_STENCIL_BITS_ARB = 0x2023;
inline constexpr int WGL_AUX_BUFFERS_ARB = 0x2024;
inline constexpr int WGL_NO_ACCELERATION_ARB = 0x2025;
inline constexpr int WGL_GENERIC_ACCELERATION_ARB = 0x2026;
inline constexpr int WGL_FULL_ACCELERATION_ARB = 0x2027;
inline constexpr int WGL_SWAP_EXCHANGE_ARB = 0x2028;
inline constexpr int WGL_SWAP_COPY_ARB = 0x2029;
inline constexpr int WGL_SWAP_UNDEFINED_ARB = 0x202A;
inline constexpr int WGL_TYPE_RGBA_ARB = 0x202B;
inline constexpr int WGL_TYPE_COLORINDEX_ARB = 0x202C;
inline constexpr int WGL_TRANSPARENT_RED_VALUE_ARB = 0x2037;
inline constexpr int WGL_TRANSPARENT_GREEN_VALUE_ARB = 0x2038;
inline constexpr int WGL_TRANSPARENT_BLUE_VALUE_ARB = 0x2039;
inline constexpr int WGL_TRANSPARENT_ALPHA_VALUE_ARB = 0x203A;
inline constexpr int WGL_TRANSPARENT_INDEX_VALUE_ARB = 0x203B;
// WGL_ARB_multisample.
inline constexpr int WGL_SAMPLE_BUFFERS_ARB = 0x2041;
inline constexpr int WGL_SAMPLES_ARB = 0x2042;

// Attribute lists are pairs ending in a 0 attribute; the float list may be null. The
// formats that meet every attribute (exact ones such as WGL_DOUBLE_BUFFER_ARB, minimum ones
// such as WGL_DEPTH_BITS_ARB) come best first: full acceleration, then bits closest to those
// asked. An unknown attribute fails with ERROR_INVALID_PARAMETER. Formats are the indices
// of ChoosePixelFormat and SetPixelFormat.
BOOL WINAPI wglChoosePixelFormatARB(HDC dc, const int* intAttributes, const FLOAT* floatAttributes,
                                    UINT maxFormats, int* formats, UINT* formatCount);
// Only the main plane (0). WGL_NUMBER_PIXEL_FORMATS_ARB may be asked with any format.
BOOL WINAPI wglGetPixelFormatAttribivARB(HDC dc, int format, int layerPlane, UINT count,
                                         const int* attributes, int* values);
BOOL WINAPI wglGetPixelFormatAttribfvARB(HDC dc, int format, int layerPlane, UINT count,
                                         const int* attributes, FLOAT* values);

// The layer's own WGL functions by name, for the GL binding's WGL table: every function
// declared above by its name ("wglCreateContext", ...), null for any other name.
PROC wglFunctionByName(const char* name);

// The file the layer opens for GLX when first needed; a later call changes nothing once it
// is open. Returns whether the name was taken.
bool setGlxLibrary(const std::string& path);
// The file in use (or to be used) for GLX.
std::string glxLibrary();
// Opens the library and checks the display's GLX (1.3 or later); true when both are there.
// The reason of a failure is in GetLastError (ERROR_NO_DISPLAY or ERROR_NO_GLX) and
// glxFailure().
bool glxAvailable();
std::string glxFailure();

}  // namespace qk::win32
