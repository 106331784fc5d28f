// The OpenGL renderer without a display: what it records into batches, and what its flush
// and its textures ask of OpenGL, through the recording stand-in.
#include "qk/lumera/backend/gl/Renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qk/image/Loader.hpp"
#include "qk/lumera/Context.hpp"
#include "qk/lumera/backend/gl/Style.hpp"
#include "qk/zof/testing/NoOpGL.hpp"
#include "qk/zof/testing/RecordingGL.hpp"
#include "support/AllocationCounter.hpp"
#include "support/ImageFiles.hpp"

namespace qk::lumera {
namespace {

using qk::zof::RecordingGL;
using Log = std::vector<std::string>;

// A call as RecordingGL writes it down: "Viewport(10, 420, 100, 40)".
template <class... A>
std::string call(std::string_view name, const A&... args) {
    // Arguments are formatted by qk::zof::detail::appendArgument, so number and pointer texts are
    // not spelled out a second time here. The comma fold runs left to right, which is what lets
    // `first` place the separators. With no arguments the fold expands to nothing, the lambda goes
    // unused (hence maybe_unused) and call("LoadIdentity") gives "LoadIdentity()".
    std::string s(name);
    s += '(';
    bool first = true;
    [[maybe_unused]] const auto one = [&](const auto& a) {
        if (!first) s += ", ";
        first = false;
        qk::zof::detail::appendArgument(s, a);
    };
    (one(args), ...);
    s += ')';
    return s;
}

// Turns vec2*, vec4* and byte pointers into one type, so that call() formats an address the same
// way whatever it points to.
const void* ptr(const void* p) { return p; }

// Sets the background and nothing else: border, image and text colour stay unset, so a rect in
// this style is a bare fill. The background type is left at its default.
Style solidStyle(vec4 c) {
    Style s;
    BackgroundStyle bg;
    bg.color = c;
    s.background.set(bg);
    return s;
}

// The two colours go into the gradient alone; bg.color keeps its default.
Style gradientStyle(GradientStyle::Type type, vec4 c0, vec4 c1) {
    Style s;
    BackgroundStyle bg;
    bg.type = BackgroundStyle::Type::Gradient;
    bg.gradient = GradientStyle{type, c0, c1};
    s.background.set(bg);
    return s;
}

// An image that is already in the cache, so that no file is read.
std::shared_ptr<ImageStyle> placedImage(Texture* t, vec2i size, vec2 tcMin, vec2 tcMax) {
    // The non-null texture is what marks the image as already placed; the name is never opened.
    // The texture is passed as a raw pointer, and callers hand in the address of a local
    // GlTexture, so that local has to outlive the drawing and the flush.
    auto image = std::make_shared<ImageStyle>("placed.png");
    image->texture = t;
    image->size = size;
    image->tcMin = tcMin;
    image->tcMax = tcMax;
    return image;
}

// The fixture joins a Renderer to the recorder through a GLHandle. Drawing calls fill r.batches,
// flush() turns them into OpenGL calls, and fake.log() gives those back as text to compare with
// call().
class RendererTest : public ::testing::Test {
protected:
    RendererTest() {
        fake.install();
        r.gl = handle.toGL();
        // The expected viewport numbers rest on this size. OpenGL counts y from the bottom, so a
        // clip ending at y = 60 starts at 480 - 60 = 420 there.
        r.viewportSize = vec2i(640, 480);
    }

    // at() checks against the number of records, not against batchCount. Tests can therefore still
    // read a batch after a flush, which sets the count to 0 but leaves the records.
    const Batch& batch(int i) const { return r.batches.at(static_cast<std::size_t>(i)); }

