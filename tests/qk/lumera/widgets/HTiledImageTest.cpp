/*
 * Checks the quads a tiled image hands to the renderer, corner by corner, and the properties it
 * offers. The fixture puts one image into a padded box; a test names a file and a width to cover,
 * then draws frames and looks at the returned corners. The image is loaded by drawing, so its tile
 * width and texture coordinates mean something only after a frame. The remaining cases cover
 * widths and images that give no tiles, and creation by type name.
 */
#include "qk/lumera/widgets/HTiledImage.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TileRendering.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "qk/lumera/widgets/VBox.hpp"

namespace qk::lumera {
namespace {

// A tiled image 100 x 20 at (5, 7) in its parent.
class HTiledImageTest : public test::TileRendering {
protected:
    HTiledImageTest() {
        // The padding moves the image away from the origin, so a quad drawn without its offset
        // shows up in the positions.
        parent->padding(vec2(5, 7));
        image->userSize(vec2(100, 20));
        parent->addChild(*image);
    }

    std::shared_ptr<VBox> parent = makeWidget<VBox>();
    std::shared_ptr<HTiledImage> image = makeWidget<HTiledImage>();
};

TEST_F(HTiledImageTest, CoversTheWidthWithWholeTilesAndCutsTheLast) {
    writeRedOverBlue("tile.bmp", 16, 4);
    setPropertyByName<std::string>(*image, "file", "tile.bmp");
    setPropertyByName<std::int32_t>(*image, "tiledWidth", 40);
    // Naming a file does not read it: the size stays 0 until the frame below loads the image.
    EXPECT_EQ(getPropertyByName<std::int32_t>(*image, "tileWidth"), 0) << "not loaded yet";

    const std::vector<test::Corner> quads = frame(*parent);
    EXPECT_EQ(getPropertyByName<std::int32_t>(*image, "tileWidth"), 16) << err;
    const ImageStyle& tile = *image->normalStyle().image.get();
    const float ua = tile.tcMin.x, ub = tile.tcMax.x, va = tile.tcMin.y, vb = tile.tcMax.y;
    // With equal values an upright tile and a flipped one would have the same corners.
    ASSERT_LT(va, vb);
    // Tiles start at 5, 21 and 37 and the covered width ends at 45. The last is 8 of 16 pixels
    // wide, so its texture stops halfway too instead of being squeezed.
    const float uc = ua + (ub - ua) / 2;
    // Drawn once, on the way down; each tile's top edge takes the image's top row, as a
    // style background does.
    const std::vector<test::Corner> want = {
        {{5, 7}, {ua, vb}},  {{5, 27}, {ua, va}},  {{21, 27}, {ub, va}}, {{21, 7}, {ub, vb}},
        {{21, 7}, {ua, vb}}, {{21, 27}, {ua, va}}, {{37, 27}, {ub, va}}, {{37, 7}, {ub, vb}},
        {{37, 7}, {ua, vb}}, {{37, 27}, {ua, va}}, {{45, 27}, {uc, va}}, {{45, 7}, {uc, vb}},
    };
    // Stops here on a different count, since the loop indexes both lists: three tiles of four
    // corners are 12.
    ASSERT_EQ(quads.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(quads[i].position, want[i].position);
        EXPECT_EQ(quads[i].texCoord, want[i].texCoord);
    }
    // One textured quad batch in opaque white.
    const Batch& b = renderer.batches[0];
    EXPECT_EQ(b.texture, tile.texture);
    EXPECT_EQ(b.colors.front(), vec4(1, 1, 1, 1));
    EXPECT_EQ(fake.count("DrawArrays"), 1u);

    // The next frame draws the same again, no more.
    EXPECT_EQ(frame(*parent).size(), 12u);
}

TEST_F(HTiledImageTest, WidthsThatCoverNothingDrawNothing) {
    writeRedOverBlue("tile.bmp", 16, 4);
    image->file("tile.bmp");
    for (const std::int32_t w : {0, -5}) {
        image->tiledWidth(w);
        EXPECT_TRUE(frame(*parent).empty()) << w;
    }
    // Exactly one tile wide: one quad, with no empty second one after it.
    image->tiledWidth(16);
    EXPECT_EQ(frame(*parent).size(), 4u);
    // A single pixel still takes a quad, cut to that width.
    image->tiledWidth(1);
    EXPECT_EQ(frame(*parent).size(), 4u);
}

TEST_F(HTiledImageTest, AnImageWithoutWidthDrawsNothingAndReturns) {
    // A file that is not there: the renderer leaves it without a size.
    image->file("missing.bmp");
    // Tiles advance by the image's width, and steps of 0 would never reach 40. That the frame
    // returns at all is part of the test.
    image->tiledWidth(40);
    EXPECT_TRUE(frame(*parent).empty());
    EXPECT_NE(err.find("Could not load 'missing.bmp'"), std::string::npos) << err;
    EXPECT_EQ(image->tileWidth(), 0);
    EXPECT_TRUE(frame(*parent).empty());

    // A loaded image of no width.
    const auto empty = makeWidget<HTiledImage>();
    empty->userSize(vec2(100, 20));
    empty->file("flat.bmp");
    empty->tiledWidth(40);
    GlTexture texture(7);
    ImageStyle& flat = *empty->normalStyle().image.get();
    // With a texture set by hand the image counts as loaded, so this reaches the zero width by
    // another way than the failed load above.
    flat.texture = &texture;
    flat.size = vec2i(0, 4);
    flat.tcMin = vec2(0, 0);
    flat.tcMax = vec2(0, 1);
    EXPECT_TRUE(frame(*empty).empty());
}

TEST_F(HTiledImageTest, WithoutAFileThereIsNoImage) {
    EXPECT_EQ(image->file(), "");
    // With no image set the tile width reads 1, unlike the 0 of an image that is named but has no
    // size.
    EXPECT_EQ(image->tileWidth(), 1);
    image->tiledWidth(40);
    EXPECT_TRUE(frame(*parent).empty());
    image->widgetVisible(false);
    RenderEvent render(renderer);
    EXPECT_FALSE(image->handleEvent(render));
}

TEST(HTiledImage, IsMadeByNameWithItsNormalStyleOn) {
    const std::shared_ptr<Widget> w = createWidgetOfType("HTiledImage");
    auto* image = dynamic_cast<HTiledImage*>(w.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->widgetTypeName(), "HTiledImage");
    ASSERT_EQ(image->styleRecords().size(), 1u);
    // The same object, not an equal one: what is changed through normalStyle() must reach the
    // style in effect.
    EXPECT_EQ(image->styleRecords()[0].style.get(), &image->normalStyle());
    std::vector<std::string> names;
    std::vector<bool> readOnly;
    image->iterProperties([&](const Property& p) {
        names.push_back(p.name);
        readOnly.push_back(p.readOnly);
        // Returning 0 lets the iteration go on to the next property.
        return 0;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"file", "tileWidth", "tiledWidth"}));
    EXPECT_EQ(readOnly, (std::vector<bool>{false, true, false}));
    EXPECT_THROW(image->applyPropsText("tileWidth = 3;"), PropertyException);
    image->applyPropsText("file = \"a.png\"; tiledWidth = 12;");
    EXPECT_EQ(image->file(), "a.png");
    // The file name is kept in the style's image, where drawing finds it.
    EXPECT_EQ(image->normalStyle().image.get()->file, "a.png");
    EXPECT_EQ(image->tiledWidth(), 12);
}

}  // namespace
}  // namespace qk::lumera
