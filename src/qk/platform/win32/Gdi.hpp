#pragma once
// Device contexts, pixel formats and display modes of our Win32 layer, over X11 and GLX.
//
// Pixel formats are the display's GLX frame-buffer configurations that can draw to a window
// with RGBA colour, numbered from 1 in the server's order; ChoosePixelFormat,
// DescribePixelFormat and the WGL_ARB_pixel_format functions share that one index space.
// Colour bits count red, green, blue and alpha, as drivers report them.
//
// X fixes a window's visual when the window is made, Win32 picks the pixel format later. So
// SetPixelFormat makes a child X window with the format's visual that fills the client area
// and follows its size; the GL context draws to that child, and input still arrives at the
// window itself. The HWND never changes; a window's format can be set once.
#include "qk/platform/win32/Types.hpp"

namespace qk::win32 {

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
using LPPIXELFORMATDESCRIPTOR = PIXELFORMATDESCRIPTOR*;

inline constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
inline constexpr DWORD PFD_STEREO = 0x00000002;
inline constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
inline constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
inline constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
inline constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
inline constexpr DWORD PFD_GENERIC_FORMAT = 0x00000040;
inline constexpr DWORD PFD_NEED_PALETTE = 0x00000080;
inline constexpr DWORD PFD_SWAP_EXCHANGE = 0x00000200;
inline constexpr DWORD PFD_SWAP_COPY = 0x00000400;
inline constexpr DWORD PFD_GENERIC_ACCELERATED = 0x00001000;
inline constexpr DWORD PFD_DEPTH_DONTCARE = 0x20000000;
inline constexpr DWORD PFD_DOUBLEBUFFER_DONTCARE = 0x40000000;
inline constexpr DWORD PFD_STEREO_DONTCARE = 0x80000000;
inline constexpr BYTE PFD_TYPE_RGBA = 0;
inline constexpr BYTE PFD_TYPE_COLORINDEX = 1;
inline constexpr BYTE PFD_MAIN_PLANE = 0;

// A window's own DC (the same handle for every call), or for a null window the screen's DC,
// which answers GetDeviceCaps. Both need the display; without one GetDC gives null
// (ERROR_NO_DISPLAY).
HDC WINAPI GetDC(HWND hwnd);
int WINAPI ReleaseDC(HWND hwnd, HDC dc);
HWND WINAPI WindowFromDC(HDC dc);

// The best format for the descriptor: the flags it sets must be met (double buffering
// unless PFD_DOUBLEBUFFER_DONTCARE, and single buffering preferred without it); then the
// colour, alpha, depth and stencil bits closest to those asked, at or above them first.
// 0 when GLX is missing (ERROR_NO_GLX) or the DC is invalid.
int WINAPI ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd);
// Fixes the window's format (see above); again with the same format is TRUE, another FALSE
// (ERROR_INVALID_PIXEL_FORMAT). The descriptor is not used.
BOOL WINAPI SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd);
int WINAPI GetPixelFormat(HDC dc);
// Fills the descriptor of a format (when given) and returns the number of formats.
int WINAPI DescribePixelFormat(HDC dc, int format, UINT bytes, LPPIXELFORMATDESCRIPTOR pfd);
BOOL WINAPI SwapBuffers(HDC dc);

inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int VREFRESH = 116;
// BITSPIXEL is the bits per pixel of the screen's default depth (32 for depth 24).
int WINAPI GetDeviceCaps(HDC dc, int index);

// Display modes: only the fields used here. The layer never changes the X screen's mode.
struct DEVMODEA {
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};
using LPDEVMODEA = DEVMODEA*;

inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

inline constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
inline constexpr DWORD CDS_TEST = 0x00000002;
inline constexpr DWORD CDS_FULLSCREEN = 0x00000004;

inline constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr LONG DISP_CHANGE_RESTART = 1;
inline constexpr LONG DISP_CHANGE_FAILED = -1;
inline constexpr LONG DISP_CHANGE_BADMODE = -2;
inline constexpr LONG DISP_CHANGE_BADFLAGS = -4;
inline constexpr LONG DISP_CHANGE_BADPARAM = -5;

inline constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);

// A null mode (back to the desktop's) and the current mode succeed; any other mode is
// DISP_CHANGE_BADMODE, and without a display DISP_CHANGE_FAILED. dmSize must cover the
// fields above; a larger size (the platform's 156) is accepted.
LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);
// Mode ENUM_CURRENT_SETTINGS and 0 both give the current mode; others FALSE.
BOOL WINAPI EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNum, DEVMODEA* mode);

}  // namespace qk::win32
