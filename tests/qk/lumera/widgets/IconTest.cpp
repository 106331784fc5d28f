// Icons drawn by the OpenGL renderer without a display: it loads their images through the
// GUI's folder into the icon cache and draws them over the recording stand-in of OpenGL.
#include "qk/lumera/widgets/Icon.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/zof/testing/RecordingGL.hpp"
#include "support/ImageFiles.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"

namespace qk::lumera {
namespace {

// An icon in a box, its images "one.bmp" (4 by 2) and "two.bmp" (6 by 3) in the GUI's
// folder, drawn by a renderer whose OpenGL is the recording stand-in.
class IconFrames {
public:
    explicit IconFrames(std::string_view iconProps) {
        dir.write("one.bmp", imagetest::bmp24(4, 2, std::vector<imagetest::Rgba>(8)));
        dir.write("two.bmp", imagetest::bmp24(6, 3, std::vector<imagetest::Rgba>(18)));
        d.gui.setVfsRoot(dir.path().string());
        d.useConfig("new HBox box { new Icon icon { " + std::string(iconProps) + " } }");
        fake.install();
        r.gl = handle.toGL();
        r.viewportSize = vec2i(640, 480);
    }

    // One frame drawn and flushed; the textures its batches drew with.
    std::vector<Texture*> frame() {
        d.clock.advance(1.0 / 60);
        test::capturedStdout([&] {
            d.begin();
            d.end();
        });
        d.gui.render(r);
        std::vector<Texture*> drawn;
        for (int i = 0; i < r.batchCount; ++i)
            if (Texture* t = r.batches[static_cast<std::size_t>(i)].texture) drawn.push_back(t);
        r.flush();
        return drawn;
    }

    Icon& icon() { return dynamic_cast<Icon&>(*d.gui.root()->get("box.icon").widget()); }
    // The image of the icon's effective style, null without one.
    const ImageStyle* shown() {
        const Style& s = icon().style();
        return s.image.isSet() ? s.image.get().get() : nullptr;
    }

    imagetest::TempDir dir;
    test::FrameDriver d;
    qk::zof::RecordingGL fake;
    qk::zof::GLHandle handle;
    Renderer r;
};

TEST(Icons, TheIndexedImageIsDrawnAndSizesTheIconOnceLoaded) {
    struct Case {
        const char* what;
        const char* props;
        const char* file;  // null: no image
        vec2 size;
    };
    const Case cases[] = {
        {"the second of two",
         "addIcon = \"one.bmp\"; addIcon = \"two.bmp\"; iconIndex = 1;",
         "two.bmp",
         {6, 3}},
        {"an index given before its image was added",
         "iconIndex = 1; addIcon = \"one.bmp\"; addIcon = \"two.bmp\";",
         "two.bmp",
         {6, 3}},
        {"no image at all", "", nullptr, {0, 0}},
        {"an index beyond the list", "addIcon = \"one.bmp\"; iconIndex = 1;", nullptr, {0, 0}},
        {"a negative index", "addIcon = \"one.bmp\"; iconIndex = -1;", nullptr, {0, 0}},
    };
    for (const Case& c : cases) {
        IconFrames f(c.props);
        f.frame();
        EXPECT_EQ(f.icon().minSize(), c.size) << c.what << ": loaded by the first drawn frame";
        const std::vector<Texture*> drawn = f.frame();
        EXPECT_EQ(f.icon().size(), c.size) << c.what;
        if (c.file == nullptr) {
            EXPECT_EQ(f.shown(), nullptr) << c.what;
            EXPECT_TRUE(drawn.empty()) << c.what;
            continue;
        }
        ASSERT_NE(f.shown(), nullptr) << c.what;
        EXPECT_EQ(f.shown()->file, c.file) << c.what;
        EXPECT_EQ(drawn, std::vector<Texture*>{f.shown()->texture}) << c.what;
        for (const auto& other : f.icon().icons()) {
            if (other.get() == f.shown()) continue;
            EXPECT_EQ(other->texture, nullptr) << c.what << ": an image not shown is not loaded";
        }
    }
}

TEST(Icons, AStateComingAndGoingLeavesTheImageInPlace) {
    IconFrames f(
        "addIcon = \"one.bmp\"; addIcon = \"two.bmp\"; iconIndex = 1;"
        "style.hover = { color = red; deactivation = 0.01; }");
    f.frame();
    Icon& icon = f.icon();
    icon.enableStyle("hover");
    EXPECT_EQ(f.frame().size(), 1u);
    ASSERT_NE(f.shown(), nullptr);
    EXPECT_EQ(f.shown()->file, "two.bmp");
    icon.disableStyle("hover");
    const std::vector<Texture*> drawn = f.frame();
    EXPECT_TRUE(icon.styleRecords().empty()) << "the hover state is done: blended afresh";
    ASSERT_NE(f.shown(), nullptr);
    EXPECT_EQ(f.shown()->file, "two.bmp");
    EXPECT_EQ(drawn, std::vector<Texture*>{f.shown()->texture});
    EXPECT_EQ(icon.size(), vec2(6, 3));
}

}  // namespace
}  // namespace qk::lumera
