#include <cstdlib>

#include "qk/lumera/Modules.hpp"
#include "support/TestModules.hpp"

// The toolkit's tests need no display: without one the start-up's priming window opens nothing.
void qkAddTestModules(qk::Startup& s) {
    unsetenv("DISPLAY");
    qk::lumera::addLumeraModules(s);
}