    // Members are destroyed in reverse order, so the renderer goes before the handle and the
    // recorder it was connected to.
    RecordingGL fake;
    qk::zof::GLHandle handle;
    Renderer r;
};

// ---- batching

struct Expected {
    BatchKind kind;
    // Colours and texture coordinates are held to this same count, since the three arrays are
    // drawn in parallel.
    std::size_t vertices;
    float width;  // NaN for Direct
};

TEST_F(RendererTest, ConsecutiveDrawingSharesABatchUntilTheStateChanges) {
    const Style fill = solidStyle(vec4(1, 0, 0, 1));
    GlTexture tex(3);
    // NaN is unequal even to itself, so the width check below needs its separate isnan branch for
    // Direct batches.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(Renderer&)> draw;
        std::vector<Expected> batches;
    };
    const Rect box(0, 0, 10, 10);
    // A rect is two triangles, so 6 vertices; two rects in one batch make 12. Expected has no
    // field for texture, blend mode or clip: in those cases the split into two entries is what is
    // tested.
    const Case cases[] = {
        {"two rects of one style and clip",
         [&](Renderer& x) {
             x.clipRect(Rect(0, 0, 100, 100));
             x.style(&fill);
             x.rect(box);
             x.rect(box);
         },
         {{BatchKind::Triangles, 12, 1}}},
        {"a line between two rects",
         [&](Renderer& x) {
             // A rect can join the last batch but not an earlier one. Joining the first here would
             // put the second rect under the line, so three batches are needed to keep the drawing
             // order.
             x.rect(box);
             x.line(vec2(0, 0), vec2(5, 5), 1);
             x.rect(box);
         },
         {{BatchKind::Triangles, 6, 1}, {BatchKind::Lines, 2, 1}, {BatchKind::Triangles, 6, 1}}},
        {"a point between two rects: the last takes the point's width",
         [&](Renderer& x) {
             // point() leaves its width behind as the current line width. The second rect
             // therefore starts a batch of width 3, though triangles make no use of a width.
             x.rect(box);
             x.point(vec2(1, 1), 3);
             x.rect(box);
         },
         {{BatchKind::Triangles, 6, 1}, {BatchKind::Points, 1, 3}, {BatchKind::Triangles, 6, 3}}},
        {"a line width alone",
         [&](Renderer& x) {
             x.rect(box);
             x.lineWidth = 4;
             x.rect(box);
         },
         {{BatchKind::Triangles, 6, 1}, {BatchKind::Triangles, 6, 4}}},
        {"a texture",
         [&](Renderer& x) {
             x.rect(box);
             x.setTexture(&tex);
             x.rect(box);
         },
         {{BatchKind::Triangles, 6, 1}, {BatchKind::Triangles, 6, 1}}},
        {"the sub-pixel blend mode",
         [&](Renderer& x) {
             x.rect(box);
             x.setBlendMode(BlendingMode::SubpixelText);
             x.rect(box);
         },
         {{BatchKind::Triangles, 6, 1}, {BatchKind::Triangles, 6, 1}}},
        {"blend modes 0 and 2, alike in effect, stay apart",
         [&](Renderer& x) {
             // The comparison is on the mode's value, not on the blending it leads to, so Normal
             // followed by NormalReset still splits.
             x.rect(box);
             x.setBlendMode(BlendingMode::NormalReset);
             x.rect(box);
         },
         {{BatchKind::Triangles, 6, 1}, {BatchKind::Triangles, 6, 1}}},
        {"a clip",
         [&](Renderer& x) {
             x.rect(box);
             x.clipRect(Rect(0, 0, 5, 5));
             x.rect(box);
         },
         {{BatchKind::Triangles, 6, 1}, {BatchKind::Triangles, 6, 1}}},
        {"two direct calls",
         [&](Renderer& x) {
             // A Direct batch holds one callback, so two calls cannot share a record even with the
             // same state. It has no vertices, and its width is NaN.
             x.direct([](GuiRenderer&) {});
             x.direct([](GuiRenderer&) {});
         },
         {{BatchKind::Direct, 0, nan}, {BatchKind::Direct, 0, nan}}},
        {"eight quad corners",
         [&](Renderer& x) {
             // Corners are added one at a time and join as long as the state holds: eight of them
             // are two quads in one batch.
             for (int i = 0; i < 8; ++i) x.vertex(vec2(static_cast<float>(i), 0));
         },
         {{BatchKind::Quads, 8, 1}}},
    };
    for (const Case& c : cases) {
        // A new renderer for each case, so that no width, texture or clip carries over. It gets no
        // OpenGL functions: recording does not need them, flushing does.
        Renderer x;
        c.draw(x);
        // This has to be an ASSERT: the loop below indexes x.batches by the expected count and
        // would run past the end if fewer were recorded.
        ASSERT_EQ(x.batchCount, static_cast<int>(c.batches.size())) << c.what;
        for (std::size_t i = 0; i < c.batches.size(); ++i) {
            const Batch& b = x.batches[i];
            const Expected& e = c.batches[i];
            EXPECT_EQ(b.kind, e.kind) << c.what << ", batch " << i;
            EXPECT_EQ(b.vertices.size(), e.vertices) << c.what << ", batch " << i;
            EXPECT_EQ(b.colors.size(), e.vertices) << c.what;
            EXPECT_EQ(b.texCoords.size(), e.vertices) << c.what;
            EXPECT_TRUE(b.width == e.width || (std::isnan(b.width) && std::isnan(e.width)))
                << c.what << ", batch " << i << ": width " << b.width;
        }
    }
}

TEST_F(RendererTest, BatchesTakeTheStateTheyStartWith) {
    GlTexture tex(5);
    r.clipRect(Rect(1, 2, 30, 40));
    r.setTexture(&tex);
    r.setBlendMode(BlendingMode::SubpixelText);
    // The first vertex opens the batch, and the texture, blend mode and clip set before it are
    // stored with it at that moment.
    r.vertex(vec2(1, 1));
    r.direct([](GuiRenderer&) {});
    ASSERT_EQ(r.batchCount, 2);
    EXPECT_EQ(batch(0).texture, &tex);
    EXPECT_EQ(batch(0).blendMode, BlendingMode::SubpixelText);
    EXPECT_EQ(batch(0).clip, Rect(1, 2, 30, 40));
    // A Direct batch keeps the clip but none of the drawing state.
    EXPECT_EQ(batch(1).clip, Rect(1, 2, 30, 40));
    EXPECT_EQ(batch(1).texture, nullptr);
    // The current mode is still SubpixelText here, so Normal shows that the Direct batch did not
    // pick it up.
    EXPECT_EQ(batch(1).blendMode, BlendingMode::Normal);
    EXPECT_TRUE(batch(1).callback);
}

TEST_F(RendererTest, PositionsTakeTheOffsetExceptQuadCorners) {
    // An offset unlike any of the coordinates, so that a missing or doubled one shows at once: the
    // rect's left edge at 1 must come out as 101.
    r.offset(vec2(100, 200));
    r.color(vec4(0, 1, 0, 0.5f));
    r.texCoord(vec2(0.25f, 0.75f));
    r.rect(Rect(1, 2, 11, 22));
    r.line(vec2(1, 2), vec2(3, 4), 2);
    r.point(vec2(5, 6), 4);
    r.vertex(vec2(7, 8));
    ASSERT_EQ(r.batchCount, 4);
    // Corner order is top left, bottom left, bottom right, then top left, bottom right, top right.
    // With the offset, x runs from 1 + 100 to 11 + 100 and y from 2 + 200 to 22 + 200.
    EXPECT_EQ(batch(0).vertices,
              (std::vector<vec2>{vec2(101, 202), vec2(101, 222), vec2(111, 222), vec2(101, 202),
                                 vec2(111, 222), vec2(111, 202)}));
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(batch(0).colors[k], vec4(0, 1, 0, 0.5f));
        EXPECT_EQ(batch(0).texCoords[k], vec2(0.25f, 0.75f));
    }
    // Line ends at pixel centres.
    EXPECT_EQ(batch(1).vertices, (std::vector<vec2>{vec2(101.5f, 202.5f), vec2(103.5f, 204.5f)}));
    EXPECT_EQ(batch(1).width, 2);
    // A point takes the offset but not the half pixel that line ends get: 5 + 100 stays 105.
    EXPECT_EQ(batch(2).vertices, (std::vector<vec2>{vec2(105, 206)}));
    EXPECT_EQ(batch(2).width, 4);
    // vertex() records the corner as given, so a caller that wants the offset has to add it before
    // the call.
    EXPECT_EQ(batch(3).vertices, (std::vector<vec2>{vec2(7, 8)}));
}

