/*
 * Keeps one last-error code per thread, turns such codes into English text, and writes console
 * text attributes as ANSI escapes to the C streams. Calls that fail here store a code with
 * SetLastError and return zero, null, FALSE or INVALID_HANDLE_VALUE; success leaves the stored
 * code as it was, so it tells something only after a failure. GetStdHandle and
 * SetConsoleTextAttribute share one numbering of the console handles, so a change in one needs the
 * same change in the other.
 */
#include "qk/platform/win32/Kernel.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qk/utils/log/ConsoleColor.hpp"

namespace qk::win32 {

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

// A fixed value standing for the program's module.
HMODULE const programModule = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x00400000));

// The texts carry no line ending; FormatMessageA adds it. An empty result means an unknown code,
// so an error code added to the header needs a case here, or FormatMessageA fails for it with
// ERROR_MR_MID_NOT_FOUND.
std::string systemText(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS:
            return "The operation completed successfully.";
        case ERROR_INVALID_HANDLE:
            return "The handle is invalid.";
        case ERROR_NOT_ENOUGH_MEMORY:
            return "Not enough memory resources are available to process this command.";
        case ERROR_NOT_SUPPORTED:
            return "The request is not supported.";
        case ERROR_INVALID_PARAMETER:
            return "The parameter is incorrect.";
        case ERROR_CALL_NOT_IMPLEMENTED:
            return "This function is not supported on this system.";
        case ERROR_INSUFFICIENT_BUFFER:
            return "The data area passed to a system call is too small.";
        case ERROR_MOD_NOT_FOUND:
            return "The specified module could not be found.";
        case ERROR_PROC_NOT_FOUND:
            return "The specified procedure could not be found.";
        case ERROR_MR_MID_NOT_FOUND:
            return "The system cannot find message text for the message number.";
        case ERROR_INVALID_WINDOW_HANDLE:
            return "Invalid window handle.";
        case ERROR_CANNOT_FIND_WND_CLASS:
            return "Cannot find window class.";
        case ERROR_CLASS_ALREADY_EXISTS:
            return "Class already exists.";
        case ERROR_CLASS_DOES_NOT_EXIST:
            return "Class does not exist.";
        case ERROR_CLASS_HAS_WINDOWS:
            return "Class still has open windows.";
        case ERROR_INVALID_INDEX:
            return "Invalid index.";
        case ERROR_DC_NOT_FOUND:
            return "Invalid device context (DC) handle.";
        case ERROR_INVALID_PIXEL_FORMAT:
            return "The pixel format is invalid.";
        case ERROR_INVALID_OPERATION:
            return "The operation identifier is not valid.";
        // DISPLAY is read when the text is asked for, not when opening failed, so the message
        // names the variable's present value.
        case ERROR_NO_DISPLAY: {
            const char* name = std::getenv("DISPLAY");
            if (name == nullptr || *name == '\0') {
                return "No X display is available (DISPLAY is not set): windows cannot be created.";
            }
            return std::string("The X display \"") + name +
                   "\" cannot be opened: windows cannot be created.";
        }
        case ERROR_NO_GLX:
            return "OpenGL is not available: the OpenGL library (libGL.so.1) cannot be loaded or "
                   "the X display has no GLX 1.3.";
        default:
            return {};
    }
}

}  // namespace

DWORD WINAPI GetLastError() { return lastError; }
void WINAPI SetLastError(DWORD code) { lastError = code; }

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size,
                            void*) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the platform takes the buffer argument as the address of
    // a pointer, so copying text there would be wrong. Flags not tested here are ignored, as are
    // the source, the language and the arguments.
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 ||
        (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0 ||
        (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) != 0 ||
        buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text = systemText(messageId);
    if (text.empty()) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    text += "\r\n";
    // The size counts the terminating zero, the result does not: "The handle is invalid." has 22
    // characters, 24 with the line ending, so it needs a size of 25 and returns 24. A short buffer
    // is left untouched rather than given a cut text.
    if (text.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName == nullptr) {
        return programModule;
    }
    // Every non-null name fails, even the program's own.
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// Console handles are the file descriptor plus one, so that none is null.
HANDLE WINAPI GetStdHandle(DWORD which) {
    int fd = -1;
    if (which == STD_INPUT_HANDLE) {
        fd = 0;
    } else if (which == STD_OUTPUT_HANDLE) {
        fd = 1;
    } else if (which == STD_ERROR_HANDLE) {
        fd = 2;
    }
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(fd + 1));
}

std::string ansiForConsoleAttribute(WORD attributes) {
    const int fg =
        qk::ansiColour(attributes & 0x7) + ((attributes & FOREGROUND_INTENSITY) ? 90 : 30);
    // The leading 0 resets earlier colours, so a background set by a former call goes away when
    // this sequence names none.
    std::string out = "\x1b[0;" + std::to_string(fg);
    const unsigned bg = (attributes >> 4) & 0x7;
    const bool bgBright = (attributes & BACKGROUND_INTENSITY) != 0;
    // A black background is left as the terminal's own, so light themes stay readable.
    if (bg != 0 || bgBright) {
        out += ";" + std::to_string(qk::ansiColour(bg) + (bgBright ? 100 : 40));
    }
    out += "m";
    return out;
}

BOOL WINAPI SetConsoleTextAttribute(HANDLE console, WORD attributes) {
    // Handle 2 is standard output and 3 standard error, so value - 1 is the descriptor for isatty.
    // Standard input (1) and foreign handles leave the stream null and fail before that
    // subtraction is made.
    const auto value = reinterpret_cast<ULONG_PTR>(console);
    FILE* stream = nullptr;
    if (value == 2) {
        stream = stdout;
    } else if (value == 3) {
        stream = stderr;
    }
    if (stream == nullptr || isatty(static_cast<int>(value - 1)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const std::string seq = ansiForConsoleAttribute(attributes);
    // The escape goes through the same FILE as the program's text, so it queues behind whatever is
    // still buffered; a direct write to the descriptor would overtake that text.
    std::fputs(seq.c_str(), stream);
    std::fflush(stream);
    return TRUE;
}

}  // namespace qk::win32
