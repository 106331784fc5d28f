// The game's composites as a person sees them: the window frame and buttons of data/gui.cfg
// drawn by the OpenGL renderer into a real window (Xvfb with Mesa), read back pixel by pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/lumera/widgets/WindowFrame.hpp"
#include "qk/zof/backend/native/Win32.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/GameConfig.hpp"
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera {
namespace {

using Rgb = std::array<int, 3>;

int brightness(Rgb c) { return c[0] + c[1] + c[2]; }

class GameLook : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
        window = std::make_unique<qk::zof::GLWindow>();
        window->create();
        renderer = std::make_unique<Renderer>();
        renderer->gl = window->getGL();
        renderer->viewportSize =
            vec2i(static_cast<int>(window->width()), static_cast<int>(window->height()));
    }

    // The frames of the entries, the last one drawn on grey.
    void show() {
        qk::zof::GL gl = window->getGL();
        gl.Disable(GL_SCISSOR_TEST);
        gl.ClearColor(0.3f, 0.3f, 0.3f, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        d.gui.render(*renderer);
        renderer->flush();
    }
    void frame(double seconds = 1.0 / 60) {
        test::capturedStdout([&] { d.frame({}, seconds); });
    }

    // The back buffer's colour at a GUI position (y downwards).
    Rgb pixel(int x, int y) {
        std::array<GLubyte, 4> rgba{};
        qk::zof::GL gl = window->getGL();
        gl.Finish();
        gl.ReadBuffer(GL_BACK);
        gl.ReadPixels(x, renderer->viewportSize.y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      rgba.data());
        return Rgb{rgba[0], rgba[1], rgba[2]};
    }
    // The brightest pixel of a box.
    Rgb brightest(int x0, int y0, int x1, int y1) {
        Rgb best{0, 0, 0};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (const Rgb c = pixel(x, y); brightness(c) > brightness(best)) best = c;
        return best;
    }

    std::unique_ptr<qk::zof::GLWindow> window;
    std::unique_ptr<Renderer> renderer;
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
