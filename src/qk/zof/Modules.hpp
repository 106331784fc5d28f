#pragma once
// Start-up of the OpenGL binding and window: library names and search paths, the WGL
// extensions' checks, and the window class with its priming window.
#include "qk/core/Startup.hpp"

namespace qk::zof {

void addZofModules(Startup& s);

}  // namespace qk::zof
