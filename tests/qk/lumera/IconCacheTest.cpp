/*
 * Checks how an IconCache hands out blocks of texture space. A request is placed on a page, the
 * texture manager supplies a texture for that page, and the caller gets the texture with the
 * block's corners in pixels and in texture coordinates. Uploads pass through the cache to the same
 * manager, which must be set before the first request. Refused blocks, a manager that fails once
 * and a missing manager are covered too.
 */
#include "qk/lumera/IconCache.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera {
namespace {

// textures is declared before cache, so the manager is destroyed after the cache that points to
// it. get() writes the shared origin, end, tcMin and tcMax, so a check on them speaks of the
// latest call.
class IconCacheTest : public ::testing::Test {
protected:
    IconCacheTest() { cache.textureMngr = &textures; }

    Texture* get(vec2i size) { return cache.get(size, origin, end, tcMin, tcMax); }

    test::RecordingRenderer textures;
    IconCache cache;
    vec2i origin, end;
    vec2 tcMin, tcMax;
};

TEST_F(IconCacheTest, FirstBlockOpensAPageWithATransparentTexture) {
    ::testing::internal::CaptureStderr();
    Texture* t = get(vec2i(10, 12));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "BoxPacker: Creating a new cache page: 0\n");
    ASSERT_EQ(textures.textures.size(), 1u);
    EXPECT_EQ(t, textures.textures[0].get());
    EXPECT_EQ(textures.textures[0]->size, vec2i(512, 512));
    EXPECT_EQ(textures.textures[0]->fill, vec4(0, 0, 0, 0));
    EXPECT_EQ(origin, vec2i(0, 499));
    EXPECT_EQ(end, vec2i(10, 511));
    // Texture coordinates are the pixel corners divided by the page side of 512.
    EXPECT_EQ(tcMin, vec2(0, 499.0f / 512));
    EXPECT_EQ(tcMax, vec2(10.0f / 512, 511.0f / 512));

    // The second block goes right of the first in the same row: the first was 10 wide, so this one
    // starts at x = 10.
    EXPECT_EQ(get(vec2i(8, 12)), t);
    EXPECT_EQ(origin, vec2i(10, 499));
    EXPECT_EQ(textures.textures.size(), 1u);
}

TEST_F(IconCacheTest, SecondPageTextureOnlyWhenABlockLandsThere) {
    for (int i = 0; i < 4; ++i) get(vec2i(500, 100));
    EXPECT_EQ(textures.textures.size(), 1u);
    // Five heights of 100 add up to 500, less than 512, yet the fifth block opens a new page, so
    // raw height does not tell what fits. The 10 by 10 block afterwards still finds room on page
    // 0.
    Texture* t = get(vec2i(500, 100));
    ASSERT_EQ(textures.textures.size(), 2u);
    EXPECT_EQ(t, textures.textures[1].get());
    EXPECT_EQ(get(vec2i(10, 10)), textures.textures[0].get());
    EXPECT_EQ(cache.pageTextures.size(), 2u);
}

TEST_F(IconCacheTest, RefusedBlockLeavesTheOutputsUnset) {
    // 600 is wider than the 512 page, so the packer throws before a texture is made. A vec2i
    // starts at zero and a vec2 at NaN; the checks below look for those starting values.
    EXPECT_THROW(get(vec2i(600, 4)), BoxPackerException);
    EXPECT_EQ(origin, vec2i(0, 0));
    EXPECT_EQ(end, vec2i(0, 0));
    EXPECT_TRUE(std::isnan(tcMin.x) && std::isnan(tcMax.y));
    EXPECT_TRUE(textures.textures.empty());
}

TEST_F(IconCacheTest, UpdatesForwardUnlessASideIsZero) {
    Texture* t = get(vec2i(2, 1));
    const std::uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    cache.updateTexture(t, origin, vec2i(0, 5), px);
    cache.updateTexture(t, origin, vec2i(5, 0), px);
    EXPECT_TRUE(textures.uploads.empty());
    cache.updateTexture(t, origin, vec2i(2, 1), px);
    ASSERT_EQ(textures.uploads.size(), 1u);
    EXPECT_EQ(textures.uploads[0].texture, t);
    EXPECT_EQ(textures.uploads[0].origin, origin);
    EXPECT_EQ(textures.uploads[0].bytes, std::vector<std::uint8_t>(px, px + 8));
}

// Refuses to make the textures it is told to, as OpenGL may.
class FailingTextureMngr final : public TextureMngr {
public:
    Texture* createTexture(vec2i size, vec4 fill) override {
        if (failNext) {
            // Cleared before the throw, so that one request fails and the next one succeeds.
            failNext = false;
            throw IconCacheException("no texture");
        }
        return inner.createTexture(size, fill);
    }
    void updateTexture(Texture*, vec2i, vec2i, const std::uint8_t*) override {}

    test::RecordingRenderer inner;
    bool failNext = false;
};

TEST(IconCache, APageWhoseTextureFailedGetsOneLater) {
    ::testing::internal::CaptureStderr();
    FailingTextureMngr textures;
    IconCache cache;
    cache.textureMngr = &textures;
    vec2i o, e;
    vec2 a, b;
    // Each block fills a page on its own.
    const vec2i page(500, 465);
    Texture* first = cache.get(page, o, e, a, b);
    textures.failNext = true;
    EXPECT_THROW(cache.get(page, o, e, a, b), IconCacheException);
    // The third block lands two pages past the last texture made.
    Texture* third = cache.get(page, o, e, a, b);
    ::testing::internal::GetCapturedStderr();
    // The failed call left its block on page 1 without a texture. pageTextures is indexed by page,
    // so when the third block lands on page 2 the cache has to make the textures of pages 1 and 2;
    // with the first, that makes three in the inner manager.
    ASSERT_EQ(cache.pageTextures.size(), 3u);
    EXPECT_EQ(cache.pageTextures[0], first);
    EXPECT_EQ(cache.pageTextures[2], third);
    EXPECT_NE(cache.pageTextures[1], nullptr);
    EXPECT_EQ(textures.inner.textures.size(), 3u);
}

TEST(IconCache, WithoutATextureManagerIsAnError) {
    IconCache cache;
    vec2i o, e;
    vec2 a, b;
    // The exception type tells the causes apart: this is the cache's own error for the missing
    // manager, not a BoxPackerException about the size.
    EXPECT_THROW(cache.get(vec2i(4, 4), o, e, a, b), IconCacheException);
}

}  // namespace
}  // namespace qk::lumera