TEST_F(RendererTest, ShapesDrawOnlyRectangles) {
    struct Triangle final : Shape {
        void outline(vec2, const OutlineSink&) const override {}
        void edges(vec2, const EdgeSink&) const override {}
        bool contains(vec2, vec2) const override { return false; }
        std::unique_ptr<Shape> clone() const override { return std::make_unique<Triangle>(); }
    };
    r.shape(Triangle(), vec2(5, 5));
    EXPECT_EQ(r.batchCount, 0);
    r.offset(vec2(1, 1));
    // A shape is placed at the current offset with the given size: offset (1, 1) plus size (5, 6)
    // puts the bottom right corner, vertex 2, at (6, 7).
    r.shape(Rectangle(), vec2(5, 6));
    ASSERT_EQ(r.batchCount, 1);
    EXPECT_EQ(batch(0).vertices[2], vec2(6, 7));
}

TEST_F(RendererTest, NewBatchReusesRecordsWithTheirStorage) {
    // A hundred lines grow the first record to 200 vertices. It later holds a single vertex, so a
    // record that had been replaced or shrunk would show in its address or capacity.
    for (int i = 0; i < 100; ++i) r.line(vec2(0, 0), vec2(1, 1), 1);
    r.rect(Rect(0, 0, 1, 1));
    const vec2* storage = batch(0).vertices.data();
    const std::size_t capacity = batch(0).vertices.capacity();
    fake.clear();
    r.flush();
    EXPECT_EQ(r.batchCount, 0);
    // The flush resets the count but keeps both records, so that the next frame can fill them
    // without allocating.
    EXPECT_EQ(r.batches.size(), 2u);
    r.vertex(vec2(3, 3));
    ASSERT_EQ(r.batchCount, 1);
    // The reused record held lines before. Its kind must be set afresh and its old vertices
    // dropped, while the storage under them stays.
    EXPECT_EQ(batch(0).kind, BatchKind::Quads);
    EXPECT_EQ(batch(0).vertices, (std::vector<vec2>{vec2(3, 3)}));
    EXPECT_EQ(batch(0).vertices.data(), storage);
    EXPECT_EQ(batch(0).vertices.capacity(), capacity);
    EXPECT_EQ(batch(1).vertices.size(), 6u) << "records past the count are left as they were";
}

// ---- the styled rectangle

TEST_F(RendererTest, FillsColourTheCorners) {
    // The colours differ in alpha as well, so a gradient that mixed up or dropped the alpha would
    // fail too.
    const vec4 a(1, 0, 0, 1), b(0, 0, 1, 0.5f);
    struct Case {
        const char* what;
        Style style;
        vec4 c0, c1, c2, c3;  // top left, bottom left, bottom right, top right
    };
    const Case cases[] = {
        {"solid", solidStyle(a), a, a, a, a},
        {"hgradient, left to right", gradientStyle(GradientStyle::Type::Horizontal, a, b), a, a, b,
         b},
        {"vgradient, top to bottom", gradientStyle(GradientStyle::Type::Vertical, a, b), a, b, b,
         a},
    };
    for (const Case& c : cases) {
        Renderer x;
        x.style(&c.style);
        x.rect(Rect(0, 0, 10, 20));
        ASSERT_EQ(x.batchCount, 1) << c.what;
        const Batch& f = x.batches[0];
        // Four corner colours spread over six vertices in the order 0, 1, 2, 0, 2, 3. For the
        // horizontal gradient that is a, a, b, a, b, b: left corners a, right corners b.
        EXPECT_EQ(f.colors, (std::vector<vec4>{c.c0, c.c1, c.c2, c.c0, c.c2, c.c3})) << c.what;
        EXPECT_EQ(f.vertices, (std::vector<vec2>{vec2(0, 0), vec2(0, 20), vec2(10, 20), vec2(0, 0),
                                                 vec2(10, 20), vec2(10, 0)}))
            << c.what;
    }
}

TEST_F(RendererTest, AStyleImageTexturesTheFillUpright) {
    GlTexture page(9);
    // The solid background is needed for the image to be drawn at all; a style with an image but
    // no background draws no fill.
    Style s = solidStyle(vec4(1, 1, 1, 1));
    s.image.set(placedImage(&page, vec2i(16, 8), vec2(0.25f, 0.5f), vec2(0.5f, 0.75f)));
    r.style(&s);
    r.rect(Rect(0, 0, 10, 10));
    ASSERT_EQ(r.batchCount, 1);
    EXPECT_EQ(batch(0).texture, &page);
    EXPECT_EQ(r.currentTexture, &page) << "the image's texture stays current";
    // The picture's top row is at tcMax.y: planes come bottom row first.
    const vec2 c0(0.25f, 0.75f), c1(0.25f, 0.5f), c2(0.5f, 0.5f), c3(0.5f, 0.75f);
    EXPECT_EQ(batch(0).texCoords, (std::vector<vec2>{c0, c1, c2, c0, c2, c3}));
    EXPECT_TRUE(fake.log().empty()) << "a placed image is not loaded again";
}

