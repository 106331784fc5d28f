#pragma once
// The back end as the fonts see it: textured, coloured quad corners and the blending mode.
// One renderer is current for the whole program; the back end registers itself.
#include <cstdint>

#include "qk/core/Exception.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk::lumera {

class IconCache;
class Texture;

enum class BlendingMode : std::int32_t {
    Normal = 0,
    SubpixelText = 1,  // two passes: coverage out of the destination, then the colour in
    NormalReset = 2,   // normal blending as the reset draw state sets it
};

class FontRenderer {
public:
    virtual ~FontRenderer() = default;
    virtual void setTexture(Texture* texture) = 0;
    virtual void setBlendMode(BlendingMode mode) = 0;
    virtual void texCoord(vec2 tc) = 0;
    virtual void color(vec4 c) = 0;
    virtual void vertex(vec2 p) = 0;
    virtual IconCache& iconCache() = 0;
    // The client size of the window being drawn, which clipped printing measures against;
    // (0, 0) for a renderer that does not know it.
    virtual vec2i windowSize() const { return vec2i(0, 0); }
};

QK_DECLARE_EXCEPTION(FontRendererException, qk::Exception,
                     "qk.lumera.FontRenderer.FontRendererException");

// The renderer that text draws through; null until a back end registers.
FontRenderer* currentFontRenderer() noexcept;
// Registers the current renderer (null unregisters).
void setCurrentFontRenderer(FontRenderer* r) noexcept;
// The current renderer; raises FontRendererException when none is registered.
FontRenderer& requireFontRenderer();

}  // namespace qk::lumera
