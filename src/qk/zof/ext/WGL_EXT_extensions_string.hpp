#pragma once
// WGL_EXT_extensions_string: the list of the context's WGL extensions.
#include <cstdint>
#include <vector>

#include "qk/zof/Common.hpp"

namespace qk::zof {

inline constexpr std::uint16_t wglExtExtensionsStringId = 345;

// Start-up: stores checkExtensionsString in extensionChecks at the extension's id.
void registerExtensionsString();

// Whether the context of gl has wglGetExtensionsStringEXT, loading it on first use.
bool checkExtensionsString(GL gl);

// The entry for a context: {wglGetProcAddress("wglGetExtensionsStringEXT")}, for the
// context current on this thread.
std::vector<void*> loadExtensionsString(GL gl);

// The context's extension list, through the checked call "wglGetExtensionsString". Only
// inside a scope that found the extension supported.
const char* wglGetExtensionsStringEXT(GL gl);

}  // namespace qk::zof
