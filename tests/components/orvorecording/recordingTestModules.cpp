#include <cstdlib>

#include "qk/lumera/Modules.hpp"
#include "support/TestModules.hpp"

// The toolkit's start-up, without a display.
void qkAddTestModules(qk::Startup& s) {
    unsetenv("DISPLAY");
    qk::lumera::addLumeraModules(s);
}
