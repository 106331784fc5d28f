#pragma once
// Basic types of our Win32 layer. The layer is our own, over X11 and GLX: only what the
// window, input and console code of this project uses is declared, with the widths the
// 64-bit platform gives them (LONG and DWORD stay 32 bits; WPARAM, LPARAM and LRESULT are
// pointer-sized). WCHAR is a UTF-16 unit (char16_t), not the host's 32-bit wchar_t.
#include <cstdint>

namespace qk::win32 {

#define QK_WIN32_HANDLE(Name) \
    struct Name##__;          \
    using Name = Name##__*

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using FLOAT = float;
using ATOM = std::uint16_t;
using CHAR = char;
using WCHAR = char16_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using COLORREF = DWORD;

using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPVOID = void*;
using LPCVOID = const void*;
using PBYTE = BYTE*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;

using HANDLE = void*;
QK_WIN32_HANDLE(HWND);
QK_WIN32_HANDLE(HDC);
QK_WIN32_HANDLE(HGLRC);
QK_WIN32_HANDLE(HINSTANCE);
QK_WIN32_HANDLE(HICON);
QK_WIN32_HANDLE(HBRUSH);
QK_WIN32_HANDLE(HMENU);
QK_WIN32_HANDLE(HKL);
using HCURSOR = HICON;
using HMODULE = HINSTANCE;

#undef QK_WIN32_HANDLE

// Calling conventions mean nothing on this platform; kept so that declarations read alike.
#ifndef WINAPI
#define WINAPI
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef APIENTRY
#define APIENTRY
#endif

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// A function pointer of unknown type, as handed out by the proc look-ups.
using PROC = INT_PTR (*)();

struct POINT {
    LONG x;
    LONG y;
};
using POINTL = POINT;
using LPPOINT = POINT*;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct SIZE {
    LONG cx;
    LONG cy;
};

// A resource or atom given where a name is expected: an integer below 0x10000 in the pointer.
struct IntResource {
    WORD id;
    operator LPCSTR() const noexcept {
        return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(id));
    }
};
constexpr IntResource MAKEINTRESOURCEA(WORD id) noexcept { return IntResource{id}; }
constexpr IntResource MAKEINTATOM(ATOM atom) noexcept { return IntResource{atom}; }
inline bool IS_INTRESOURCE(LPCSTR p) noexcept {
    return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0;
}

// A handle constant such as HWND_TOPMOST ((HWND)-1) or INVALID_HANDLE_VALUE.
template <typename H>
struct HandleConstant {
    LONG_PTR value;
    operator H() const noexcept { return reinterpret_cast<H>(value); }
};

constexpr WORD LOWORD(ULONG_PTR v) noexcept { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(ULONG_PTR v) noexcept { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(ULONG_PTR v) noexcept { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(ULONG_PTR v) noexcept { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) noexcept { return DWORD(lo) | (DWORD(hi) << 16); }
// Both pack two 16-bit halves into the low 32 bits, zero-extended as the 64-bit platform does.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) noexcept {
    return static_cast<LPARAM>(MAKELONG(lo, hi));
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) noexcept {
    return static_cast<WPARAM>(MAKELONG(lo, hi));
}
constexpr int GET_X_LPARAM(LPARAM l) noexcept {
    return static_cast<SHORT>(LOWORD(static_cast<ULONG_PTR>(l)));
}
constexpr int GET_Y_LPARAM(LPARAM l) noexcept {
    return static_cast<SHORT>(HIWORD(static_cast<ULONG_PTR>(l)));
}

}  // namespace qk::win32
