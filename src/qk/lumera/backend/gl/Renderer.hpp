#pragma once
// The OpenGL back end of the GUI: the GuiRenderer every widget draws through, the
// FontRenderer text draws through and the TextureMngr of the icon cache, all in one.
//
// Drawing during the tree walk only appends vertices to batches, one primitive kind, texture,
// blending mode, line width and clip each; consecutive calls with the same state share a
// batch. `flush` then draws the batches in order with vertex arrays, applying viewport,
// scissor and projection only when a batch's clip differs from the last one applied. A Direct
// batch carries user drawing code, run at its place in the order.
//
//   Renderer r;                      // registers itself as the current font renderer
//   r.gl = window.getGL();           // the top-level window, before the tree is drawn
//   r.viewportSize = vec2i(640, 480);
//   ... widgets draw through r ...
//   r.flush();
//
// The renderer owns its GL textures (the icon cache's pages) and its batch records, which
// keep their storage from frame to frame. Styles and their images belong to the widgets; the
// renderer fills in an image's texture fields the first time it draws it.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "qk/image/Loader.hpp"
#include "qk/lumera/FontRenderer.hpp"
#include "qk/lumera/GuiRenderer.hpp"
#include "qk/lumera/IconCache.hpp"
#include "qk/lumera/Texture.hpp"
#include "qk/zof/Common.hpp"

namespace qk::lumera {

struct Border;
class ImageStyle;

enum class BatchKind : std::int32_t {
    Triangles = 0,
    Quads = 1,
    Lines = 2,
    Points = 3,
    Direct = 4,  // user drawing code, no primitive
};

class GlTexture final : public Texture {
public:
    explicit GlTexture(std::uint32_t aid) : id(aid) {}
    std::uint32_t id;  // the OpenGL texture name
};

struct Batch {
    BatchKind kind = BatchKind::Triangles;
    // One entry per vertex in each.
    std::vector<vec2> vertices;
    std::vector<vec4> colors;
    std::vector<vec2> texCoords;
    Texture* texture = nullptr;
    BlendingMode blendMode = BlendingMode::Normal;
    // Line width or point size; NaN for Direct batches, so that nothing is merged into them.
    float width = std::numeric_limits<float>::quiet_NaN();
    Rect clip;                       // in force when the batch was started
    GuiRenderer::DirectFn callback;  // Direct batches only
};

class Renderer : public GuiRenderer, public FontRenderer, public TextureMngr {
public:
    // Makes the icon cache and the image loader, and registers as the current font renderer.
    Renderer();
    // Unregisters; makes no OpenGL call (the context may be gone already).
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The folder style images are read through (not owned). Null, the default: the GUI
    // context's virtual folder.
    void useVfs(qk::Folder* folder);

    // GuiRenderer
    void color(vec4 c) override { currentColor = c; }
    // A Rectangle is drawn as `rect` from (0, 0) to size; other shapes draw nothing.
    void shape(const Shape& s, vec2 size) override;
    void point(vec2 p, float size) override;
    // Ends move to pixel centres.
    void line(vec2 a, vec2 b, float width) override;
    // The current style's fill (solid or gradient, stretched or nine-cell image) and border;
    // without a style, two triangles in the current colour and texture.
    void rect(const Rect& r) override;
    bool handleWidget(Widget&) override { return false; }
    void direct(DirectFn fn) override;
    void style(const Style* s) override;
    // Draws and empties the batches. Raises LumeraException when there is something to draw
    // and no OpenGL handle; an OpenGL error ends the flush and keeps the batches.
    void flush() override;
    void resetDrawState() override;
    void setTexture(Texture* t) override { currentTexture = t; }
    void disableTexturing() override { currentTexture = nullptr; }
    void texCoord(vec2 tc) override { currentTexCoord = tc; }
    // One quad corner, no offset added; four in a row make a quad.
    void vertex(vec2 p) override;
    IconCache& iconCache() override { return iconCache_; }

    // FontRenderer
    void setBlendMode(BlendingMode mode) override { currentBlendMode = mode; }
    vec2i windowSize() const override { return viewportSize; }

    // TextureMngr. Both raise LumeraException without an OpenGL handle: textures are made
    // and filled during the tree walk (style images, a glyph's first print).
    Texture* createTexture(vec2i size, vec4 fill) override;
    void updateTexture(Texture* texture, vec2i origin, vec2i size,
                       const std::uint8_t* rgba) override;

    // Loads the current style's image into the icon cache, once per image. An image that
    // cannot be loaded gets one "Could not load" line and is not tried again; one larger than
    // a cache page raises LumeraException naming it.
    virtual void prepareStyleImage();
    // Applies the batch's clip and, when it is visible, runs its callback. Callbacks draw
    // with OpenGL directly; they record nothing into this renderer.
    virtual void withClip(Batch& b);
    // Stores b as the next live record; a reused record keeps its lists' storage.
    virtual Batch& newBatch(Batch b);
    // The last batch when it has kind and the current state, else a new one.
    virtual Batch& getBatch(BatchKind kind);
    // Viewport, scissor and (with loadProjection) a window-pixel projection for clip, unless
    // it is the one applied last. False when nothing of it lies in the window.
    virtual bool applyClip(const Rect& clip, bool loadProjection);

    qk::zof::GL gl;  // the window being drawn; no handle outside a render pass
    vec2i viewportSize{0, 0};
    std::vector<Batch> batches;
    int batchCount = 0;  // live records at the front of `batches`
    std::unique_ptr<qk::Loader> imageLoader;
    vec4 currentColor{1, 1, 1, 1};
    vec2 currentTexCoord{0, 0};
    Texture* currentTexture = nullptr;
    BlendingMode currentBlendMode = BlendingMode::Normal;
    float lineWidth = 1.0f;
    const Style* currentStyle = nullptr;
    Rect appliedClip;
    bool appliedClipVisible = true;

private:
    void drawFill(const Rect& r, const std::array<vec2, 4>& corners, const Style& s);
    void drawNineCells(const Rect& r, const std::array<vec2, 4>& corners,
                       const std::array<vec4, 4>& colors, const std::array<vec2, 4>& tcs,
                       const ImageStyle& image);
    void drawBorder(const Rect& r, const Border& border);
    void emit(Batch& b, vec2 p, vec4 c, vec2 tc);
    void emit(Batch& b, vec2 p) { emit(b, p, currentColor, currentTexCoord); }
    void requireGL(const char* what) const;
    void drawBatch(const Batch& b);

    IconCache iconCache_;
    qk::Folder* folder_ = nullptr;
    std::vector<std::unique_ptr<GlTexture>> textures_;
};

}  // namespace qk::lumera
