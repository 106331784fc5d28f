// The OpenGL renderer drawing into a real window (Xvfb with Mesa), read back pixel by pixel.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "qk/image/Loader.hpp"
#include "qk/lumera/Font.hpp"
#include "qk/lumera/Vfs.hpp"
#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/lumera/backend/gl/Style.hpp"
#include "qk/zof/backend/native/Win32.hpp"
#include "support/ImageFiles.hpp"
#include "support/lumera/RendererWindow.hpp"

namespace qk::lumera {
namespace {

using test::Rgb;

// Each test gets its own window and renderer from SetUp, then follows the same order: clear, set
// state and draw, flush, and only then read pixels back to compare.
class RendererDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so no body meets the
        // null renderer.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
        screen = std::make_unique<test::RendererWindow>();
        renderer = screen->renderer.get();
    }

    qk::zof::GL gl() const { return screen->gl(); }
    void clear(float grey) { screen->clear(grey); }
    Rgb pixel(int x, int y) { return screen->pixel(x, y); }

    static Style solid(vec4 c) {
        Style s;
        BackgroundStyle bg;
        bg.color = c;
        s.background.set(bg);
        return s;
    }

    std::unique_ptr<test::RendererWindow> screen;
    // Borrowed from screen, which owns the renderer; valid only while screen lives.
    Renderer* renderer = nullptr;
};

TEST_F(RendererDisplayTest, ARedRectIsRedAtItsCentre) {
    clear(0);
    const Style red = solid(vec4(1, 0, 0, 1));
    renderer->style(&red);
    // The arguments are two corners, not a corner and a size: the centre is ((100 + 200) / 2, (100
    // + 150) / 2) = (150, 125), the pixel read below.
    renderer->rect(Rect(100, 100, 200, 150));
    renderer->flush();
    EXPECT_EQ(pixel(150, 125), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(50, 50), (Rgb{0, 0, 0}));
}

TEST_F(RendererDisplayTest, TheOriginIsTheTopLeftPixel) {
    clear(0);
    renderer->rect(Rect(0, 0, 10, 10));  // no style: the current colour, white
    renderer->flush();
    EXPECT_EQ(pixel(0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(9, 9), (Rgb{255, 255, 255}));
    // The far edge is exclusive: a rect from 0 to 10 covers pixels 0 to 9.
    EXPECT_EQ(pixel(10, 10), (Rgb{0, 0, 0}));
    // With the y axis flipped, the square would land here, in the bottom left corner.
    EXPECT_EQ(pixel(0, renderer->viewportSize.y - 1), (Rgb{0, 0, 0}));
}

TEST_F(RendererDisplayTest, AStyleImageShowsUpright) {
    imagetest::TempDir dir;
    std::vector<imagetest::Rgba> picture(8 * 8, {0, 0, 255, 255});  // blue below
    // The first 32 of the 64 pixels are rows 0 to 3, the upper half of the picture.
    for (int i = 0; i < 8 * 4; ++i) picture[static_cast<std::size_t>(i)] = {255, 0, 0, 255};
    dir.write("updown.bmp", imagetest::bmp24(8, 8, picture));
    qk::DirectoryFolder folder(dir.path());
    renderer->useVfs(&folder);
    Style s = solid(vec4(1, 1, 1, 1));
    s.image.set(std::make_shared<ImageStyle>("updown.bmp"));

    clear(0);
    renderer->style(&s);
    renderer->rect(Rect(0, 0, 100, 100));
    renderer->flush();
    // Both samples stay well away from the colour change at y = 50, where filtering could mix red
    // and blue.
    EXPECT_EQ(pixel(50, 20), (Rgb{255, 0, 0})) << "the top half is red";
    EXPECT_EQ(pixel(50, 80), (Rgb{0, 0, 255})) << "the bottom half is blue";
}

TEST_F(RendererDisplayTest, SubpixelTextBlendsCoverageWithTheDestination) {
    const float grey = 0.5f;
    // The channels differ so that a blend using one coverage for all three would fail.
    const vec4 coverage(0.8f, 0.4f, 0.1f, 1);
    const vec4 col(1, 0.2f, 0.6f, 0.75f);
    clear(grey);
    Texture* t = renderer->createTexture(vec2i(4, 4), coverage);
    // Read back before drawing, because 0.5 has no exact 8-bit value and the blend starts from
    // what was stored.
    const Rgb dst = pixel(5, 5);
    renderer->setTexture(t);
    renderer->setBlendMode(BlendingMode::SubpixelText);
    renderer->color(col);
    // The corners run round the outline of a 40 by 40 quad centred on (40, 40); all share one
    // texture coordinate, so the coverage is uniform.
    for (const vec2 p : {vec2(20, 60), vec2(60, 60), vec2(60, 20), vec2(20, 20)}) {
        renderer->texCoord(vec2(0.5f, 0.5f));
        renderer->vertex(p);
    }
    renderer->flush();
    const Rgb got = pixel(40, 40);
    for (int k = 0; k < 3; ++k) {
        const float d = static_cast<float>(dst[static_cast<std::size_t>(k)]) / 255;
        const float cov = coverage[k], a = col.w;
        // For red the weight is 0.8 * 0.75 = 0.6, so a destination of about 0.5 gives 0.5 * 0.4 +
        // 1 * 0.6 = 0.8.
        const float want = d * (1 - cov * a) + col[k] * cov * a;
        // Two 8-bit steps of tolerance absorb the rounding of the stored values.
        EXPECT_NEAR(static_cast<float>(got[static_cast<std::size_t>(k)]) / 255, want, 2.0f / 255)
            << "channel " << k;
    }
}

TEST_F(RendererDisplayTest, TextLightsPixelsOnlyInsideItsBox) {
    // Declared before fonts, which holds its address, so it is destroyed after it.
    DiskFolder faces(QK_TEST_FONTS);
    FontMngr fonts(&faces);
    Font& f = fonts.getFont("verdana.ttf", 13);
    clear(0);
    renderer->color(vec4(1, 1, 1, 1));
    f.print(vec2(10, 10), std::string_view("Hello"));
    renderer->flush();

    // From (10, 10), textWidth by lineSkip, and the filter's spill column on either side.
    const int x0 = 10 - 2, x1 = 10 + f.textWidth(std::string_view("Hello")) + 2;
    const int y0 = 10, y1 = 10 + f.lineSkip();
    const int w = 120, h = 60, height = renderer->viewportSize.y;
    std::vector<GLubyte> rgba(static_cast<std::size_t>(w * h * 4));
    gl().Finish();
    gl().ReadBuffer(GL_BACK);
    // GL counts rows from the bottom, so starting at height - h reads the top 60 rows of the
    // viewport.
    gl().ReadPixels(0, height - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int inside = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows come bottom first.
            const GLubyte* p = &rgba[static_cast<std::size_t>(((h - 1 - y) * w + x) * 4)];
            // Any non-zero colour channel counts as lit, so faint or tinted edge pixels are
            // checked too; alpha is ignored.
            if ((p[0] | p[1] | p[2]) == 0) continue;
            const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
            (in ? inside : outside) += 1;
            EXPECT_TRUE(in) << "lit at " << x << "," << y;
        }
    EXPECT_EQ(outside, 0);
    // Without this, a run that draws no text at all would pass.
    EXPECT_GT(inside, 40);
}

}  // namespace
}  // namespace qk::lumera
