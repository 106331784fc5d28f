/*
 * Tells the two standard streams apart by address, maps them to Win32 console handles, and hooks
 * that mapping into the framework's start-up and shut-down.
 */
#include "qk/platform/win32/Modules.hpp"

#include "qk/platform/win32/Kernel.hpp"
#include "qk/utils/log/ConsoleColor.hpp"

namespace qk::win32 {

// Any other stream returns before the lock is taken; FALSE from the console call comes back as
// false.
bool consoleTextAttribute(OutputStream& console, std::uint16_t attribute) {
    DWORD which = 0;
    if (&console == &stdOut()) {
        which = STD_OUTPUT_HANDLE;
    } else if (&console == &stdErr()) {
        which = STD_ERROR_HANDLE;
    } else {
        return false;
    }
    // The stream's lock keeps the colour and the text of one line together.
    std::lock_guard guard(console.mutex());
    return SetConsoleTextAttribute(GetStdHandle(which), attribute) != FALSE;
}

void addWin32Modules(Startup& s) {
    addFrameworkModules(s);
    s.add(
        "qk.platform.win32", [] { setConsoleTextAttributeFn(&consoleTextAttribute); },
        [] { setConsoleTextAttributeFn(nullptr); });
}

}  // namespace qk::win32
