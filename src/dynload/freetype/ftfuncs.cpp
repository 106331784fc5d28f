/*
 * Fills the FreeType loader record at start-up and supplies the two functions it points to, which
 * look up every entry point by name or reset them all.
 */
#include "dynload/freetype/ftfuncs.hpp"

#include "qk/core/Startup.hpp"

namespace dynload::freetype {

void bindFreeType(SharedLib& lib) {
    try {
// For FT_Done_Face this gives FT_Done_Face = procAs<decltype(FT_Done_Face)>(lib, "FT_Done_Face"),
// so the pointer's type and spelling decide the whole lookup.
#define DYNLOAD_FREETYPE_BIND(name) name = procAs<decltype(name)>(lib, #name);
        DYNLOAD_FREETYPE_PROCS(DYNLOAD_FREETYPE_BIND)
#undef DYNLOAD_FREETYPE_BIND
    } catch (...) {
        clearFreeType();
        throw;
    }
}

void clearFreeType() noexcept {
#define DYNLOAD_FREETYPE_CLEAR(name) name = nullptr;
    DYNLOAD_FREETYPE_PROCS(DYNLOAD_FREETYPE_CLEAR)
#undef DYNLOAD_FREETYPE_CLEAR
}

void addFreeTypeModule(qk::Startup& s) {
    addLoaderModule(s);
    s.add("dynload.freetype.ft", [] {
        FreeType.windowsNames = "freetype.dll";
        FreeType.linuxNames = "libfreetype.so.6,libfreetype.so";
        FreeType.macNames = "libfreetype.dylib,libfreetype.6.dylib,libfreetype.6.3.16.dylib";
        FreeType.bindFunction = bindFreeType;
        FreeType.clearFunction = clearFreeType;
    });
}

}  // namespace dynload::freetype
