// Text printed through the OpenGL renderer without a display: glyphs go into its icon cache,
// quads into its batches, and clipped printing measures against its window.
#include <gtest/gtest.h>

#include <string_view>

#include "qk/lumera/Font.hpp"
#include "qk/lumera/Vfs.hpp"
#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/zof/testing/RecordingGL.hpp"

namespace qk::lumera {
namespace {

class RendererTextTest : public ::testing::Test {
protected:
    RendererTextTest() {
        fake.install();
        r.gl = handle.toGL();
        r.viewportSize = vec2i(640, 480);
        ::testing::internal::CaptureStderr();  // the cache's page and texture lines
    }
    ~RendererTextTest() override { ::testing::internal::GetCapturedStderr(); }

    Font& font() { return fonts.getFont("verdana.ttf", 13); }

    qk::zof::RecordingGL fake;
    qk::zof::GLHandle handle;
    Renderer r;
    DiskFolder folder{QK_TEST_FONTS};
    FontMngr fonts{&folder};
};

TEST_F(RendererTextTest, AWordIsOneQuadsBatchAtTheSubpixelBlendMode) {
    r.color(vec4(1, 1, 0, 1));
    font().print(vec2(10, 10), std::string_view("Hi"));
    ASSERT_EQ(r.batchCount, 1);
    const Batch& b = r.batches[0];
    EXPECT_EQ(b.kind, BatchKind::Quads);
    EXPECT_EQ(b.vertices.size(), 8u);
    EXPECT_EQ(b.blendMode, BlendingMode::SubpixelText);
    EXPECT_EQ(b.texture, r.iconCache().pageTextures.at(0));
    for (const vec4& c : b.colors) EXPECT_EQ(c, vec4(1, 1, 0, 1));
    EXPECT_EQ(r.currentBlendMode, BlendingMode::Normal) << "normal blending after the text";
    // The first print made the cache's page and uploaded both glyphs into it.
    EXPECT_EQ(fake.count("GenTextures"), 1u);
    EXPECT_EQ(fake.count("TexSubImage2D"), 2u);

    fake.clear();
    font().print(vec2(10, 30), std::string_view("Hi"));
    EXPECT_EQ(fake.count("GenTextures"), 0u);
    EXPECT_EQ(fake.count("TexSubImage2D"), 0u);
    // Nothing was drawn at the normal mode in between: the second word joins the batch.
    EXPECT_EQ(r.batchCount, 1);
    EXPECT_EQ(r.batches[0].vertices.size(), 16u);
}

TEST_F(RendererTextTest, AFirstPrintOutsideARenderPassIsAnError) {
    r.gl = qk::zof::GL{};
    EXPECT_THROW(font().print(vec2(0, 0), std::string_view("x")), LumeraException);
}

TEST_F(RendererTextTest, ClippedPrintingMeasuresAgainstTheWindow) {
    Font& f = font();
    struct Case {
        vec2i window;
        vec2 at;
        const char* text;
        PrintResult result;
    };
    const Case cases[] = {
        {{1024, 768}, {10, 700}, "x", PrintResult::Printed},
        {{1024, 768}, {900, 10}, "x", PrintResult::Printed},
        {{1024, 768}, {10, 769}, "x", PrintResult::BelowView},
        {{1024, 768}, {1025, 10}, "x", PrintResult::RightOfView},
        {{800, 600}, {10, 601}, "x", PrintResult::BelowView},
        {{800, 600}, {10, -13}, "x", PrintResult::Printed},
        {{800, 600}, {10, -14}, "x", PrintResult::AboveView},
        {{800, 600}, {801, 10}, "x", PrintResult::RightOfView},
        {{800, 600}, {10, 10}, "", PrintResult::Printed},
        // A renderer that knows no window measures against the fixed 800 x 600.
        {{0, 0}, {10, 700}, "x", PrintResult::BelowView},
        {{0, 0}, {10, 600}, "x", PrintResult::Printed},
    };
    for (const Case& c : cases) {
        r.viewportSize = c.window;
        r.batchCount = 0;
        vec2 at = c.at;
        EXPECT_EQ(f.printClipped(std::string_view(c.text), at), c.result)
            << c.window.x << "x" << c.window.y << " at " << c.at.x << "," << c.at.y;
        EXPECT_EQ(at, vec2(c.at.x, c.at.y + static_cast<float>(f.lineSkip())))
            << "every row advances one line";
        const bool drawn = c.result == PrintResult::Printed && c.text[0] != 0;
        EXPECT_EQ(r.batchCount, drawn ? 1 : 0) << c.at.x << "," << c.at.y;
    }
}

}  // namespace
}  // namespace qk::lumera
