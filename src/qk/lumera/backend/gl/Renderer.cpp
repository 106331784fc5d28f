/*
 * Records the GUI's drawing as batches of vertices and replays them through OpenGL in flush. Calls
 * such as rect, line and point add to the last batch while kind, texture, blend mode, width and
 * clip stay the same, and otherwise open a new one. Setting a style also loads its image into the
 * icon cache, which uses this renderer as its texture manager. flush goes through the batches in
 * the order they were recorded, applying each one's clip before drawing it. Recording plain
 * geometry needs no OpenGL context, but creating or updating a texture and flushing recorded
 * batches do.
 */
#include "qk/lumera/backend/gl/Renderer.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "qk/core/Format.hpp"
#include "qk/core/Output.hpp"
#include "qk/image/CachedLoader.hpp"
#include "qk/image/DevilLoader.hpp"
#include "qk/lumera/Context.hpp"
#include "qk/lumera/backend/gl/Style.hpp"
#include "qk/utils/Memory.hpp"
#include "qk/zof/GLWrap.hpp"

namespace qk::lumera {

namespace {

// flush handles Direct batches before drawBatch asks for a primitive, so their value here is only
// a fallback.
GLenum primitiveOf(BatchKind kind) {
    switch (kind) {
        case BatchKind::Quads:
            return GL_QUADS;
        case BatchKind::Lines:
            return GL_LINES;
        case BatchKind::Points:
            return GL_POINTS;
        case BatchKind::Triangles:
        case BatchKind::Direct:
            break;
    }
    return GL_TRIANGLES;
}

// A colour component as a byte: clamped, then rounded to nearest with halves to even. No
// number counts as 0.
std::uint8_t toByte(float c) {
    if (!(c >= 0)) return 0;
    if (c > 1) return 255;
    // 0.5 gives 127.5, which rounds to the even 128 in the default rounding mode.
    return static_cast<std::uint8_t>(std::nearbyint(c * 255.0f));
}

template <class V>
V lerp(const V& a, const V& b, float t) {
    // Exact at both ends, so that the outer cells meet the corners bit for bit.
    return a * (1.0f - t) + b * t;
}

// A point of the quad c0 (top left), c1 (bottom left), c2 (bottom right), c3 (top right) at
// horizontal fraction fx and vertical fraction fy.
template <class V>
V bilinear(const std::array<V, 4>& c, float fx, float fy) {
    // First down the left and the right edge by fy, then across by fx: fx = 1, fy = 0 gives c3,
    // the top right.
    return lerp(lerp(c[0], c[1], fy), lerp(c[3], c[2], fy), fx);
}

// The style's image when it has been placed in the icon cache.
const ImageStyle* placedImage(const Style& s) {
    // Null also for an image that failed to load, which makes drawFill paint the background alone.
    if (!s.image.isSet() || !s.image.get()) return nullptr;
    const ImageStyle& image = *s.image.get();
    return image.texture ? &image : nullptr;
}

// The first plane of a loaded image when it holds the RGBA pixels asked for.
const qk::ImagePlane* rgbaPlane(const qk::Image* image) {
    if (!image || image->imageFormat != qk::ImageFormat::RGBA || image->planes.empty())
        return nullptr;
    const qk::ImagePlane* plane = image->planes.front().get();
    if (!plane || plane->width <= 0 || plane->height <= 0) return nullptr;
    // Widened before multiplying, so that large dimensions do not overflow int. A 2 x 3 plane
    // needs 24 bytes; the upload reads that many without knowing the buffer's length, hence the
    // check below.
    const std::size_t bytes =
        static_cast<std::size_t>(plane->width) * static_cast<std::size_t>(plane->height) * 4;
    return plane->data.size() >= bytes ? plane : nullptr;
}

std::uint32_t textureId(const Texture* t) {
    // A null texture fails the cast too and raises the same exception.
    const auto* gt = dynamic_cast<const GlTexture*>(t);
    if (!gt) throwLumeraException("A texture the OpenGL renderer did not make cannot be drawn");
    return gt->id;
}

// The fill of a new texture, on the counting C heap; freed however the upload ends.
struct FillBuffer {
    explicit FillBuffer(std::size_t bytes) { qk::Memory::alloc(bytes_, bytes, false); }
    ~FillBuffer() { qk::Memory::free(bytes_); }
    // A copy would free the same memory twice.
    FillBuffer(const FillBuffer&) = delete;
    FillBuffer& operator=(const FillBuffer&) = delete;
    std::span<std::uint8_t> bytes_;
};

}  // namespace

Renderer::Renderer()
    : imageLoader(std::make_unique<qk::CachedLoader>(std::make_unique<qk::DevilLoader>())) {
    // The cache holds a pointer to this renderer, so the renderer must stay at its address.
    iconCache_.textureMngr = this;
    setCurrentFontRenderer(this);
}

Renderer::~Renderer() {
    // Another renderer may have become the current one meanwhile; its registration is left alone.
    if (currentFontRenderer() == this) setCurrentFontRenderer(nullptr);
}

void Renderer::useVfs(qk::Folder* folder) { folder_ = folder; }

// ---- recording

void Renderer::emit(Batch& b, vec2 p, vec4 c, vec2 tc) {
    // The three lists grow together: drawBatch takes its count from vertices and reads the other
    // two up to the same index.
    b.vertices.push_back(p);
    b.colors.push_back(c);
    b.texCoords.push_back(tc);
}

Batch& Renderer::newBatch(Batch b) {
    // batchCount is the number of batches in use; records beyond it are left from earlier frames
    // and are reused here.
    const auto at = static_cast<std::size_t>(batchCount);
    if (at < batches.size()) {
        Batch& record = batches[at];
        // The record's lists keep their storage: a warm frame allocates nothing.
        std::vector<vec2> vertices = std::move(record.vertices);
        std::vector<vec4> colors = std::move(record.colors);
        std::vector<vec2> texCoords = std::move(record.texCoords);
        record = std::move(b);
        record.vertices = std::move(vertices);
        record.colors = std::move(colors);
        record.texCoords = std::move(texCoords);
        // clear keeps the capacity. Vertices that came in with b are lost on this path, so a batch
        // is to be filled only after newBatch has returned it.
        record.vertices.clear();
        record.colors.clear();
        record.texCoords.clear();
    } else {
        batches.push_back(std::move(b));
    }
    ++batchCount;
    return batches[at];
}

// Only the last batch is a candidate for merging: adding to an earlier one would change what is
// painted over what. Direct batches never merge, as each carries one callback.
Batch& Renderer::getBatch(BatchKind kind) {
    if (batchCount > 0 && kind != BatchKind::Direct) {
        Batch& last = batches[static_cast<std::size_t>(batchCount - 1)];
        // The width compares as a float: a NaN width never matches.
        if (last.kind == kind && last.texture == currentTexture &&
            last.blendMode == currentBlendMode && last.width == lineWidth && last.clip == clip)
            return last;
    }
    Batch b;
    b.kind = kind;
    b.clip = clip;
    if (kind != BatchKind::Direct) {
        b.texture = currentTexture;
        b.blendMode = currentBlendMode;
        b.width = lineWidth;
    }
    return newBatch(std::move(b));
}

void Renderer::point(vec2 p, float size) {
    // The point size travels in lineWidth and must be set before getBatch, which compares it and
    // stores it in the batch; drawBatch hands it to PointSize.
    lineWidth = size;
    emit(getBatch(BatchKind::Points), p + offset_);
}

void Renderer::line(vec2 a, vec2 b, float width) {
    lineWidth = width;
    // Half a pixel moves the end points from pixel corners to pixel centres: with no offset, (10,
    // 20) becomes (10.5, 20.5).
    const vec2 centre(0.5f, 0.5f);
    Batch& batch = getBatch(BatchKind::Lines);
    emit(batch, a + offset_ + centre);
    emit(batch, b + offset_ + centre);
}

// p is taken as it is; offset_ is not added, unlike in point and line.
void Renderer::vertex(vec2 p) { emit(getBatch(BatchKind::Quads), p); }

// fn runs during flush, at its place among the batches, so whatever it refers to must still exist
// then.
void Renderer::direct(DirectFn fn) { getBatch(BatchKind::Direct).callback = std::move(fn); }

void Renderer::shape(const Shape& s, vec2 size) {
    // Any other kind of shape draws nothing.
    if (dynamic_cast<const Rectangle*>(&s)) rect(Rect(0, 0, size.x, size.y));
}

void Renderer::style(const Style* s) {
    // Only the pointer is kept, and later rect and resetDrawState calls read through it: the style
    // must live until another one is set.
    currentStyle = s;
    if (s) prepareStyleImage();
}

void Renderer::resetDrawState() {
    disableTexturing();
    currentColor =
        currentStyle && currentStyle->color.isSet() ? currentStyle->color.get() : vec4(1, 1, 1, 1);
    currentBlendMode = BlendingMode::NormalReset;
}

void Renderer::rect(const Rect& r) {
    // Top left, bottom left, bottom right, top right. Colours and texture coordinates use the same
    // order, and the indices 0, 1, 2, 0, 2, 3 cut the quad into two triangles along the diagonal
    // from top left to bottom right.
    const std::array<vec2, 4> corners{
        vec2(r.min.x, r.min.y) + offset_, vec2(r.min.x, r.max.y) + offset_,
        vec2(r.max.x, r.max.y) + offset_, vec2(r.max.x, r.min.y) + offset_};
    if (!currentStyle) {
        Batch& b = getBatch(BatchKind::Triangles);
        for (const int i : {0, 1, 2, 0, 2, 3}) emit(b, corners[static_cast<std::size_t>(i)]);
        return;
    }
    const Style& s = *currentStyle;
    // The fill goes first so that the border lies over it. The style's image is part of the fill:
    // without a background it is not drawn.
    if (s.background.isSet()) drawFill(r, corners, s);
    if (s.border.isSet()) drawBorder(r, s.border.get());
}

void Renderer::drawFill(const Rect& r, const std::array<vec2, 4>& corners, const Style& s) {
    // A gradient is only a colour per corner; OpenGL blends between them across the triangles.
    const BackgroundStyle& bg = s.background.get();
    std::array<vec4, 4> colors;
    if (bg.type == BackgroundStyle::Type::Solid)
        colors.fill(bg.color);
    else if (bg.gradient.type == GradientStyle::Type::Horizontal)  // left to right
        colors = {bg.gradient.color0, bg.gradient.color0, bg.gradient.color1, bg.gradient.color1};
    else  // top to bottom
        colors = {bg.gradient.color0, bg.gradient.color1, bg.gradient.color1, bg.gradient.color0};

    std::array<vec2, 4> tcs;
    // Without an image, all corners share the current coordinate and the current texture stays as
    // it was.
    tcs.fill(currentTexCoord);
    const ImageStyle* image = placedImage(s);
    if (image) {
        // Set before getBatch, which compares the texture; it remains current after the fill.
        currentTexture = image->texture;
        // Image planes come bottom row first: the top corners take tcMax.y.
        tcs = {vec2(image->tcMin.x, image->tcMax.y), vec2(image->tcMin.x, image->tcMin.y),
               vec2(image->tcMax.x, image->tcMin.y), vec2(image->tcMax.x, image->tcMax.y)};
    }
    // Both first lines must be given for the nine cells; with only one of them the image is
    // stretched over the whole rectangle.
    if (image && image->hline1 != ImageStyle::notGiven && image->vline1 != ImageStyle::notGiven) {
        drawNineCells(r, corners, colors, tcs, *image);
        return;
    }
    Batch& b = getBatch(BatchKind::Triangles);
    for (const int i : {0, 1, 2, 0, 2, 3}) {
        const auto k = static_cast<std::size_t>(i);
        emit(b, corners[k], colors[k], tcs[k]);
    }
}

void Renderer::drawNineCells(const Rect& r, const std::array<vec2, 4>& corners,
                             const std::array<vec4, 4>& colors, const std::array<vec2, 4>& tcs,
                             const ImageStyle& image) {
    const float w = r.max.x - r.min.x, h = r.max.y - r.min.y;
    // A rectangle without width or height has no cells (and its margins would divide by 0).
    if (w == 0 || h == 0) return;
    // The hline values are positions along x and the vline values along y, in image pixels.
    const float x1 = image.hline1, x2 = image.hline2, y1 = image.vline1, y2 = image.vline2;
    const auto iw = static_cast<float>(image.size.x), ih = static_cast<float>(image.size.y);
    // The screen margins are x1 and y1 pixels on both sides; the texture is cut at both lines.
    const std::array<float, 4> px{0, x1 / w, 1 - x1 / w, 1}, py{0, y1 / h, 1 - y1 / h, 1};
    // Fractions of the image, not of the cache page; bilinear maps them into the page through tcs.
    // With w = 100, x1 = 10, x2 = 22 and an image 32 wide, px is 0, 0.1, 0.9, 1 and pu is 0,
    // 0.3125, 0.6875, 1: the left margin stays 10 pixels wide and only the middle stretches.
    const std::array<float, 4> pu{0, x1 / iw, x2 / iw, 1}, pv{0, y1 / ih, y2 / ih, 1};

    Batch& b = getBatch(BatchKind::Triangles);
    // Position and colour go by the screen fractions, so a gradient runs on evenly across the
    // cells; only the texture coordinate goes by the image fractions.
    const auto at = [&](std::size_t j, std::size_t i) {
        emit(b, bilinear(corners, px[j], py[i]), bilinear(colors, px[j], py[i]),
             bilinear(tcs, pu[j], pv[i]));
    };
    // i counts rows downwards and j columns to the right; each cell is two triangles wound like
    // those of rect, 54 vertices in all.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            at(j, i);
            at(j, i + 1);
            at(j + 1, i + 1);
            at(j, i);
            at(j + 1, i + 1);
            at(j + 1, i);
        }
}

