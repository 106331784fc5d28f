#pragma once
// WGL_ARB_pixel_format: choosing a pixel format by attribute lists.
#include <cstdint>
#include <vector>

#include "qk/zof/Common.hpp"
#include "qk/zof/platform/Win32.hpp"

namespace qk::zof {

inline constexpr std::uint16_t wglArbPixelFormatId = 338;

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
win32::BOOL wglChoosePixelFormatARB(GL gl, win32::HDC dc, const int* intAttributes,
                                    const win32::FLOAT* floatAttributes, win32::UINT maxFormats,
                                    int* formats, win32::UINT* count);

}  // namespace qk::zof
