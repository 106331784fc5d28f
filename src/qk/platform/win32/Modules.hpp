#pragma once
// Start-up of the Win32 layer: once it is linked, the coloured console of the logs sets its
// colours through the layer's SetConsoleTextAttribute instead of the framework's stand-in.
#include <cstdint>

#include "qk/core/Output.hpp"
#include "qk/core/Startup.hpp"

namespace qk::win32 {

// The framework's console colour call over SetConsoleTextAttribute: standard output and
// standard error are the two console handles; any other stream is no console (false).
bool consoleTextAttribute(OutputStream& console, std::uint16_t attribute);

// Adds the framework's modules, then "qk.platform.win32", which installs consoleTextAttribute
// (and puts the stand-in back at shut-down).
void addWin32Modules(Startup& s);

}  // namespace qk::win32
