#include "qk/lumera/widgets/Progressbar.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ScrollingFrames.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/zof/testing/RecordingGL.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/PropertyNames.hpp"

namespace qk::lumera {
namespace {

// The test configuration's progress bar, whose fill is 100 wide with a 16-pixel tile, drawn by
// the OpenGL renderer over the recording stand-in; the tile image is read through the GUI's
// folder.
class ProgressbarTest : public test::ScrollingFrames {
protected:
    ProgressbarTest() {
        fake.install();
        renderer.gl = handle.toGL();
        renderer.viewportSize = vec2i(640, 480);
    }

    void SetUp() override {
        dir.write("fill.bmp",
                  imagetest::bmp24(
                      16, 4, std::vector<imagetest::Rgba>(64, imagetest::Rgba{0, 200, 0, 255})));
        load("new Progressbar bar;");
        bar = &at<Progressbar>("bar");
    }

    // A frame drawn by the OpenGL renderer; the fill's covered width after it.
    std::int32_t drawn() {
        d.begin();
        d.end();
        d.gui.render(renderer);
        renderer.flush();
        return getPropertyByName<std::int32_t>(bar->img(), "tiledWidth");
    }

    qk::zof::RecordingGL fake;
    qk::zof::GLHandle handle;
    Renderer renderer;
    Progressbar* bar = nullptr;
};

TEST_F(ProgressbarTest, TheFillCoversThePositionInWholeTilesOrPixels) {
    ASSERT_EQ(bar->img().size().x, 100.0f);
    // Until the tile is loaded whole tiles cannot be counted: the fill stays as it is.
    setPropertyByName<float>(*bar, "position", 0.5f);
    bar->img().tiledWidth(7);
    bar->updateTiledWidth();
    EXPECT_EQ(bar->img().tiledWidth(), 7) << "the tile width reads 0";
    // The first draw loads it, and the way back up of that draw counts it.
    EXPECT_EQ(drawn(), 48);
    ASSERT_EQ(bar->img().tileWidth(), 16);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float position;
        bool smooth;
        std::int32_t covered;
    } cases[] = {
        {0.5f, false, 48}, {0.5f, true, 50},   {1.2f, false, 100}, {1.0f, false, 100},
        {0.99f, true, 99}, {0.99f, false, 96}, {0.1f, false, 0},   {nan, false, 0},
        {nan, true, 0},    {-1e30f, true, 0},  {1e30f, true, 100}, {-0.5f, false, 0},
    };
    for (const auto& c : cases) {
        setPropertyByName<float>(*bar, "position", c.position);
        setPropertyByName<bool>(*bar, "smooth", c.smooth);
        EXPECT_EQ(drawn(), c.covered) << c.position << (c.smooth ? " smooth" : "");
    }
}

TEST_F(ProgressbarTest, TheFillIsDrawnInTiles) {
    bar->position(0.5f).smooth(true);
    drawn();
    d.begin();
    d.end();
    d.gui.render(renderer);
    // Four tiles, the last of 2 pixels: 16 corners in one textured quad batch.
    std::vector<vec2> corners;
    for (int i = 0; i < renderer.batchCount; ++i) {
        const Batch& b = renderer.batches[static_cast<std::size_t>(i)];
        if (b.kind == BatchKind::Quads)
            corners.insert(corners.end(), b.vertices.begin(), b.vertices.end());
    }
    renderer.flush();
    ASSERT_EQ(corners.size(), 16u);
    EXPECT_EQ(corners[12], vec2(48, 0));
    EXPECT_EQ(corners.back(), vec2(50, 0));
}

TEST_F(ProgressbarTest, IsMadeByNameWithItsProperties) {
    const std::vector<std::string> names = test::propertyNames(*bar);
    EXPECT_EQ(names, (std::vector<std::string>{"position", "smooth"}));
    EXPECT_EQ(bar->widgetTypeName(), "Progressbar");
    EXPECT_FALSE(bar->smooth());
    EXPECT_EQ(bar->position(), 0.0f);
    EXPECT_EQ(bar->getSub("img"), nullptr) << "taken out of the table";
    EXPECT_EQ(
        test::errorMessage([&] {
            load("widget Progressbar { new Dummy img; img = sub(img); } new Progressbar bad;");
        }),
        "Custom widget 'Progressbar': the part 'img' is a qk.lumera.Dummy, not a "
        "qk.lumera.HTiledImage");
}

}  // namespace
}  // namespace qk::lumera
