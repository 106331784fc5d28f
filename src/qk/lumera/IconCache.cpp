#include "qk/lumera/IconCache.hpp"

#include <limits>

#include "qk/lumera/Font.hpp"

namespace qk::lumera {

IconCache::~IconCache() { forgetGlyphsInAny(*this); }

Texture* IconCache::get(vec2i size, vec2i& origin, vec2i& end, vec2& tcMin, vec2& tcMax) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    origin = end = vec2i(0, 0);
    tcMin = tcMax = vec2(nan, nan);
    if (!textureMngr) throw IconCacheException("The icon cache has no texture manager");

    const PackerBlock block = packer.getBlock(size);
    const auto page = static_cast<std::size_t>(block.pageIndex);
    // Pages open one at a time, but a page whose texture could not be made (the manager
    // raised) has none: make every missing one up to the block's page.
    while (page >= pageTextures.size())
        pageTextures.push_back(textureMngr->createTexture(pageSize, vec4(0, 0, 0, 0)));

    origin = block.position;
    end = block.position + block.size;
    const auto fx = static_cast<float>(pageSize.x), fy = static_cast<float>(pageSize.y);
    tcMin = vec2(static_cast<float>(origin.x) / fx, static_cast<float>(origin.y) / fy);
    tcMax = vec2(static_cast<float>(end.x) / fx, static_cast<float>(end.y) / fy);
    return pageTextures[page];
}

void IconCache::updateTexture(Texture* texture, vec2i origin, vec2i size,
                              const std::uint8_t* rgba) {
    if (size.x == 0 || size.y == 0) return;
    if (!textureMngr) throw IconCacheException("The icon cache has no texture manager");
    textureMngr->updateTexture(texture, origin, size, rgba);
}

}  // namespace qk::lumera