TEST_F(RendererTest, GridImagesDrawNineCells) {
    GlTexture page(9);
    // Two values of the second cut: the corners on screen must stay the same for both, while the
    // texture coordinates must follow the cut.
    for (const std::uint16_t x2 : {12, 30}) {
        Style s = solidStyle(vec4(1, 1, 1, 1));
        auto image = placedImage(&page, vec2i(40, 20), vec2(0, 0), vec2(1, 1));
        // The hline fields are cuts along x and the vline fields cuts along y, both in pixels of
        // the 40 x 20 picture.
        image->hline1 = 4;
        image->hline2 = x2;
        image->vline1 = 5;
        image->vline2 = 15;
        s.image.set(image);
        Renderer x;
        x.style(&s);
        x.rect(Rect(0, 0, 100, 50));
        ASSERT_EQ(x.batchCount, 1);
        const Batch& b = x.batches[0];
        // Nine cells of two triangles: 9 * 6 = 54 vertices.
        ASSERT_EQ(b.vertices.size(), 54u);
        // Fractions in ten-thousandths: the bilinear blend is exact only at the corners.
        const auto q = [](float f) { return static_cast<int>(std::lround(f * 10000)); };
        // Sets keep the distinct values alone. A 3 x 3 grid has four cut positions along an axis,
        // however many vertices share them.
        std::set<int> fx, fy, u, v;
        for (std::size_t k = 0; k < 54; ++k) {
            fx.insert(q(b.vertices[k].x / 100));
            fy.insert(q(b.vertices[k].y / 50));
            u.insert(q(b.texCoords[k].x));
            v.insert(q(b.texCoords[k].y));
        }
        // Margins of x1 = 4 and y1 = 5 pixels on both sides, whatever the second cuts are.
        EXPECT_EQ(fx, (std::set<int>{0, 400, 9600, 10000})) << "x2 = " << x2;
        // In fractions of the 100 x 50 rect: 4 / 100 is 400 ten-thousandths and 1 - 0.04 is 9600
        // across; 5 / 50 is 1000 and 1 - 0.1 is 9000 down.
        EXPECT_EQ(fy, (std::set<int>{0, 1000, 9000, 10000}));
        // The texture is cut at both lines: x at 4 and x2 of 40 pixels, y at 5 and 15 of 20
        // measured from the picture's top, which is at tcMax.y = 1.
        EXPECT_EQ(u, (std::set<int>{0, 1000, x2 * 250, 10000}));
        // Across, 4 / 40 gives 1000 and x2 / 40 gives x2 * 250, so 3000 for 12 and 7500 for 30.
        // Down, the cut 5 / 20 from the top lies at 1 - 0.25 = 0.75, and 15 / 20 at 0.25.
        EXPECT_EQ(v, (std::set<int>{0, 2500, 7500, 10000}));
        // The first cell: top left corner, then down, then across; the corners are exact.
        EXPECT_EQ(b.vertices[0], vec2(0, 0));
        EXPECT_EQ(b.texCoords[0], vec2(0, 1));
        EXPECT_EQ(q(b.vertices[1].y), q(5));
        EXPECT_EQ(q(b.vertices[2].x), q(4));
        // The last triangle ends at the top right of the bottom right cell.
        EXPECT_EQ(b.vertices[53].x, 100);
        // The bottom row begins one margin above the lower edge: 50 - 5 = 45.
        EXPECT_EQ(q(b.vertices[53].y), q(45));
    }
}

TEST_F(RendererTest, NineCellsOnAnEmptyRectangleAreNotDrawn) {
    GlTexture page(9);
    Style s = solidStyle(vec4(1, 1, 1, 1));
    auto image = placedImage(&page, vec2i(40, 20), vec2(0, 0), vec2(1, 1));
    image->hline1 = image->vline1 = 4;
    image->hline2 = image->vline2 = 10;
    s.image.set(image);
    // The border gives the style something to draw on an empty rect, so the test can tell a
    // skipped fill from a skipped rect.
    s.border.set(Border{});
    r.style(&s);
    // One rect without width and one without height. A margin taken as a fraction of a size of 0
    // is not a finite number, which is why the vertices are also checked for NaN.
    for (const Rect& empty : {Rect(5, 5, 5, 30), Rect(5, 5, 30, 5)}) {
        r.rect(empty);
        ASSERT_EQ(r.batchCount, 1);
        EXPECT_EQ(batch(0).kind, BatchKind::Lines) << "only the border";
        for (const vec2& p : batch(0).vertices) EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
        // Drops the recorded batch without a flush, so the second rect starts again at batch 0.
        r.batchCount = 0;
    }
}

TEST_F(RendererTest, BorderLinesRunOnTheEdgePixels) {
    GlTexture page(9);
    Style s;
    s.border.set(Border{2, vec4(0, 1, 0, 1)});
    // An image without a background is not drawn: the border is all.
    s.image.set(placedImage(&page, vec2i(4, 4), vec2(0, 0), vec2(1, 1)));
    // The current texture and texture coordinate are set to tell two things apart: the border must
    // be drawn without the texture, but its vertices still carry the current coordinate.
    r.setTexture(&page);
    r.texCoord(vec2(0.5f, 0.5f));
    r.offset(vec2(10, 20));
    r.style(&s);
    r.rect(Rect(0, 0, 30, 40));
    ASSERT_EQ(r.batchCount, 1);
    const Batch& b = batch(0);
    EXPECT_EQ(b.kind, BatchKind::Lines);
    EXPECT_EQ(b.width, 2);
    EXPECT_EQ(b.texture, nullptr);
    // With the offset the rect covers x 10 to 40 and y 20 to 60. Its outermost pixels have their
    // centres half a pixel inside: 10.5 and 39.5 across, 20.5 and 59.5 down.
    const vec2 b0(10.5f, 20.5f), b1(10.5f, 59.5f), b2(39.5f, 59.5f), b3(39.5f, 20.5f);
    // Four separate segments, each with its own two ends, so the corners appear twice and the last
    // segment closes the loop at b0.
    EXPECT_EQ(b.vertices, (std::vector<vec2>{b0, b1, b1, b2, b2, b3, b3, b0}));
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(b.colors[k], vec4(0, 1, 0, 1));
        EXPECT_EQ(b.texCoords[k], vec2(0.5f, 0.5f));
    }
}

TEST_F(RendererTest, ResetDrawStateTakesTheStyleColourOrWhite) {
    GlTexture tex(1);
    r.setTexture(&tex);
    // Transparent black, so that the white found after the reset can only come from the reset.
    r.color(vec4(0, 0, 0, 0));
    r.resetDrawState();
    EXPECT_EQ(r.currentTexture, nullptr);
    EXPECT_EQ(r.currentColor, vec4(1, 1, 1, 1));
    EXPECT_EQ(r.currentBlendMode, BlendingMode::NormalReset);

    Style coloured;
    coloured.color.set(vec4(0.5f, 0.25f, 0, 1));
    r.style(&coloured);
    r.resetDrawState();
    EXPECT_EQ(r.currentColor, vec4(0.5f, 0.25f, 0, 1));
    // A style without a colour must give white again and not the colour of the style before it.
    Style plain;
    r.style(&plain);
    r.resetDrawState();
    EXPECT_EQ(r.currentColor, vec4(1, 1, 1, 1));
    // Null is a valid argument and means no style.
    r.style(nullptr);
    EXPECT_EQ(r.currentStyle, nullptr);
}

// ---- the flush

