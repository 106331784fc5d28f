// The angle dial and the scene view in a real window (Xvfb with Mesa): frames of the test
// configuration rendered through the OpenGL renderer with every call checked, the window's
// pixels read back through X.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/lumera/backend/gl/Widgets.hpp"
#include "qk/lumera/widgets/Angle.hpp"
#include "qk/lumera/widgets/SceneView.hpp"
#include "qk/lumera/widgets/ViewportDefinitions.hpp"
#include "qk/zof/GLWrap.hpp"
#include "qk/zof/backend/native/Win32.hpp"
#include "support/lumera/FakeScene.hpp"
#include "support/lumera/FrameDriver.hpp"

// After gtest and our own headers: Xlib's macros (None, Bool) would break them.
#include "support/XTestInput.hpp"

namespace qk::lumera {
namespace {

using test::FakeScene;
using test::FrameDriver;
using Rgb = std::array<int, 3>;

// A 300 x 200 window whose stage holds the widget of each test, placed by the test.
class ViewportWidgetsDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
        ASSERT_NO_FATAL_FAILURE(x.open());
    }

    // The widget entry goes into the stage; one frame builds and shows it.
    void use(std::string_view entry) {
        d.useConfig(test::viewportDefinitions() +
                    "new TopLevelWindow main { size = 300 200; new Group stage { layout = Free; " +
                    std::string(entry) + " } }");
        frame();
    }
    void frame() {
        d.clock.advance(1.0 / 60);
        d.begin();
        d.end();
        d.gui.render(renderer);
    }
    template <class T>
    T& widget(std::string_view path) {
        return dynamic_cast<T&>(*d.gui.root()->find(path));
    }
    qk::zof::GLWindow& native() { return *widget<TopLevelWindow>("main").window; }

    // The colour the X server shows at a window pixel (y downwards).
    Rgb pixel(int px, int py) {
        return x.pixel(qk::win32::x11WindowOf(native().windowHandle()), px, py);
    }
    // Whether some pixel within radius of (px, py) passes the test.
    bool near(int px, int py, int radius, const std::function<bool(Rgb)>& test) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (test(pixel(px + dx, py + dy))) return true;
        return false;
    }
    static bool green(Rgb c) { return c[1] > 200 && c[0] < 130 && c[2] < 130; }
    static bool black(Rgb c) { return c[0] < 40 && c[1] < 40 && c[2] < 40; }
    static bool light(Rgb c) { return c[0] > 180 && c[1] > 180 && c[2] > 160; }

    FrameDriver d;
    Renderer renderer;
    qk::test::XTestInput x;
};

TEST_F(ViewportWidgetsDisplayTest, TheDialDrawsOnItsLightFaceWithoutAnOpenGLError) {
    use("new Angle dial { size = 100 100; }");
    Angle& dial = widget<Angle>("main.stage.dial");
    dial.parentOffset(vec2(50, 50));  // its centre at (100, 100)
    ASSERT_NO_THROW(frame());
    ASSERT_NO_THROW(frame());
    EXPECT_EQ(dial.viewSize, vec2i(100, 100));
    // The angle 0 points right; the disc is black, the face around it light, the window black.
    EXPECT_TRUE(near(130, 100, 2, green)) << "the angle line";
    EXPECT_TRUE(black(pixel(100, 75))) << "the disc";
    EXPECT_TRUE(light(pixel(53, 53))) << "the face outside the ring";
    EXPECT_TRUE(black(pixel(20, 20))) << "the window";

    // Unfilled: the black ring of radius 48 on the light face, which shows inside it.
    dial.filled(false);
    dial.angle(90);  // up, out of the way of the ring's right-hand side
    ASSERT_NO_THROW(frame());
    EXPECT_TRUE(near(148, 100, 1, black)) << "the ring at its right";
    EXPECT_TRUE(near(100, 148, 1, black)) << "the ring at its bottom";
    EXPECT_TRUE(light(pixel(125, 100))) << "inside the ring";
    EXPECT_TRUE(light(pixel(100, 125)));
    EXPECT_TRUE(near(100, 70, 2, green)) << "the angle line, up";
}

TEST_F(ViewportWidgetsDisplayTest, LinesOfNoWidthAndDialsAPixelAcrossAreNoOpenGLErrors) {
    use("new Angle dial { size = 100 100; angleWidth = 0; limitWidth = 0; min = 10; max = 80; }");
    ASSERT_NO_THROW(frame());
    for (const vec2 size : {vec2(1, 100), vec2(100, 1)}) {
        SCOPED_TRACE(size.toString());
        widget<Angle>("main.stage.dial").userSize(size);
        ASSERT_NO_THROW(frame());
        ASSERT_NO_THROW(frame());
        EXPECT_EQ(widget<Angle>("main.stage.dial").viewSize,
                  vec2i(static_cast<int>(size.x), static_cast<int>(size.y)));
    }
}

TEST_F(ViewportWidgetsDisplayTest, TheScenesProxyDrawsWithTheViewportsSizeAndMatrices) {
    use("new SceneView view { size = 240 160; }");
    SceneView& view = widget<SceneView>("main.stage.view");
    view.parentOffset(vec2(30, 20));
    FakeScene scene;
    view.sceneProxy = &scene.proxy;
    view.sceneRoot = 5;
    // A red square of one world unit about the scene's origin, drawn in the view's matrices.
    scene.proxy.draw = [&scene](std::uintptr_t root, vec2i size, qk::zof::GL gl) {
        scene.draws.push_back(FakeScene::Draw{root, size});
        gl.Color3f(1, 0, 0);
        qk::zof::withBeginEnd(gl, GL_QUADS, [&] {
            gl.Vertex2f(-0.5f, -0.5f);
            gl.Vertex2f(0.5f, -0.5f);
            gl.Vertex2f(0.5f, 0.5f);
            gl.Vertex2f(-0.5f, 0.5f);
        });
    };
    ASSERT_NO_THROW(frame());
    ASSERT_NO_THROW(frame());
    ASSERT_FALSE(scene.draws.empty());
    EXPECT_EQ(scene.draws.back().size, vec2i(240, 160));
    EXPECT_EQ(scene.draws.back().sceneRoot, 5u);
    EXPECT_EQ(view.viewportWidth, 240);
    // The view's half height is one unit: the square spans a quarter of its height either
    // way of its centre, at (150, 100).
    EXPECT_EQ(pixel(150, 100), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(150, 100 - 35), (Rgb{255, 0, 0}));
    EXPECT_TRUE(black(pixel(150, 100 - 45)));
    EXPECT_TRUE(black(pixel(150 + 45, 100)));
}

}  // namespace
}  // namespace qk::lumera
