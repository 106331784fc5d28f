/*
 * Registers the DevIL loader's start-up step and, through the two functions it stores in the
 * loader record, looks up every entry point by name or resets them all.
 */
#include "dynload/devil/ilfuncs.hpp"

#include "qk/core/Startup.hpp"

namespace dynload::devil {

void bindDevIL(SharedLib& lib) {
    try {
#define DYNLOAD_DEVIL_BIND(name) name = procAs<decltype(name)>(lib, #name);
        DYNLOAD_DEVIL_PROCS(DYNLOAD_DEVIL_BIND)
#undef DYNLOAD_DEVIL_BIND
    } catch (...) {
        // Names ahead of the failing one already hold addresses, so all are reset before the
        // exception goes on to the caller.
        clearDevIL();
        throw;
    }
}

void clearDevIL() noexcept {
#define DYNLOAD_DEVIL_CLEAR(name) name = nullptr;
    DYNLOAD_DEVIL_PROCS(DYNLOAD_DEVIL_CLEAR)
#undef DYNLOAD_DEVIL_CLEAR
}

void addDevILModule(qk::Startup& s) {
    addLoaderModule(s);
    s.add("dynload.devil.il", [] {
        DevIL.windowsNames = "devil.dll";
        // The bare "libIL.so" link exists only where the development package is installed.
        DevIL.linuxNames = "libIL.so.1,libIL.so";
        DevIL.bindFunction = bindDevIL;
        DevIL.clearFunction = clearDevIL;
    });
}

}  // namespace dynload::devil
