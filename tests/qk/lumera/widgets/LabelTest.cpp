#include "qk/lumera/widgets/Label.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qk/core/File.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera {
namespace {

using test::errorMessage;

// Labels read the stand-in faces through the context's folder; their text goes to the
// recording renderer.
class Labels : public ::testing::Test {
protected:
    Labels() { d.gui.mountDir(QK_TEST_FONTS); }

    // Where the label's text was printed: the top-left corner handed to the font, worked back
    // from the first glyph's quad. NaN when nothing was printed.
    vec2 printedAt(Label& l) {
        r.vertices.clear();
        l.render(r);
        if (r.vertices.empty()) return vec2();
        Glyph first;
        l.font()->iterGlyphs(l.text(), [&](std::size_t i, char32_t, vec2i, Glyph& g) {
            if (i == 0) first = g;
        });
        // The quad's first corner is (x + bearingX, baseline - bearingY + height), the
        // baseline size pixels below the position.
        const vec2 corner = r.vertices.front().position;
        return vec2(corner.x - static_cast<float>(first.bearingX),
                    corner.y - static_cast<float>(first.height) +
                        static_cast<float>(first.bearingY) - static_cast<float>(l.font()->size()));
    }

    test::FrameDriver d;
    test::RecordingRenderer r;
    test::CurrentFontRenderer current{&r};
};

TEST_F(Labels, ANewLabelShowsNothingInVerdanaAtThirteen) {
    const auto l = makeWidget<Label>();
    EXPECT_EQ(l->fontFace(), "verdana.ttf");
    EXPECT_EQ(l->fontSize(), 13);
    EXPECT_EQ(l->text(), "");
    EXPECT_EQ(l->halign(), 0);
    EXPECT_EQ(l->valign(), 0);
    Font& verdana = fontMngr().getFont("verdana.ttf", 13);
    EXPECT_EQ(l->font(), &verdana);
    EXPECT_EQ(l->minSize(), vec2(0, static_cast<float>(verdana.lineSkip())));
    EXPECT_GT(verdana.lineSkip(), 13);
    l->text("Travane");
    EXPECT_EQ(l->minSize(), vec2(static_cast<float>(textWidth(verdana, "Travane")),
                                 static_cast<float>(verdana.lineSkip())));
    EXPECT_EQ(textWidth(verdana, ""), 0);
}

TEST_F(Labels, FaceAndSizeEachFetchTheFontAgain) {
    const auto l = makeWidget<Label>();
    setPropertyByName<std::string>(*l, "fontFace", "DejaVuSansMono.ttf");
    EXPECT_EQ(l->font(), &fontMngr().getFont("DejaVuSansMono.ttf", 13));
    setPropertyByName<std::int32_t>(*l, "fontSize", 20);
    EXPECT_EQ(l->font(), &fontMngr().getFont("DejaVuSansMono.ttf", 20));
    EXPECT_EQ(getPropertyByName<std::string>(*l, "fontFace"), "DejaVuSansMono.ttf");
    EXPECT_EQ(getPropertyByName<std::int32_t>(*l, "fontSize"), 20);

    // A font set directly keeps the face and the size.
    Font& big = fontMngr().getFont("verdana.ttf", 30);
    setPropertyByName<Font*>(*l, "font", &big);
    EXPECT_EQ(l->font(), &big);
    EXPECT_EQ(l->fontFace(), "DejaVuSansMono.ttf");

    // A face that cannot be loaded changes nothing.
    EXPECT_THROW(l->fontFace("missing.ttf"), qk::FileException);
    EXPECT_EQ(l->fontFace(), "DejaVuSansMono.ttf");
    EXPECT_EQ(l->font(), &big);
}

// A label whose text measures a chosen width, so that the arithmetic shows.
class Measured : public Label {
public:
    vec2 minSize() override { return vec2(width, 15); }
    float width = 41;
};

TEST_F(Labels, AlignmentPlacesTheTextByItsMinimalSizeTruncatedTowardZero) {
    struct Case {
        std::int32_t halign, valign;
        float width, x;
        vec2 at;
    };
    // A box 100 by 40 at (x, 3).
    const Case cases[] = {
        {0, 0, 41, 7, vec2(7, 3)},    {1, 1, 41, 7, vec2(36, 15)},    // 29.5 and 12.5 cut
        {2, 2, 41, 7, vec2(66, 28)},  {5, -1, 41, 7, vec2(7, 3)},     // others act as 0
        {1, 0, 41, 0, vec2(29, 3)},   {1, 0, 141, 30, vec2(9, 3)},    // 9.5 cut to 9
        {1, 0, 141, 0, vec2(-20, 3)}, {2, 0, 141, 30, vec2(-11, 3)},  // -20.5 cut to -20
    };
    const auto l = makeWidget<Measured>();
    l->text("H");
    l->overrideSizeForFrame(vec2(100, 40));
    for (const Case& c : cases) {
        l->halign(c.halign);
        l->valign(c.valign);
        l->width = c.width;
        l->globalOffset(vec2(c.x, 3));
        EXPECT_EQ(printedAt(*l), c.at) << c.halign << " " << c.valign << " " << c.width;
    }
}

TEST_F(Labels, ARightAlignedTextWiderThanItsBoxStartsLeftOfIt) {
    const auto l = makeWidget<Label>();
    l->text("A text a good deal wider than its box");
    l->halign(Label::End);
    l->overrideSizeForFrame(vec2(100, 20));
    l->globalOffset(vec2(300, 10));
    const float width = static_cast<float>(textWidth(*l->font(), l->text()));
    ASSERT_GT(width, 100);
    EXPECT_EQ(printedAt(*l), vec2(std::trunc(300 + 100 - width), 10));
    EXPECT_LT(printedAt(*l).x, 300);
}

TEST_F(Labels, TextBelowTheViewIsNotPrinted) {
    const auto l = makeWidget<Label>();
    l->text("Travane");
    l->globalOffset(vec2(10, 601));
    EXPECT_FALSE(printedAt(*l).isValid());
    l->globalOffset(vec2(10, 590));
    EXPECT_EQ(printedAt(*l), vec2(10, 590));
}

TEST_F(Labels, TheDumpShowsTheText) {
    const auto l = makeWidget<Label>();
    l->text("Hi there");
    l->parentOffset(vec2(1, 2.5f));
    l->overrideSizeForFrame(vec2(40, 16));
    EXPECT_EQ(l->dumpTree("  "), "  qk.lumera.Label = 'Hi there' o[1.00, 2.50] s[40.00, 16.00]");
}

TEST_F(Labels, TheConfigurationSetsTheTextItsFontAndItsColour) {
    d.useConfig(
        "new Group g { new Label l { text = \"Lumera\"; fontSize = 20; halign = 1; "
        "style.normal = { color = red; } } }");
    // The frame's renderer draws the text too, as the OpenGL renderer does.
    test::CurrentFontRenderer frameRenderer(&d.renderer);
    test::capturedStdout([&] { d.frame(); });
    auto& l = dynamic_cast<Label&>(*d.gui.root()->get("g.l").widget());
    EXPECT_EQ(l.font(), &fontMngr().getFont("verdana.ttf", 20));
    EXPECT_EQ(l.halign(), 1);
    // Laid out at its minimal size; drawn in its style's colour.
    EXPECT_EQ(l.size(), l.minSize());
    ASSERT_FALSE(d.renderer.vertices.empty());
    EXPECT_EQ(d.renderer.vertices.front().color, vec4(1, 0, 0, 1));
}

}  // namespace
}  // namespace qk::lumera