TEST_F(RendererTest, AnEmptyFrameCallsNothing) {
    r.flush();
    // log(true) also lists the GetError calls, so this shows that an empty flush does not even
    // read the error state.
    EXPECT_TRUE(fake.log(true).empty());
    // With nothing to draw, missing OpenGL functions are no error. The same flush with a batch
    // waiting throws.
    r.gl = qk::zof::GL{};
    EXPECT_NO_THROW(r.flush());
}

TEST_F(RendererTest, FlushOfAnUnclippedSolidRect) {
    const Style s = solidStyle(vec4(1, 0, 0, 1));
    r.style(&s);
    r.rect(Rect(10, 10, 20, 20));
    r.flush();
    // Read after the flush, which leaves the record in place. The array pointers in the log must
    // be the batch's own storage, so that storage may not move or be freed before DrawArrays has
    // read it.
    const Batch& b = batch(0);
    // The first eight calls apply the clip, the next three set texture and blending, and the rest
    // hand over the arrays and draw. gluOrtho2D gets 480 as bottom and 0 as top, which makes y run
    // downwards as in the recorded positions. No LineWidth is expected for triangles.
    EXPECT_EQ(
        fake.log(),
        (Log{call("Viewport", 0, 0, 640, 480), call("Scissor", 0, 0, 640, 480),
             call("Enable", GL_SCISSOR_TEST), call("MatrixMode", GL_PROJECTION),
             call("LoadIdentity"), call("gluOrtho2D", 0.0, 640.0, 480.0, 0.0),
             call("MatrixMode", GL_MODELVIEW), call("LoadIdentity"), call("Disable", GL_TEXTURE_2D),
             call("BlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), call("Enable", GL_BLEND),
             call("TexCoordPointer", 2, GL_FLOAT, 0, ptr(b.texCoords.data())),
             call("VertexPointer", 2, GL_FLOAT, 0, ptr(b.vertices.data())),
             call("ColorPointer", 4, GL_FLOAT, 0, ptr(b.colors.data())),
             call("EnableClientState", GL_TEXTURE_COORD_ARRAY),
             call("EnableClientState", GL_VERTEX_ARRAY), call("EnableClientState", GL_COLOR_ARRAY),
             call("DrawArrays", GL_TRIANGLES, 0, 6)}));
    EXPECT_EQ(r.batchCount, 0);
}

TEST_F(RendererTest, ClipsBecomeViewportScissorAndProjection) {
    struct Case {
        Rect clip;
        int x, y, w, h;
    };
    // Edges lose their fractions before the size is taken. In the first case 10.7 and 110.9 become
    // 10 and 110, so the width is 100; 20.2 and 60.5 become 20 and 60, so the height is 40 and y
    // is 480 - 60 = 420.
    const Case cases[] = {
        {Rect(10.7f, 20.2f, 110.9f, 60.5f), 10, 420, 100, 40},
        {Rect(-50, -50, 30, 20), 0, 460, 30, 20},      // cut to the window
        {Rect(600, 400, 1000, 1000), 600, 0, 40, 80},  // cut to the window
    };
    for (const Case& c : cases) {
        fake.clear();
        r.setClipRect(c.clip);
        r.rect(Rect(0, 0, 1, 1));
        r.flush();
        const Log log = fake.log();
        ASSERT_GE(log.size(), 8u);
        EXPECT_EQ(log[0], call("Viewport", c.x, c.y, c.w, c.h));
        EXPECT_EQ(log[1], call("Scissor", c.x, c.y, c.w, c.h));
        // Turns the bottom-up viewport back into top-down coordinates: for the first case y0 = 480
        // - 420 - 40 = 20 and y1 = 480 - 420 = 60. The projection spans exactly the clip, so
        // drawing keeps its window coordinates although the viewport has shrunk.
        const double x0 = c.x, x1 = c.x + c.w, y0 = 480 - c.y - c.h, y1 = 480 - c.y;
        EXPECT_EQ(log[5], call("gluOrtho2D", x0, x1, y1, y0));
    }
}

TEST_F(RendererTest, ARepeatedClipIsAppliedOnce) {
    r.setClipRect(Rect(0, 0, 50, 50));
    r.rect(Rect(0, 0, 1, 1));
    r.line(vec2(0, 0), vec2(1, 1), 1);
    r.rect(Rect(0, 0, 1, 1));
    r.flush();
    // Three batches with one clip: viewport and projection are set for the first and still hold
    // for the others. The line width is set for the line batch alone.
    EXPECT_EQ(fake.count("Viewport"), 1u);
    EXPECT_EQ(fake.count("gluOrtho2D"), 1u);
    EXPECT_EQ(fake.count("DrawArrays"), 3u);
    EXPECT_EQ(fake.count("LineWidth"), 1u);
}

TEST_F(RendererTest, BatchesOutsideTheWindowAreSkipped) {
    int called = 0;
    // Starts at x = 700, right of the 640 wide window, so nothing is left after cutting it to the
    // window.
    r.setClipRect(Rect(700, 10, 800, 20));
    r.rect(Rect(0, 0, 1, 1));
    r.direct([&](GuiRenderer&) { ++called; });
    r.setClipRect(Rect(20, 20, 20, 40));  // no width
    r.rect(Rect(0, 0, 1, 1));
    r.flush();
    // A callback under an invisible clip is skipped like any drawing, so code passed to direct()
    // cannot count on being run.
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(fake.log().empty());
}

TEST_F(RendererTest, DirectCallbacksRunUnderTheirClipInOrder) {
    std::vector<std::string> order;
    r.setClipRect(Rect(10, 20, 110, 70));
    r.direct([&](GuiRenderer& g) {
        EXPECT_EQ(&g, static_cast<GuiRenderer*>(&r));
        // The last call logged before the callback is the LoadIdentity that ends the clip setup.
        // So the callback runs with its clip in force and before the rect recorded after it is
        // drawn.
        order.push_back("callback after " + fake.log().back());
    });
    r.rect(Rect(0, 0, 1, 1));
    r.flush();
    EXPECT_EQ(order, (Log{"callback after " + call("LoadIdentity")}));
    EXPECT_EQ(fake.log()[0], call("Viewport", 10, 410, 100, 50));
    EXPECT_EQ(fake.count("Viewport"), 1u) << "the rect after it shares the clip";
    EXPECT_EQ(fake.count("DrawArrays"), 1u);
}

TEST_F(RendererTest, TheEmptyClipAfterAVisibleFrameIsSkipped) {
    r.rect(Rect(0, 0, 1, 1));
    r.flush();
    fake.clear();
    // If a flush began by taking an all-zero clip as the one already applied, this batch would
    // count as unchanged and be drawn without a Viewport call. The empty clip has to be recognised
    // before that comparison matters.
    r.setClipRect(Rect(0, 0, 0, 0));
    r.rect(Rect(0, 0, 1, 1));
    r.flush();
    EXPECT_TRUE(fake.log().empty()) << "drawn with the last frame's viewport";
}

TEST_F(RendererTest, SubpixelTextDrawsInTwoPasses) {
    GlTexture glyphs(4);
    r.setTexture(&glyphs);
    r.setBlendMode(BlendingMode::SubpixelText);
    // The alpha differs from all three colour parts, so the first pass, which must use the alpha
    // as its colour, cannot pass by using the recorded colour.
    r.color(vec4(1, 0.5f, 0, 0.25f));
    for (int i = 0; i < 4; ++i) {
        r.texCoord(vec2(static_cast<float>(i), 0));
        r.vertex(vec2(static_cast<float>(i), 1));
    }
    r.flush();
    const Batch& b = batch(0);
    // The first pass multiplies the destination by one minus the source colour: at full coverage
    // and alpha 0.25, three quarters of it remain. It sends vertices one by one because its colour
    // is not the one in the batch's array. The second pass adds the text colour times alpha and
    // can use the arrays again.
    Log want{call("Enable", GL_TEXTURE_2D), call("BindTexture", GL_TEXTURE_2D, 4u),
             call("BlendFunc", GL_ZERO, GL_ONE_MINUS_SRC_COLOR), call("Enable", GL_BLEND),
             call("Begin", GL_QUADS)};
    for (std::size_t k = 0; k < 4; ++k) {
        // Coverage times alpha out of the destination: the colour is the alpha alone.
        want.push_back(call("Color3f", 0.25f, 0.25f, 0.25f));
        want.push_back(call("TexCoord2fv", ptr(&b.texCoords[k].x)));
        want.push_back(call("Vertex2fv", ptr(&b.vertices[k].x)));
    }
    want.push_back(call("End"));
    want.push_back(call("BlendFunc", GL_SRC_ALPHA, GL_ONE));
    want.push_back(call("TexCoordPointer", 2, GL_FLOAT, 0, ptr(b.texCoords.data())));
    const Log log = fake.log();
    // Viewport through the second LoadIdentity, the same eight calls that open the log of an
    // unclipped rect.
    const std::size_t clipCalls = 8;
    ASSERT_GE(log.size(), clipCalls + want.size());
    EXPECT_EQ(Log(log.begin() + clipCalls, log.begin() + clipCalls + want.size()), want);
    EXPECT_EQ(log.back(), call("DrawArrays", GL_QUADS, 0, 4));

    // Between Begin and End only End's check reads the error state.
    const Log all = fake.log(true);
    const auto begin = std::find(all.begin(), all.end(), call("Begin", GL_QUADS));
    const auto end = std::find(begin, all.end(), call("End"));
    ASSERT_NE(end, all.end());
    EXPECT_EQ(std::count(begin, end, "GetError()"), 0);
    EXPECT_EQ(*(end + 1), "GetError()");
    // The handle's flag must be cleared by End; if it stayed set, the handle would still count as
    // being inside the pair.
    EXPECT_FALSE(handle.insideBeginEnd);
}

TEST_F(RendererTest, FlushingWithoutAContextIsAnError) {
    r.rect(Rect(0, 0, 1, 1));
    // An empty function table stands for having no context. Unlike the empty frame above, a batch
    // is waiting here, so the flush has to throw.
    r.gl = qk::zof::GL{};
    EXPECT_THROW(r.flush(), LumeraException);
    EXPECT_EQ(r.batchCount, 1) << "the batches stay for a flush that can draw them";
    EXPECT_THROW(r.createTexture(vec2i(2, 2), vec4(0, 0, 0, 0)), LumeraException);
    GlTexture t(1);
    const std::uint8_t px[4] = {};
    EXPECT_THROW(r.updateTexture(&t, vec2i(0, 0), vec2i(1, 1), px), LumeraException);
    EXPECT_TRUE(fake.log(true).empty());
}

TEST_F(RendererTest, AnOpenGlErrorEndsTheFlushAndKeepsTheBatches) {
    r.rect(Rect(0, 0, 1, 1));
    r.line(vec2(0, 0), vec2(1, 1), 1);
    // The error is reported on the first DrawArrays. The count of 1 below shows that the second
    // batch was not tried, and both batches are still recorded afterwards.
    fake.failOn("DrawArrays", GL_INVALID_OPERATION);
    EXPECT_THROW(r.flush(), qk::Exception);
    EXPECT_EQ(r.batchCount, 2);
    EXPECT_EQ(fake.count("DrawArrays"), 1u);
}

// ---- textures

TEST_F(RendererTest, CreateTextureFillsAndUploadsOnePage) {
    std::vector<std::uint8_t> uploaded;
    const void* buffer = nullptr;
    // OpenGL returns the new name through the pointer in argument 1, so the recorder has to write
    // one there for the texture to get id 7.
    fake.onCall("GenTextures", [](const RecordingGL::Call& c) { c.out<GLuint>(1)[0] = 7; });
    // Argument 8 is the pixel pointer. The 2 * 3 * 4 = 24 bytes are copied during the call,
    // because the buffer need not exist once createTexture has returned.
    fake.onCall("TexImage2D", [&](const RecordingGL::Call& c) {
        buffer = c.values.at(8).pointer;
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        uploaded.assign(bytes, bytes + 2 * 3 * 4);
    });
    ::testing::internal::CaptureStderr();
    Texture* t = r.createTexture(vec2i(2, 3), vec4(1, 0.5f, -0.25f, 1.5f));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Creating a texture of size: [2, 3]\nTexture created\n");
    ASSERT_NE(dynamic_cast<GlTexture*>(t), nullptr);
    EXPECT_EQ(dynamic_cast<GlTexture*>(t)->id, 7u);
    const Log log = fake.log();
    ASSERT_EQ(log.size(), 7u);
    // The second argument is an address the test cannot know, so only the first 14 characters, up
    // to the comma after the count, are compared.
    EXPECT_EQ(log[0].substr(0, 14), "GenTextures(1,");
    EXPECT_EQ(
        Log(log.begin() + 1, log.end()),
        (Log{call("Enable", GL_TEXTURE_2D), call("BindTexture", GL_TEXTURE_2D, 7u),
             call("TexImage2D", GL_TEXTURE_2D, 0, 4, 2, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer),
             call("TexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR),
             call("TexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR),
             call("Disable", GL_TEXTURE_2D)}));
    // Clamped, and 0.5 rounds half to even: 127.5 gives 128.
    std::vector<std::uint8_t> want;
    for (int i = 0; i < 6; ++i) want.insert(want.end(), {255, 128, 0, 255});
    EXPECT_EQ(uploaded, want);
}

TEST_F(RendererTest, UpdateTextureOverwritesABlock) {
    GlTexture t(12);
    const std::uint8_t px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    r.updateTexture(&t, vec2i(3, 4), vec2i(2, 1), px);
    // The block's origin and size go through unchanged, and the log shows the caller's own
    // pointer: the pixels are not copied first. Texturing is switched off again afterwards.
    EXPECT_EQ(fake.log(),
              (Log{call("Enable", GL_TEXTURE_2D), call("BindTexture", GL_TEXTURE_2D, 12u),
                   call("TexSubImage2D", GL_TEXTURE_2D, 0, 3, 4, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        ptr(px)),
                   call("Disable", GL_TEXTURE_2D)}));
}

TEST_F(RendererTest, TheIconCacheMakesItsPagesHere) {
    ::testing::internal::CaptureStderr();
    vec2i origin, end;
    vec2 tcMin, tcMax;
    // The cache has no page yet, so this request opens one, and it does so through the renderer's
    // own createTexture: the page comes back as a GlTexture.
    Texture* page = r.iconCache().get(vec2i(4, 4), origin, end, tcMin, tcMax);
    ::testing::internal::GetCapturedStderr();
    EXPECT_NE(dynamic_cast<GlTexture*>(page), nullptr);
    const Log log = fake.log();
    ASSERT_EQ(fake.count("TexImage2D"), 1u);
    // The fourth call, after GenTextures, Enable and BindTexture. 3553 is GL_TEXTURE_2D; the
    // comparison stops after the page size, before the pixel pointer.
    EXPECT_EQ(log[3].substr(0, 32), "TexImage2D(3553, 0, 4, 512, 512,");
    EXPECT_EQ(currentFontRenderer(), static_cast<FontRenderer*>(&r));
}

// A plain TEST, because the fixture's renderer would live on past the test body and its
// destruction could not be observed.
TEST(RendererLifetime, UnregistersAsTheFontRendererWithoutCallingOpenGl) {
    RecordingGL fake;
    fake.install();
    qk::zof::GLHandle handle;
    {
        Renderer r;
        EXPECT_EQ(currentFontRenderer(), static_cast<FontRenderer*>(&r));
        r.gl = handle.toGL();
        ::testing::internal::CaptureStderr();
        r.createTexture(vec2i(1, 1), vec4(0, 0, 0, 0));
        ::testing::internal::GetCapturedStderr();
        // Forgets the calls that created the texture, so that whatever the log holds after the
        // scope comes from the destructor.
        fake.clear();
    }
    EXPECT_EQ(currentFontRenderer(), nullptr);
    EXPECT_TRUE(fake.log(true).empty()) << "the context may be gone when the renderer goes";
}

// ---- style images read from files

class StyleImageTest : public RendererTest {
protected:
    StyleImageTest() : folder(dir.path()) { r.useVfs(&folder); }

    // Three frames of one rect in each style; what standard error said.
    std::string threeFrames(const std::vector<const Style*>& styles) {
        ::testing::internal::CaptureStderr();
        // Three frames separate work done once, such as loading, uploading and error messages,
        // from work repeated per frame, such as drawing.
        for (int frame = 0; frame < 3; ++frame) {
            for (const Style* s : styles) {
                r.style(s);
                r.rect(Rect(0, 0, 10, 10));
            }
            r.flush();
        }
        return ::testing::internal::GetCapturedStderr();
    }

    // The white background is there so that the image gets drawn. The file itself is read when the
    // style is passed to Renderer::style(), not here.
    static Style withImage(const std::string& file) {
        Style s = solidStyle(vec4(1, 1, 1, 1));
        s.image.set(std::make_shared<ImageStyle>(file));
        return s;
    }

    // The search goes on one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    static std::size_t occurrences(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    // Declared before the folder, which is built from its path; it is therefore also destroyed
    // after it.
    imagetest::TempDir dir;
    qk::DirectoryFolder folder;
};

TEST_F(StyleImageTest, AnImageIsLoadedOnceAndPlacedInTheCache) {
    const std::vector<imagetest::Rgba> red(4 * 2, {255, 0, 0, 255});
    dir.write("red.bmp", imagetest::bmp24(4, 2, red));
    // The style is const, yet loading fills in its image: the ImageStyle is reached through a
    // pointer, and the result is kept there for later frames.
    const Style s = withImage("red.bmp");
    const std::string err = threeFrames({&s});
    const ImageStyle& image = *s.image.get();
    ASSERT_NE(image.texture, nullptr) << err;
    EXPECT_EQ(image.size, vec2i(4, 2));
    // A shelf of height 2 at the bottom of the first page.
    EXPECT_EQ(image.tcMin, vec2(0, 510.0f / 512));
    EXPECT_EQ(image.tcMax, vec2(4.0f / 512, 1));
    EXPECT_EQ(fake.count("TexImage2D"), 1u) << "one page";
    EXPECT_EQ(fake.count("TexSubImage2D"), 1u) << "one upload";
    EXPECT_EQ(fake.count("DrawArrays"), 3u);
    EXPECT_EQ(occurrences(err, "Could not load"), 0u) << err;
}

TEST_F(StyleImageTest, WithoutAFolderOfItsOwnImagesComeThroughTheGuisFolder) {
    const std::vector<imagetest::Rgba> red(4 * 2, {255, 0, 0, 255});
    dir.write("red.bmp", imagetest::bmp24(4, 2, red));
    GuiContext context;
    GuiContext* before = installGui(&context);
    context.setVfsRoot(dir.path().string());
    // Takes away the folder set by the fixture, so the file can now be found only through the
    // installed GuiContext.
    r.useVfs(nullptr);
    const Style s = withImage("red.bmp");
    const std::string err = threeFrames({&s});
    // The context is a local, so the previous one is put back before the test can end and leave a
    // dangling pointer installed.
    installGui(before);
    EXPECT_NE(s.image.get()->texture, nullptr) << err;
    EXPECT_EQ(s.image.get()->size, vec2i(4, 2));
}

TEST_F(StyleImageTest, UnreadableImagesAreReportedOnceAndDrawnWithout) {
    // Starts with the bitmap signature "BM" but is no bitmap, so this file is found and then fails
    // to decode, while missing.png already fails to open.
    dir.write("junk.bmp", {'B', 'M', 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    const Style missing = withImage("missing.png");
    const Style junk = withImage("junk.bmp");
    const std::string err = threeFrames({&missing, &junk});
    EXPECT_EQ(occurrences(err, "Could not load 'missing.png'\n"), 1u) << err;
    EXPECT_EQ(occurrences(err, "Could not load 'junk.bmp'\n"), 1u) << err;
    // The failure is remembered in the image, which is how three frames lead to a single message.
    EXPECT_TRUE(missing.image.get()->loadFailed);
    EXPECT_EQ(missing.image.get()->texture, nullptr);
    // The fill is still drawn, untextured.
    EXPECT_EQ(fake.count("DrawArrays"), 3u);
    const Log log = fake.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), call("Enable", GL_TEXTURE_2D)), 0);
    EXPECT_EQ(fake.count("BindTexture"), 0u);
    EXPECT_EQ(fake.count("TexImage2D"), 0u);
}

TEST_F(StyleImageTest, AnImageLargerThanAPageIsAnErrorNamingIt) {
    // 600 pixels exceed the 512 wide page although the height of 10 would fit: one side is enough
    // to refuse the image.
    dir.write("wide.bmp", imagetest::bmp24(600, 10, std::vector<imagetest::Rgba>(6000)));
    const Style s = withImage("wide.bmp");
    try {
        // No rect is drawn: the error comes from setting the style, since that is where the image
        // is loaded and placed.
        r.style(&s);
        FAIL() << "no error";
    } catch (const LumeraException& e) {
        EXPECT_STREQ(e.what(),
                     "The style image 'wide.bmp' is 600 x 10 pixels: larger than the 512 x 512 "
                     "pages of the icon cache");
    }
    EXPECT_EQ(s.image.get()->texture, nullptr);
    EXPECT_EQ(fake.count("TexImage2D"), 0u) << "no page opened";
}

// ---- the cost of a frame

// The frame the allocation test and the benchmark draw: styled rects with borders, lines,
// points, quads and a user callback.
void drawFrame(Renderer& r, const Style& s) {
    // The frame has to leave the renderer as it found it, or a second one would not be identical:
    // the clip is pushed and popped, the blend mode goes back to Normal, and the callback resets
    // the line width during the flush.
    r.resetClipping();
    r.style(&s);
    // Each rect records a fill and then border lines. The kinds alternate, so these rects do not
    // merge, and they fill many records.
    for (int i = 0; i < 50; ++i) r.rect(Rect(0, static_cast<float>(i), 100, 10));
    r.style(nullptr);
    r.pushClipRect();
    r.clipRect(Rect(0, 0, 300, 200));
    for (int i = 0; i < 20; ++i) r.line(vec2(0, 0), vec2(static_cast<float>(i), 10), 2);
    r.point(vec2(3, 3), 5);
    r.setBlendMode(BlendingMode::SubpixelText);
    for (int i = 0; i < 40; ++i) r.vertex(vec2(static_cast<float>(i), 1));
    r.setBlendMode(BlendingMode::Normal);
    // Captures a single pointer, which keeps the callable small. It undoes the width of 5 left by
    // the point, but not before the flush runs it.
    r.direct([p = &r](GuiRenderer&) { p->lineWidth = 1; });
    r.popClipRect();
}

TEST(RendererAllocations, ASecondIdenticalFrameAllocatesNothing) {
    // A recorder would allocate for its log and spoil the count, so this test uses functions that
    // do nothing.
    qk::zof::NoOpGL noop;
    qk::zof::GLHandle handle;
    Renderer r;
    r.gl = handle.toGL();
    r.viewportSize = vec2i(640, 480);
    Style s = solidStyle(vec4(0.2f, 0.3f, 0.4f, 1));
    s.border.set(Border{1, vec4(0, 0, 0, 1)});
    // The first frame may allocate: it grows the records and their arrays, which the flush then
    // keeps for the next one.
    drawFrame(r, s);
    r.flush();

    qk::test::AllocationCounter recording;
    drawFrame(r, s);
    EXPECT_EQ(recording.count(), 0) << "recording";
    // Saved before the flush, which sets the count to 0.
    const int batches = r.batchCount;
    qk::test::AllocationCounter flushing;
    r.flush();
    EXPECT_EQ(flushing.count(), 0) << "flushing";
    // Makes sure that the frame really held a fair number of batches; a frame that recorded
    // nothing would allocate nothing either.
    EXPECT_GT(batches, 5);
}

TEST_F(RendererTest, TenThousandSameStyleRectsAreOneDrawCall) {
    const Style s = solidStyle(vec4(1, 1, 1, 1));
    r.style(&s);
    // The style has no border, so nothing comes between the fills and they all join: 10000 * 6 =
    // 60000 vertices. The remainder keeps the rects inside the 640 pixel window.
    for (int i = 0; i < 10000; ++i) r.rect(Rect(static_cast<float>(i % 600), 0, 5, 5));
    EXPECT_EQ(r.batchCount, 1);
    EXPECT_EQ(batch(0).vertices.size(), 60000u);
    r.flush();
    EXPECT_EQ(fake.count("DrawArrays"), 1u);
}

}  // namespace
}  // namespace qk::lumera
