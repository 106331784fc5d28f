/*
 * Puts the start-up steps of the platform layer and the OpenGL binding in order. addZofModules
 * adds the framework's modules itself, so it can be called alone; addPlatformModules calls it
 * last, after the modules of the other layers.
 */
#include "qk/zof/Modules.hpp"

#include "dynload/devil/ilfuncs.hpp"
#include "dynload/freetype/ftfuncs.hpp"
#include "dynload/util/loader.hpp"
#include "qk/image/CachedLoader.hpp"
#include "qk/input/Input.hpp"
#include "qk/platform/win32/Modules.hpp"
#include "qk/zof/backend/native/Win32.hpp"
#include "qk/zof/ext/WGL_ARB_pixel_format.hpp"
#include "qk/zof/ext/WGL_EXT_extensions_string.hpp"
#include "qk/zof/platform/Win32.hpp"

namespace qk::zof {

void addZofModules(Startup& s) {
    addFrameworkModules(s);
    s.add("qk.zof.platform.Win32", initLibraryNames);
    // An ExtensionScope raises for an id with no registered check, so code that opens scopes on
    // these extensions must run after these two steps.
    s.add("qk.zof.ext.WGL_EXT_extensions_string", registerExtensionsString);
    s.add("qk.zof.ext.WGL_ARB_pixel_format", registerArbPixelFormat);
    s.add("qk.zof.backend.native.Win32", primeWindowClass);
}

}  // namespace qk::zof

namespace qk {

void addPlatformModules(Startup& s) {
    addFrameworkModules(s);
    win32::addWin32Modules(s);
    dynload::addLoaderModule(s);
    dynload::freetype::addFreeTypeModule(s);
    dynload::devil::addDevILModule(s);
    addInputModules(s);
    addImageModules(s);
    zof::addZofModules(s);
}

}  // namespace qk
