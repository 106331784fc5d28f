// The tiled image drawn into a real window (Xvfb with Mesa), beside a plain widget whose style
// background is the same image: both show the image upright.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "qk/image/Loader.hpp"
#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/lumera/backend/gl/Style.hpp"
#include "qk/lumera/widgets/HBox.hpp"
#include "qk/lumera/widgets/HTiledImage.hpp"
#include "qk/zof/backend/native/Win32.hpp"
#include "support/ImageFiles.hpp"
#include "support/lumera/LayoutPasses.hpp"

namespace qk::lumera {
namespace {

using Rgb = std::array<int, 3>;

// Fails when the tile quads and the style background disagree about which way is up, because both
// are read back at the same heights from one frame.
TEST(HTiledImageDisplay, TheTilesShowTheImageUprightAsAStyleBackgroundDoes) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
    imagetest::TempDir dir;
    // Sixteen rows of 16 pixels, the top row first. The loop below recolours entries 0 to 127,
    // which are rows 0 to 7, so the upper half is red and the lower half stays blue.
    std::vector<imagetest::Rgba> picture(16 * 16, {0, 0, 255, 255});  // blue below
    for (int i = 0; i < 16 * 8; ++i) picture[static_cast<std::size_t>(i)] = {255, 0, 0, 255};
    dir.write("updown.bmp", imagetest::bmp24(16, 16, picture));
    qk::DirectoryFolder folder(dir.path());

    qk::zof::GLWindow window;
    window.create();
    Renderer renderer;
    renderer.gl = window.getGL();
    renderer.viewportSize =
        vec2i(static_cast<int>(window.width()), static_cast<int>(window.height()));
    // The renderer holds a pointer to the folder, so the folder is declared first and outlives it.
    renderer.useVfs(&folder);

    // Side by side, 64 x 64 each: the tiled image, then the plain widget.
    const auto row = makeWidget<HBox>();
    const auto tiles = makeWidget<HTiledImage>();
    tiles->userSize(vec2(64, 64));
    tiles->file("updown.bmp");
    // 64 pixels of 16-pixel tiles make four whole tiles, each stretched from 16 to 64 high, so red
    // meets blue at y = 32.
    tiles->tiledWidth(64);
    const auto plain = makeWidget<Widget>();
    plain->userSize(vec2(64, 64));
    auto background = std::make_shared<Style>();
    BackgroundStyle white;
    white.color = vec4(1, 1, 1, 1);
    background->background.set(white);
    background->image.set(std::make_shared<ImageStyle>("updown.bmp"));
    plain->registerStyle("normal", background);
    plain->enableStyle("normal");
    row->addChild(*tiles);
    row->addChild(*plain);
    test::runLayoutPasses(*row);

    const qk::zof::GL gl = window.getGL();
    // A scissor rectangle would also limit the clear and leave old pixels outside it.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    renderer.resetClipping();
    RenderEvent render(renderer);
    row->treeHandleEvent(render);
    renderer.flush();

    const auto pixel = [&](int x, int y) {
        std::array<GLubyte, 4> rgba{};
        gl.Finish();
        gl.ReadBuffer(GL_BACK);
        // OpenGL counts rows from the bottom and the layout from the top: y = 10 in a viewport 480
        // high is row 469.
        gl.ReadPixels(x, renderer.viewportSize.y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      rgba.data());
        return Rgb{rgba[0], rgba[1], rgba[2]};
    };
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    // The middles of tiles 0 and 2, well away from any seam.
    for (const int x : {8, 40}) {
        EXPECT_EQ(pixel(x, 10), red) << "tile " << x / 16 << ": the top is red";
        EXPECT_EQ(pixel(x, 54), blue) << "tile " << x / 16 << ": the bottom is blue";
    }
    EXPECT_EQ(pixel(96, 10), red) << "the style background: the top is red";
    EXPECT_EQ(pixel(96, 54), blue) << "the style background: the bottom is blue";
    // The two widgets end at x = 128, so this pixel keeps the clear colour.
    EXPECT_EQ(pixel(140, 10), (Rgb{0, 0, 0})) << "nothing beyond the two";
}

}  // namespace
}  // namespace qk::lumera
