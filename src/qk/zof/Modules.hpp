#pragma once
// Start-up of the OpenGL binding and window: library names and search paths, the WGL
// extensions' checks, and the window class with its priming window.
#include "qk/core/Startup.hpp"

namespace qk::zof {

void addZofModules(Startup& s);

}  // namespace qk::zof

namespace qk {

// The whole platform layer in dependency order, after the framework's modules: the Win32
// layer (the console colour call), the library loader, the FreeType and DevIL records, the
// input record types, image loading, then the OpenGL binding and window. `main` and the
// platform's test mains call this one.
void addPlatformModules(Startup& s);

}  // namespace qk
