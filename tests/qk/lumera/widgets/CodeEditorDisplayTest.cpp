// The code editor as a person sees it: the real editing component, loaded as the program loads
// it, typed into and clicked through injected input, drawn by the OpenGL renderer into a real
// window (Xvfb with Mesa) and read back pixel by pixel. Text is drawn with sub-pixel
// anti-aliasing, so the rules look at areas and at colour balance, not at single glyph pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qk/lumera/Font.hpp"
#include "qk/lumera/widgets/CodeEditor.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/InputInjector.hpp"
#include "support/lumera/RendererWindow.hpp"

namespace qk::lumera {
namespace {

using test::Rgb;

constexpr int width = 400, height = 240;
constexpr int textLeft = 40;

Rgb rgbOf(OrvoColour c) {
    return Rgb{static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
               static_cast<int>(c & 0xFF)};
}

int distance(Rgb a, Rgb b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

class CodeEditorLook : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
        screen = std::make_unique<test::RendererWindow>();
        d.gui.mountDir(QK_TEST_FONTS);
        d.useConfig("new Group root { size = " + std::to_string(width) + " " +
                    std::to_string(height) +
                    "; [hexpand hfill vexpand vfill] new CodeEditor ed; }");
        frame();
        editor = dynamic_cast<CodeEditor*>(d.gui.root()->get("root.ed").widget());
        ASSERT_NE(editor, nullptr);

        ASSERT_EQ(editor->size(), vec2(width, height));
        const Font& f = LumeraSurface::fontForSize();
        lineHeight = f.ascender() - f.descender();
    }

    // A frame without drawing: input delivered, layout and time updated.
    void frame() {
        test::capturedStdout([&] {
            d.clock.advance(1.0 / 60);
            d.begin();
            d.end();
        });
    }
    // The GUI as the last frame left it, on black.
    void show() {
        screen->clear(0.0f);
        d.gui.render(*screen->renderer);
        screen->renderer->flush();
    }
    Rgb pixel(int x, int y) { return screen->pixel(x, y); }
    int rowTop(int row) const { return row * lineHeight; }

    void click(int x, int y) {
        test::InputInjector(d.gui).move(x, y).press().release();
        frame();
    }
    void type(std::string_view text) {
        test::InputInjector in(d.gui);
        for (const char c : text) {
            const KeySym k = c == ' ' ? KeySym::space : keySymOf(c);
            in.key(k, true, static_cast<unsigned char>(c))
                .key(k, false, static_cast<unsigned char>(c));
        }
        frame();
    }
    void press(KeySym k, std::uint32_t unicode = 0xFFFF, std::uint32_t mods = 0) {
        test::InputInjector(d.gui).key(k, true, unicode, mods).key(k, false, unicode, mods);
        frame();
    }

    // Whether some pixel of the box is within tolerance of colour.
    bool anyNear(int x0, int y0, int x1, int y1, Rgb colour, int tolerance) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (distance(pixel(x, y), colour) <= tolerance) return true;
        return false;
    }
    bool allNear(int x0, int y0, int x1, int y1, Rgb colour, int tolerance) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (distance(pixel(x, y), colour) > tolerance) return false;
        return true;
    }
    std::vector<Rgb> block(int x0, int y0, int x1, int y1) {
        std::vector<Rgb> out;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) out.push_back(pixel(x, y));
        return out;
    }

    std::unique_ptr<test::RendererWindow> screen;
    test::FrameDriver d;
    CodeEditor* editor = nullptr;
    int lineHeight = 0;
};

