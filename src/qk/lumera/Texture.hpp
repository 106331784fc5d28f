#pragma once
// The texture handle and the factory through which the icon cache reaches the graphics back
// end. Textures belong to the back end that made them; everyone else holds plain pointers.
#include <cstdint>

#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk::lumera {

// Opaque: only the back end that made a texture knows what is behind it.
class Texture {
public:
    virtual ~Texture() = default;
};

class TextureMngr {
public:
    virtual ~TextureMngr() = default;
    // A new RGBA texture of size pixels, each set to fill. The manager keeps ownership.
    virtual Texture* createTexture(vec2i size, vec4 fill) = 0;
    // Overwrites the size block whose corner is origin with packed RGBA bytes, row by row.
    virtual void updateTexture(Texture* texture, vec2i origin, vec2i size,
                               const std::uint8_t* rgba) = 0;
};

}  // namespace qk::lumera
