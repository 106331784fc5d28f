// The code editor with the real editing component, painting through the host's surface onto
// the recording renderer: what a person would see, read back from the fills and glyph quads.
#include "qk/lumera/widgets/CodeEditor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WidgetDriver.hpp"
#include "qk/lumera/Font.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/InputInjector.hpp"
#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera {
namespace {

using test::Op;

constexpr float width = 300, height = 160;
const vec2 at(20, 10);  // the widget's global offset

vec4 rgb(OrvoColour c, float alpha = 1) { return LumeraSurface::colourOf(c, alpha); }

struct Fill {
    vec4 colour;
    Rect rect;  // widget coordinates
};

struct Quad {
    vec4 colour;
    Rect box;  // window coordinates
};

class CodeEditorPaint : public ::testing::Test {
protected:
    CodeEditorPaint() {
        test::capturedStdout([&] { editor = makeWidget<CodeEditor>(d.clock); });
        editor->overrideSizeForFrame(vec2(width, height));
        editor->globalOffset(at);
        const Font& f = LumeraSurface::fontForSize();
        lineHeight = f.ascender() - f.descender();
        spaceWidth = LumeraSurface::fontForSize().textWidth(" ");
    }

    // One paint, as the widget's render in a frame does it, at the widget's offset.
    void paint() {
        d.renderer.offset(at);
        d.renderer.clearLog();
        editor->render(d.renderer);
    }

    std::vector<Fill> fills() const {
        std::vector<Fill> out;
        vec4 colour(1, 1, 1, 1);
        for (const test::Call& c : d.renderer.calls) {
            if (c.op == Op::Color) colour = c.color;
            if (c.op == Op::Rect) out.push_back(Fill{colour, c.rect});
        }
        return out;
    }
    std::vector<Fill> fillsOf(vec4 colour) const {
        std::vector<Fill> out;
        for (const Fill& f : fills())
            if (f.colour == colour) out.push_back(f);
        return out;
    }
    // The glyph quads, four vertices each.
    std::vector<Quad> glyphs(vec4 colour) const {
        std::vector<Quad> out;
        const auto& v = d.renderer.vertices;
        for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
            if (!(v[i].color == colour)) continue;
            Rect box(v[i].position, v[i].position);
            for (std::size_t k = i; k < i + 4; ++k) {
                box.min.x = std::min(box.min.x, v[k].position.x);
                box.min.y = std::min(box.min.y, v[k].position.y);
                box.max.x = std::max(box.max.x, v[k].position.x);
                box.max.y = std::max(box.max.y, v[k].position.y);
            }
            out.push_back(Quad{colour, box});
        }
        return out;
    }
    // The text row a glyph is drawn in.
    int rowOf(const Quad& q) const {
        return static_cast<int>((q.box.max.y - at.y - 1) / static_cast<float>(lineHeight));
    }

    bool key(KeySym k, std::uint32_t unicode = 0xFFFF, std::uint32_t mods = 0) {
        KeyboardEvent e(k, true, unicode, mods);
        e.goingDown = true;
        return editor->handleEvent(e);
    }
    void focus() {
        GainFocusEvent e;
        editor->handleEvent(e);
    }
    std::string lines(int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "line " + std::to_string(i + 1) + "\n";
        return text;
    }

    test::WidgetDriver d;
    std::shared_ptr<CodeEditor> editor;
    int lineHeight = 0;
    int spaceWidth = 0;
};

TEST_F(CodeEditorPaint, TheFactoryMakesItAndTheTextGoesInAndOut) {
    std::shared_ptr<Widget> w;
    test::capturedStdout([&] { w = createWidgetOfType("CodeEditor"); });
    ASSERT_NE(dynamic_cast<CodeEditor*>(w.get()), nullptr);

    EXPECT_EQ(editor->getText(), "");
    editor->setText("int x = 1;");
    editor->insertText(4, "y");
    EXPECT_EQ(editor->getText(), "int yx = 1;");
    // Typed through the widget: a character outside ASCII a byte at a time, Return a command.
    editor->setText("");
    key(keySymOf('e'), 0xE9);
    key(KeySym::Return, '\r');
    key(keySymOf('c'), 0x03, 0x40);
    key(KeySym::Tab, '\t');
    EXPECT_EQ(editor->getText(), "\xC3\xA9\n\t");
    editor->gotoLine(0);
    key(keySymOf('z'), 'z');
    EXPECT_EQ(editor->getText(), "z\xC3\xA9\n\t");
}

