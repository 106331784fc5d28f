#include "qk/zof/Modules.hpp"

#include "qk/zof/platform/Win32.hpp"

namespace qk::zof {

void addZofModules(Startup& s) {
    addFrameworkModules(s);
    s.add("qk.zof.platform.Win32", initLibraryNames);
}

}  // namespace qk::zof
