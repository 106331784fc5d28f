#pragma once
// Start-up of the GUI toolkit: what it needs of the framework and the platform layer.
#include "qk/core/Startup.hpp"

namespace qk::lumera {

void addLumeraModules(qk::Startup& s);

}  // namespace qk::lumera
