/*
 * Drawing state and quads are captured in memory, so a test can inspect what the icon cache and
 * text drawing asked for without a GPU. The renderer owns both the texture manager and the icon
 * cache and joins them in its constructor. State calls overwrite the current values, and each
 * vertex takes a copy of them as they stand, so state must be set before the vertex it applies to.
 * A scope guard installs a renderer as the current one and puts the earlier one back.
 */
#pragma once
// Stand-ins for the graphics back end: a texture manager that keeps what it was asked, and a
// font renderer that records the quads it is given.
#include <cstdint>
#include <memory>
#include <vector>

#include "qk/lumera/FontRenderer.hpp"
#include "qk/lumera/IconCache.hpp"
#include "qk/lumera/Texture.hpp"

namespace qk::lumera::test {

struct FakeTexture final : Texture {
    vec2i size;
    std::vector<std::uint8_t> pixels;  // RGBA, row after row
};

struct Upload {
    Texture* texture;
    vec2i origin, size;
    std::vector<std::uint8_t> bytes;
};

class FakeTextureMngr final : public TextureMngr {
public:
    Texture* createTexture(vec2i size, vec4 fill) override {
        auto t = std::make_unique<FakeTexture>();
        t->size = size;
        const auto toByte = [](float c) {
            // Clamps, then rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
            return static_cast<std::uint8_t>(c <= 0 ? 0 : c >= 1 ? 255 : c * 255.0f + 0.5f);
        };
        for (int i = 0; i < size.x * size.y; ++i)
            for (float c : {fill.x, fill.y, fill.z, fill.w}) t->pixels.push_back(toByte(c));
        fills.push_back(fill);
        textures.push_back(std::move(t));
        return textures.back().get();
    }
    void updateTexture(Texture* texture, vec2i origin, vec2i size,
                       const std::uint8_t* rgba) override {
        // Copies the bytes, so the caller's buffer may go afterwards. The texture's own pixels
        // keep their initial fill; tests look here for updates.
        uploads.push_back(
            {texture, origin, size, std::vector<std::uint8_t>(rgba, rgba + size.x * size.y * 4)});
    }

    // Held by pointer, so addresses handed out stay valid as the vector grows.
    std::vector<std::unique_ptr<FakeTexture>> textures;
    std::vector<vec4> fills;
    std::vector<Upload> uploads;
};

struct EmittedVertex {
    vec2 position, texCoord;
    vec4 color;
    Texture* texture;
    BlendingMode blend;
};

class FakeFontRenderer final : public FontRenderer {
public:
    FakeFontRenderer() { cache.textureMngr = &textures; }

    void setTexture(Texture* t) override { texture = t; }
    void setBlendMode(BlendingMode m) override {
        blend = m;
        blendChanges.push_back(m);
    }
    void texCoord(vec2 tc) override { tcoord = tc; }
    void color(vec4 c) override { colour = c; }
    void vertex(vec2 p) override { vertices.push_back({p, tcoord, colour, texture, blend}); }
    IconCache& iconCache() override { return cache; }

    // Declared before the cache that points to it, so it is destroyed after it.
    FakeTextureMngr textures;
    IconCache cache;
    Texture* texture = nullptr;
    BlendingMode blend = BlendingMode::Normal;
    vec2 tcoord{0, 0};
    vec4 colour{1, 1, 1, 1};
    std::vector<EmittedVertex> vertices;
    std::vector<BlendingMode> blendChanges;
};

// Makes a renderer current for one scope.
class CurrentFontRenderer {
public:
    explicit CurrentFontRenderer(FontRenderer* r) : previous_(currentFontRenderer()) {
        setCurrentFontRenderer(r);
    }
    ~CurrentFontRenderer() { setCurrentFontRenderer(previous_); }
    CurrentFontRenderer(const CurrentFontRenderer&) = delete;
    CurrentFontRenderer& operator=(const CurrentFontRenderer&) = delete;

private:
    FontRenderer* previous_;
};

}  // namespace qk::lumera::test
