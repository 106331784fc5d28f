#include "support/TestModules.hpp"
#include "qk/lumera/Modules.hpp"

void qkAddTestModules(qk::Startup& s) { qk::lumera::addLumeraModules(s); }
