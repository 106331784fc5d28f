/*
 * Holds the one unowned pointer that text drawing goes through, null at start, with a throwing
 * accessor for callers needing it.
 */
#include "qk/lumera/FontRenderer.hpp"

namespace qk::lumera {

namespace {
FontRenderer* current = nullptr;
}

FontRenderer* currentFontRenderer() noexcept { return current; }

void setCurrentFontRenderer(FontRenderer* r) noexcept { current = r; }

FontRenderer& requireFontRenderer() {
    if (!current) throw FontRendererException("No font renderer is registered to draw text");
    return *current;
}

}  // namespace qk::lumera