void Renderer::drawBorder(const Rect& r, const Border& border) {
    const vec2 centre(0.5f, 0.5f);
    // The far edges are drawn one pixel in, so that the lines fall on the rectangle's own
    // outermost pixels: from 0 to 100 they run at 0.5 and 99.5.
    const std::array<vec2, 4> p{vec2(r.min.x, r.min.y) + offset_ + centre,
                                vec2(r.min.x, r.max.y - 1) + offset_ + centre,
                                vec2(r.max.x - 1, r.max.y - 1) + offset_ + centre,
                                vec2(r.max.x - 1, r.min.y) + offset_ + centre};
    // Width and texture both decide which batch is used, so they are settled before getBatch;
    // otherwise the lines could carry the texture of the fill.
    lineWidth = border.width;
    disableTexturing();
    Batch& b = getBatch(BatchKind::Lines);
    for (std::size_t k = 0; k < 4; ++k) {
        emit(b, p[k], border.color, currentTexCoord);
        // The remainder closes the outline: the last line runs from corner 3 back to corner 0.
        emit(b, p[(k + 1) % 4], border.color, currentTexCoord);
    }
}

void Renderer::prepareStyleImage() {
    if (!currentStyle || !currentStyle->image.isSet()) return;
    ImageStyle* image = currentStyle->image.get().get();
    // An image already placed or already failed is left alone, so setting the same style in every
    // frame does not load the file again.
    if (!image || image->texture || image->loadFailed) return;

    // Passed on before each load, since useVfs may have changed the folder; without one of its own
    // the renderer uses the GUI's.
    imageLoader->useVfs(folder_ != nullptr ? folder_ : &guiFolder());
    const qk::ImageRequest rgba{qk::ImageFormat::RGBA};
    const std::shared_ptr<qk::Image> loaded = imageLoader->load(image->file, &rgba);
    const qk::ImagePlane* plane = rgbaPlane(loaded.get());
    if (!plane) {
        // Said once: the image is drawn as if it were not there from now on.
        image->loadFailed = true;
        qk::errorLine(qk::format("Could not load '{}'", image->file));
        return;
    }

    const vec2i size(plane->width, plane->height);
    vec2i origin, end;
    vec2 tcMin, tcMax;
    Texture* page = nullptr;
    try {
        page = iconCache_.get(size, origin, end, tcMin, tcMax);
    } catch (const BoxPackerException&) {
        // loadFailed is not set here: the next attempt to use the style raises again.
        const vec2i limit = iconCache_.pageSize;
        throwLumeraException(
            "The style image '{}' is {} x {} pixels: larger than the {} x {} pages of the icon "
            "cache",
            image->file, size.x, size.y, limit.x, limit.y);
    }
    iconCache_.updateTexture(page, origin, size, plane->data.data());
    // Set only after the upload has succeeded, because a non-null texture is what marks the image
    // as placed. If the upload raises, the image counts as not placed.
    image->texture = page;
    image->tcMin = tcMin;
    image->tcMax = tcMax;
    // drawNineCells divides the cut lines by this size.
    image->size = size;
}

