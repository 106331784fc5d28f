/*
 * Fetches the context's WGL extension list through an entry point that is looked up by name and
 * kept in the handle under the extension's id.
 */
#include "qk/zof/ext/WGL_EXT_extensions_string.hpp"

#include "qk/zof/GLWrap.hpp"
#include "qk/zof/platform/Win32.hpp"

namespace qk::zof {

void registerExtensionsString() {
    registerExtensionCheck(wglExtExtensionsStringId, checkExtensionsString);
}

bool checkExtensionsString(GL gl) {
    return checkExtension(gl, wglExtExtensionsStringId, loadExtensionsString);
}

std::vector<void*> loadExtensionsString(GL) {
    return {wglProcAddress("wglGetExtensionsStringEXT")};
}

const char* wglGetExtensionsStringEXT(GL gl) {
    using Fn = const char* (*)();
    // The cast must match the function's true signature, since the table holds bare pointers.
    const auto fn = reinterpret_cast<Fn>(gl.handle->extensions[wglExtExtensionsStringId][0]);
    return checkedCall(gl, "wglGetExtensionsString", fn);
}

}  // namespace qk::zof
