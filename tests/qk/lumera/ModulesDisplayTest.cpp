// The start-up of the toolkit's display tests: as the program does it, under the display.
#include "qk/lumera/Modules.hpp"
#include "support/TestModules.hpp"

void qkAddTestModules(qk::Startup& s) { qk::lumera::addLumeraModules(s); }
