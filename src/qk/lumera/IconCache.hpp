#pragma once
// The GUI's texture atlas: glyphs and style images each take a block of a shared page
// texture and upload their pixels into it. Nothing is freed.
#include <cstdint>
#include <vector>

#include "qk/core/Exception.hpp"
#include "qk/lumera/BoxPacker.hpp"
#include "qk/lumera/Texture.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk::lumera {

QK_DECLARE_EXCEPTION(IconCacheException, qk::Exception, "qk.lumera.IconCache.IconCacheException");

class IconCache {
public:
    IconCache() : packer(pageSize) {}
    // Fonts forget the glyphs placed here.
    virtual ~IconCache();

    // Places a block of size pixels and returns its page texture; origin and end are the
    // block's pixel corners, tcMin and tcMax its texture box. The page's texture is made on
    // the first block placed on it. Raises BoxPackerException for a block larger than a page
    // and IconCacheException when no texture manager is set.
    virtual Texture* get(vec2i size, vec2i& origin, vec2i& end, vec2& tcMin, vec2& tcMax);
    // Uploads packed RGBA bytes into a block; a block with a zero side is skipped.
    virtual void updateTexture(Texture* texture, vec2i origin, vec2i size,
                               const std::uint8_t* rgba);

    TextureMngr* textureMngr = nullptr;  // set by the back end that owns the cache
    vec2i pageSize{512, 512};
    BoxPacker packer;
    std::vector<Texture*> pageTextures;
};

}  // namespace qk::lumera