// ---- textures

void Renderer::requireGL(const char* what) const {
    // what completes the message, as in "has no context to create a texture in".
    if (!gl.handle)
        throwLumeraException(
            "The OpenGL renderer has no context to {}: it draws only while a "
            "window renders",
            what);
}

Texture* Renderer::createTexture(vec2i size, vec4 fill) {
    // A negative size would turn into a huge count in the unsigned arithmetic below.
    if (size.x < 0 || size.y < 0) throwLumeraException("Cannot create a texture of size {}", size);
    requireGL("create a texture in");
    qk::errorLine(qk::format("Creating a texture of size: {}", size));
    const std::array<std::uint8_t, 4> pixel{toByte(fill.x), toByte(fill.y), toByte(fill.z),
                                            toByte(fill.w)};
    const std::size_t count = static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y);
    FillBuffer buffer(count * 4);
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(buffer.bytes_.data() + i * 4, pixel.data(), pixel.size());

    GLuint id = 0;
    gl.GenTextures(1, &id);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, id);
    // The 4 asks for four colour components. Rows of RGBA bytes are multiples of four long, so
    // they suit OpenGL's default row alignment at any width.
    gl.TexImage2D(GL_TEXTURE_2D, 0, 4, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  buffer.bytes_.data());
    // Needed because the default minifying filter expects mipmaps; with level 0 alone the texture
    // would count as incomplete and not be applied.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.Disable(GL_TEXTURE_2D);
    qk::errorLine("Texture created");
    // The renderer owns the texture and the caller gets a plain pointer, which stays valid as the
    // list grows.
    textures_.push_back(std::make_unique<GlTexture>(id));
    return textures_.back().get();
}