TEST_F(CodeEditorPaint, MarginNumbersTextAndTheCaretLineBand) {
    editor->setText("int x = 1;\ny");
    // A clip left over from earlier drawing on the surface does not reach this paint.
    orvo().getOrvoFuncsStruct()->setClip(editor->surface, OrvoRect{0, 0, 1, 1});
    paint();
    const std::vector<test::Call> clips = d.renderer.callsOf(Op::ClipRect);
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ(clips.front().rect, Rect(at.x, at.y, at.x + 30, at.y + height));

    // The number margin, the blank margin, the text area, the band behind line 1.
    const std::vector<Fill> all = fills();
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[0].colour, rgb(0x383838));
    EXPECT_EQ(all[0].rect, Rect(0, 0, 30, height));
    EXPECT_EQ(all[1].colour, rgb(0x2D2D2D));
    EXPECT_EQ(all[1].rect, Rect(30, 0, 40, height));
    EXPECT_EQ(all[2].rect, Rect(40, 0, width, height));
    const std::vector<Fill> band = fillsOf(rgb(0x303030));
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].rect, Rect(40, 0, width, static_cast<float>(lineHeight)));

    // "1" and "2", one in each row, right-aligned in the number margin.
    const std::vector<Quad> numbers = glyphs(rgb(0xB0B0B0));
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(rowOf(numbers[0]), 0);
    EXPECT_EQ(rowOf(numbers[1]), 1);
    for (const Quad& q : numbers) EXPECT_LT(q.box.max.x, at.x + 30);

    // "int" in the colour of keyword list 1, from x 40 of the widget.
    const std::vector<Quad> keyword = glyphs(rgb(0xE9DB8B));
    ASSERT_EQ(keyword.size(), 3u);
    EXPECT_GE(keyword[0].box.min.x, at.x + 40);
    EXPECT_LE(keyword[0].box.min.x, at.x + 42);
    // 1 as a number; ';' and '=' as operators.
    EXPECT_EQ(glyphs(rgb(0xD37CAE)).size(), 1u);
    EXPECT_EQ(glyphs(rgb(0xB4F1EB)).size(), 2u);
    // No caret without the focus.
    EXPECT_TRUE(fillsOf(rgb(0xF0E080)).empty());
    EXPECT_EQ(d.renderer.clipDepth(), 0u);
}

TEST_F(CodeEditorPaint, TheSelectionIsWhiteAtItsAlphaAndTheCaretOnePixelWide) {
    editor->setText("abc def");
    focus();
    key(KeySym::Right, 0xFFFF, 1);
    key(KeySym::Right, 0xFFFF, 1);
    paint();
    const std::vector<Fill> selection = fillsOf(rgb(0xFFFFFF, 70 / 255.0f));
    ASSERT_EQ(selection.size(), 1u);
    const float twoChars = static_cast<float>(LumeraSurface::fontForSize().textWidth("ab"));
    EXPECT_EQ(selection[0].rect, Rect(40, 0, 40 + twoChars, static_cast<float>(lineHeight)));
    const std::vector<Fill> caret = fillsOf(rgb(0xF0E080));
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_EQ(caret[0].rect, Rect(40 + twoChars, 0, 41 + twoChars, static_cast<float>(lineHeight)));
}

TEST_F(CodeEditorPaint, ATabIsFourSpacesWide) {
    editor->setText("\tx\n    x\nx");
    paint();
    const std::vector<Quad> xs = glyphs(rgb(0xFFFFFF));
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_EQ(xs[0].box.min.x, xs[1].box.min.x);
    EXPECT_EQ(xs[0].box.min.x, xs[2].box.min.x + static_cast<float>(4 * spaceWidth));
    // No glyph for the tab itself: the component hands the surface no control bytes.
    EXPECT_EQ(d.renderer.vertices.size(), 4u * (3 + 3));
}

