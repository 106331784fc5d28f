#pragma once
// Kernel services of our Win32 layer: the thread's last error and its texts, the module
// handle, and the console handles with their text colours (ANSI escapes on a terminal).
#include <string>

#include "qk/platform/win32/Types.hpp"

namespace qk::win32 {

// Error codes the layer sets. The values are the platform's; the two in the customer range
// (bit 29) are our own, for what X11 and GLX can lack.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_INVALID_INDEX = 1413;
inline constexpr DWORD ERROR_DC_NOT_FOUND = 1425;
inline constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;
inline constexpr DWORD ERROR_INVALID_OPERATION = 4317;
// No X display could be opened (DISPLAY unset or the server unreachable).
inline constexpr DWORD ERROR_NO_DISPLAY = 0x20000001;
// The OpenGL library (libGL.so.1) could not be loaded, or the display has no usable GLX.
inline constexpr DWORD ERROR_NO_GLX = 0x20000002;

DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD code);

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x0100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x0200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x0400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x0800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;
inline constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x2000;
inline constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x00FF;

inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD LANG_ENGLISH = 0x09;
inline constexpr WORD SUBLANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD MAKELANGID(WORD primary, WORD sub) noexcept {
    return static_cast<WORD>((sub << 10) | primary);
}

// Only FORMAT_MESSAGE_FROM_SYSTEM (with or without IGNORE_INSERTS) is supported: the text of
// a system error code, in English whatever the language, ending in "\r\n" as the platform's
// texts do. Returns the characters written without the terminating zero, 0 on failure
// (ERROR_MR_MID_NOT_FOUND for an unknown code, ERROR_INSUFFICIENT_BUFFER for a small buffer).
DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                            LPSTR buffer, DWORD size, void* arguments);

// The program's own module: a fixed non-null handle for a null name, else null
// (ERROR_MOD_NOT_FOUND); the layer has one module only.
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);

// Console handles: standard input, output and error.
inline constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
inline constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
inline constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);
inline constexpr HandleConstant<HANDLE> INVALID_HANDLE_VALUE{-1};

HANDLE WINAPI GetStdHandle(DWORD which);

inline constexpr WORD FOREGROUND_BLUE = 0x0001;
inline constexpr WORD FOREGROUND_GREEN = 0x0002;
inline constexpr WORD FOREGROUND_RED = 0x0004;
inline constexpr WORD FOREGROUND_INTENSITY = 0x0008;
inline constexpr WORD BACKGROUND_BLUE = 0x0010;
inline constexpr WORD BACKGROUND_GREEN = 0x0020;
inline constexpr WORD BACKGROUND_RED = 0x0040;
inline constexpr WORD BACKGROUND_INTENSITY = 0x0080;

// On a terminal, writes the ANSI escape of the attribute to the handle's stream (flushing
// what the C streams hold first, so that colours and text stay in order) and returns TRUE.
// On a handle that is no terminal (redirected output) nothing is written and the call fails
// with ERROR_INVALID_HANDLE, as it does on the platform for a handle that is no console.
BOOL WINAPI SetConsoleTextAttribute(HANDLE console, WORD attributes);

// The ANSI escape sequence that SetConsoleTextAttribute writes for an attribute.
std::string ansiForConsoleAttribute(WORD attributes);

}  // namespace qk::win32