// rgba must hold size.x * size.y * 4 bytes with no gaps between rows; its first row lands at
// origin.y.
void Renderer::updateTexture(Texture* texture, vec2i origin, vec2i size, const std::uint8_t* rgba) {
    requireGL("update a texture in");
    // Looked up first, so a foreign texture raises before any OpenGL state changes.
    const std::uint32_t id = textureId(texture);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, id);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, origin.x, origin.y, size.x, size.y, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba);
    gl.Disable(GL_TEXTURE_2D);
}

// ---- drawing

bool Renderer::applyClip(const Rect& c, bool loadProjection) {
    // Consecutive batches often share a clip; the stored answer avoids setting the same state
    // again, also for a clip with nothing visible.
    if (c == appliedClip) return appliedClipVisible;
    appliedClip = c;
    const Rect window(0, 0, static_cast<float>(viewportSize.x), static_cast<float>(viewportSize.y));
    Rect r = isNoClip(c) ? window
                         : Rect(std::trunc(c.min.x), std::trunc(c.min.y), std::trunc(c.max.x),
                                std::trunc(c.max.y));
    // Cut to the window, so that the viewport set below gets no negative origin and covers no more
    // than what is shown.
    r = intersect(r, window);
    const float w = std::trunc(r.max.x - r.min.x), h = std::trunc(r.max.y - r.min.y);
    // Written so that a NaN anywhere counts as nothing visible.
    if (!(w > 0) || !(h > 0)) {
        appliedClipVisible = false;
        return false;
    }
    appliedClipVisible = true;
    // OpenGL's window y grows upwards.
    const auto x = static_cast<GLint>(r.min.x);
    // In a window 600 high, a clip from y = 100 to 150 has h = 50 and starts at 600 - 100 - 50 =
    // 450 from the bottom.
    const auto y = static_cast<GLint>(static_cast<float>(viewportSize.y) - r.min.y - h);
    const auto iw = static_cast<GLsizei>(w), ih = static_cast<GLsizei>(h);
    // The viewport alone does not cut off wide lines and large points that reach over its edge;
    // the scissor does.
    gl.Viewport(x, y, iw, ih);
    gl.Scissor(x, y, iw, ih);
    gl.Enable(GL_SCISSOR_TEST);
    if (loadProjection) {
        // Window pixels with y downwards, as the GUI draws.
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        // The viewport has shrunk to the clip, so the projection must span exactly the same
        // pixels; otherwise the drawing would be scaled and shifted. Passing max.y as the bottom
        // makes y grow downwards.
        gl.gluOrtho2D(static_cast<double>(r.min.x), static_cast<double>(r.max.x),
                      static_cast<double>(r.max.y), static_cast<double>(r.min.y));
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
    }
    return true;
}