TEST_F(CodeEditorPaint, OnlyTheVisibleLinesArePainted) {
    editor->setText(lines(100));
    paint();
    std::set<int> rows;
    for (const Quad& q : glyphs(rgb(0xB0B0B0))) {
        rows.insert(rowOf(q));
        EXPECT_LT(q.box.min.y, at.y + height);
    }
    const int visible = (static_cast<int>(height) + lineHeight - 1) / lineHeight;
    EXPECT_EQ(static_cast<int>(rows.size()), visible);
    EXPECT_EQ(*rows.rbegin(), visible - 1);
}

TEST_F(CodeEditorPaint, TheViewFollowsTheCaretPastTheBottomAndTheRightEdge) {
    editor->setText(lines(30) + std::string(120, 'w') + "\n");
    focus();
    paint();
    for (int i = 0; i < 30; ++i) key(KeySym::Down);
    paint();
    // The caret's line came into view at the bottom.
    const std::vector<Fill> band = fillsOf(rgb(0x303030));
    ASSERT_EQ(band.size(), 1u);
    EXPECT_GT(band[0].rect.min.y, 0);
    EXPECT_LE(band[0].rect.max.y, height + lineHeight);
    EXPECT_EQ(fillsOf(rgb(0xF0E080)).size(), 1u);

    key(KeySym::End);
    paint();
    const std::vector<Fill> caret = fillsOf(rgb(0xF0E080));
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_GE(caret[0].rect.min.x, 40);
    EXPECT_LT(caret[0].rect.min.x, width);
}

TEST_F(CodeEditorPaint, AWheelScrollStaysAtTheNextPaints) {
    editor->setText(lines(50));
    paint();
    ASSERT_EQ(fillsOf(rgb(0x303030)).size(), 1u);
    MouseButtonEvent notch(vec2(50, 50), true, 16);
    notch.goingDown = true;
    EXPECT_FALSE(editor->handleEvent(notch));
    for (int i = 0; i < 2; ++i) {
        paint();
        // Line 1, with the caret and its band, is three lines above the view now.
        EXPECT_TRUE(fillsOf(rgb(0x303030)).empty());
        std::set<int> rows;
        for (const Quad& q : glyphs(rgb(0xB0B0B0))) rows.insert(rowOf(q));
        EXPECT_EQ(*rows.begin(), 0);
    }
    MouseButtonEvent back(vec2(50, 50), true, 8);
    back.goingDown = true;
    editor->handleEvent(back);
    paint();
    EXPECT_EQ(fillsOf(rgb(0x303030)).size(), 1u);
}

// Through whole frames: built from a configuration, placed by the layout, clicked into and
// typed at through queued input, drawn by the frame's render pass at its global offset.
TEST(CodeEditorFrames, ItIsPlacedFocusedTypedIntoAndDrawnWhereTheLayoutPutIt) {
    test::WidgetDriver d;
    d.useConfig(
        "new VBox top { padding = 10 20; size = 320 200; "
        "[hexpand hfill vexpand vfill] new CodeEditor ed; }");
    d.quietFrame();
    auto& e = d.widget<CodeEditor>("top.ed");
    const vec2 g = e.globalOffset();
    ASSERT_GT(g.x, 0);
    ASSERT_GT(e.size().y, 0);
    test::InputInjector in(d.gui);
    in.move(static_cast<int>(g.x) + 100, static_cast<int>(g.y) + 5).press().release();
    in.key(keySymOf('a'), true, 'a').key(keySymOf('a'), false, 'a');
    d.quietFrame();
    EXPECT_EQ(e.getText(), "a");
    EXPECT_FALSE(e.releaseHandlerInstalled);

    const std::vector<test::Call> clips = d.renderer.callsOf(Op::ClipRect);
    ASSERT_FALSE(clips.empty());
    const auto own = std::find_if(clips.begin(), clips.end(), [&](const test::Call& c) {
        return c.rect == Rect(g.x, g.y, g.x + 30, g.y + e.size().y);
    });
    EXPECT_NE(own, clips.end());
    // The caret, after "a", in the widget's coordinates.
    bool caret = false;
    vec4 colour(1, 1, 1, 1);
    const float a = static_cast<float>(LumeraSurface::fontForSize().textWidth("a"));
    for (const test::Call& c : d.renderer.calls) {
        if (c.op == Op::Color) colour = c.color;
        if (c.op == Op::Rect && colour == rgb(0xF0E080)) caret = c.rect.min.x == 40 + a;
    }
    EXPECT_TRUE(caret);
}

}  // namespace
}  // namespace qk::lumera
