#include "qk/lumera/Modules.hpp"

#include "dynload/freetype/ft.hpp"

namespace qk::lumera {

void addLumeraModules(qk::Startup& s) {
    qk::addFrameworkModules(s);
    // Fonts load FreeType on first use; its loader record must be filled by then.
    dynload::freetype::addFreeTypeModule(s);
}

}  // namespace qk::lumera
