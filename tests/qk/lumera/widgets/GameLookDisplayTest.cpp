// The game's composites as a person sees them: the window frame and buttons of data/gui.cfg
// drawn by the OpenGL renderer into a real window (Xvfb with Mesa), read back pixel by pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "qk/lumera/widgets/WindowFrame.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/GameConfig.hpp"
#include "support/lumera/InputInjector.hpp"
#include "support/lumera/RendererWindow.hpp"

namespace qk::lumera {
namespace {

using test::Rgb;

int brightness(Rgb c) { return c[0] + c[1] + c[2]; }

class GameLook : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
        screen = std::make_unique<test::RendererWindow>();
    }

    // The GUI as the last frame left it, drawn on grey.
    void show() {
        screen->clear(0.3f);
        d.gui.render(*screen->renderer);
        screen->renderer->flush();
    }
    void frame(double seconds = 1.0 / 60) {
        test::capturedStdout([&] { d.frame({}, seconds); });
    }
    Rgb pixel(int x, int y) { return screen->pixel(x, y); }
    // The brightest pixel of a box.
    Rgb brightest(int x0, int y0, int x1, int y1) {
        Rgb best{0, 0, 0};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (const Rgb c = pixel(x, y); brightness(c) > brightness(best)) best = c;
        return best;
    }

    std::unique_ptr<test::RendererWindow> screen;
    test::FrameDriver d;
};

TEST_F(GameLook, TheFrameShowsItsTitleAndLightsTheButtonUnderTheMouse) {
    d.useConfig(test::gameConfig(
        d.gui,
        "new Group root { size = 320 120; [hexpand hfill] new WindowFrame f { text = "
        "\"Travane\"; } }"));
    frame();
    auto& f = dynamic_cast<WindowFrame&>(*d.gui.root()->get("root.f").widget());
    ASSERT_EQ(f.size().x, 320);
    IWidget& minimize = *f.attached().at(1);
    IWidget& close = *f.attached().at(3);
    // The mouse over the close button, and time for the fade.
    const vec2 over = close.globalOffset() + close.size() * 0.5f;
    test::InputInjector(d.gui).move(static_cast<int>(over.x), static_cast<int>(over.y));
    frame();
    frame(1.0);
    show();

    // The caption, the active drag handle, starts blue at its left edge.
    const Rgb left = pixel(1, 1);
    EXPECT_GT(left[2], left[0] + 40);
    // Its title is drawn in white in the middle of the bar.
    const IWidget& caption = f.handle();
    const int mid = static_cast<int>(caption.size().x / 2);
    EXPECT_GT(brightness(brightest(mid - 30, 0, mid + 30, static_cast<int>(caption.size().y))),
              3 * 220);
    // The button under the mouse is lighter than its neighbour, away from their symbols.
    const auto corner = [&](IWidget& w) {
        return pixel(static_cast<int>(w.globalOffset().x) + 1,
                     static_cast<int>(w.globalOffset().y) + 1);
    };
    EXPECT_GT(brightness(corner(close)), brightness(corner(minimize)) + 60);
}

}  // namespace
}  // namespace qk::lumera