void Renderer::withClip(Batch& b) {
    // The callback finds the viewport, scissor and projection of its clip in place; when nothing
    // of the clip is visible it is not called.
    if (applyClip(b.clip, true) && b.callback) b.callback(*this);
}

void Renderer::drawBatch(const Batch& b) {
    const GLenum primitive = primitiveOf(b.kind);
    if (b.texture) {
        gl.Enable(GL_TEXTURE_2D);
        gl.BindTexture(GL_TEXTURE_2D, textureId(b.texture));
    } else {
        gl.Disable(GL_TEXTURE_2D);
    }
    // Sub-pixel text has a coverage for each of red, green and blue, which a single source alpha
    // cannot express, hence two passes. For one channel with destination 0.8, coverage 0.5, colour
    // 0.2 and both alphas 1: the first pass leaves 0.8 * (1 - 0.5) = 0.4, the second adds 0.2 *
    // 0.5 = 0.1, giving 0.5.
    if (b.blendMode == BlendingMode::SubpixelText) {
        // First pass: take each sub-pixel's coverage times alpha out of the destination.
        gl.BlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        gl.Enable(GL_BLEND);
        // Sent vertex by vertex because this pass needs the alpha as a grey colour, which the
        // batch's colour list does not hold.
        qk::zof::withBeginEnd(gl, primitive, [&] {
            for (std::size_t k = 0; k < b.vertices.size(); ++k) {
                const float a = b.colors[k].w;
                gl.Color3f(a, a, a);
                gl.TexCoord2fv(&b.texCoords[k].x);
                gl.Vertex2fv(&b.vertices[k].x);
            }
        });
        // Second pass: add the colour times coverage times alpha.
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.Enable(GL_BLEND);
    }
    // OpenGL keeps only the addresses and reads the lists during DrawArrays, so they must not
    // change before that call. Stride 0 means the elements follow each other without gaps.
    gl.TexCoordPointer(2, GL_FLOAT, 0, b.texCoords.data());
    gl.VertexPointer(2, GL_FLOAT, 0, b.vertices.data());
    gl.ColorPointer(4, GL_FLOAT, 0, b.colors.data());
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_COLOR_ARRAY);
    // width is the thickness of lines or the size of points; for the other kinds it has no effect
    // on the drawing.
    if (b.kind == BatchKind::Lines) gl.LineWidth(b.width);
    if (b.kind == BatchKind::Points) gl.PointSize(b.width);
    gl.DrawArrays(primitive, 0, static_cast<GLsizei>(b.vertices.size()));
}

void Renderer::flush() {
    // A frame that recorded nothing may be flushed without a context.
    if (batchCount > 0) requireGL("flush into");
    // An empty clip that nothing has applied: the first batch applies its own.
    appliedClip = Rect(0, 0, 0, 0);
    appliedClipVisible = false;
    for (int i = 0; i < batchCount; ++i) {
        Batch& b = batches[static_cast<std::size_t>(i)];
        if (b.kind == BatchKind::Direct) {
            withClip(b);
            continue;
        }
        // Only this batch is skipped; later ones may have a clip that is visible.
        if (!applyClip(b.clip, true)) continue;
        drawBatch(b);
    }
    // Only the count goes back to 0: the records stay, with their storage, for newBatch to fill
    // again.
    batchCount = 0;
}

}  // namespace qk::lumera
