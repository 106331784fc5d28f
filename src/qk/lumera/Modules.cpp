#include "qk/lumera/Modules.hpp"

#include "qk/lumera/Layout.hpp"
#include "qk/zof/Modules.hpp"

namespace qk::lumera {

void addLumeraModules(qk::Startup& s) {
    // The platform's start-up includes FreeType's loader record, which fonts need on first use.
    qk::addPlatformModules(s);
    s.add("qk.lumera.Layout", &registerLayoutTypes);
}

}  // namespace qk::lumera
