#pragma once
// WGL_ARB_pixel_format: choosing a pixel format by attribute lists.
#include <cstdint>
#include <vector>

#include "qk/zof/Common.hpp"
#include "qk/zof/platform/Win32.hpp"

namespace qk::zof {

inline constexpr std::uint16_t wglArbPixelFormatId = 338;

inline constexpr int WGL_DRAW_TO_WINDOW_ARB = 0x2001;
inline constexpr int WGL_ACCELERATION_ARB = 0x2003;
inline constexpr int WGL_DOUBLE_BUFFER_ARB = 0x2011;
inline constexpr int WGL_COLOR_BITS_ARB = 0x2014;
inline constexpr int WGL_ALPHA_BITS_ARB = 0x201B;
inline constexpr int WGL_DEPTH_BITS_ARB = 0x2022;
inline constexpr int WGL_STENCIL_BITS_ARB = 0x2023;
inline constexpr int WGL_FULL_ACCELERATION_ARB = 0x2027;

// Start-up: stores checkArbPixelFormat in extensionChecks at the extension's id.
void registerArbPixelFormat();

// Whether the context of gl offers the extension, loading its entry points on first use.
bool checkArbPixelFormat(GL gl);

// The entry for a context: wglChoosePixelFormatARB, wglGetPixelFormatAttribfvARB and
// wglGetPixelFormatAttribivARB when "WGL_ARB_pixel_format" occurs in the context's WGL
// extension list (a plain substring test), else a null first pointer.
std::vector<void*> loadArbPixelFormat(GL gl);

// The checked call "wglChoosePixelFormat" of the context's wglChoosePixelFormatARB. Only
// inside a scope that found the extension supported.
WglBool wglChoosePixelFormatARB(GL gl, WglDC dc, const int* intAttributes,
                                const WglFloat* floatAttributes, WglUInt maxFormats,
                                int* formats, WglUInt* count);

}  // namespace qk::zof