TEST_F(CodeEditorLook, TypedCodeShowsNumbersKeywordColourBandCaretAndSelection) {
    click(200, 100);
    type("int x = 1;");
    press(KeySym::Return, '\r');
    type("y");
    EXPECT_EQ(editor->getText(), "int x = 1;\ny");
    show();

    // Margin digits near their grey on the margin's background, at lines 1 and 2 only.
    const Rgb digit = rgbOf(0xB0B0B0);
    const Rgb margin = rgbOf(0x383838);
    for (int row = 0; row < 2; ++row)
        EXPECT_TRUE(anyNear(0, rowTop(row), 30, rowTop(row + 1), digit, 60)) << row;
    EXPECT_TRUE(allNear(0, rowTop(2), 30, height, margin, 3));

    // "int": its ink leans to the keyword colour's yellow, not to white's grey.
    const int intWidth = LumeraSurface::fontForSize().textWidth("int");
    long warm = 0;
    int ink = 0;
    for (int y = rowTop(0); y < rowTop(1); ++y) {
        for (int x = textLeft; x < textLeft + intWidth; ++x) {
            const Rgb p = pixel(x, y);
            if (distance(p, rgbOf(0x2D2D2D)) < 60) continue;
            warm += p[0] - p[2];
            ++ink;
        }
    }
    ASSERT_GT(ink, 10);
    EXPECT_GT(warm / ink, 30);

    // The caret's line, line 2, has the band; line 1 the editor's background.
    EXPECT_TRUE(allNear(200, rowTop(1), width, rowTop(2), rgbOf(0x303030), 3));
    EXPECT_TRUE(allNear(200, rowTop(0), width, rowTop(1), rgbOf(0x2D2D2D), 3));

    // A click between "in" and "t", nearer the boundary after "in": the caret, one pixel wide.
    Font& f = LumeraSurface::fontForSize();
    const int in = f.textWidth("in");
    const int intX = f.textWidth("int");
    const int clickX = textLeft + in + (intX - in) / 2 - 1;
    click(clickX, rowTop(0) + lineHeight / 2);
    show();
    const Rgb caret = rgbOf(0xF0E080);
    int caretPixels = 0;
    for (int y = rowTop(0); y < rowTop(1); ++y) {
        if (distance(pixel(textLeft + in, y), caret) <= 6) ++caretPixels;
        EXPECT_GT(distance(pixel(textLeft + in + 1, y), caret), 6);
        EXPECT_GT(distance(pixel(textLeft + in - 1, y), caret), 6);
    }
    EXPECT_GE(caretPixels, lineHeight / 2);

    // Shift+Down selects to line 2: white at 70/255 over the background, here past the end of
    // line 1 where the selected line end shows.
    test::InputInjector(d.gui)
        .key(KeySym::Shift_L, true)
        .key(KeySym::Down, true, 0xFFFF, 1)
        .key(KeySym::Down, false, 0xFFFF, 1)
        .key(KeySym::Shift_L, false);
    frame();
    show();
    const int lineEnd = textLeft + f.textWidth("int x = 1;");
    const int blend = (255 * 70 + 0x2D * (255 - 70) + 127) / 255;
    const Rgb selected{blend, blend, blend};
    EXPECT_TRUE(allNear(lineEnd + 1, rowTop(0) + 1, lineEnd + 3, rowTop(1) - 1, selected, 6));
    EXPECT_TRUE(allNear(lineEnd + 40, rowTop(0), lineEnd + 60, rowTop(1), rgbOf(0x2D2D2D), 3));
}

TEST_F(CodeEditorLook, OneWheelNotchPutsLineFourAtTheTop) {
    std::string text;
    for (int i = 1; i <= 50; ++i) text += "x" + std::to_string(i) + "\n";
    editor->setText(text);
    frame();
    show();
    const std::vector<Rgb> one = block(0, rowTop(0), 30, rowTop(1));
    const std::vector<Rgb> four = block(0, rowTop(3), 30, rowTop(4));
    ASSERT_NE(one, four);

    test::InputInjector(d.gui).move(200, 100).wheel(false);
    frame();
    show();
    EXPECT_EQ(block(0, rowTop(0), 30, rowTop(1)), four);
}

}  // namespace
}  // namespace qk::lumera
