// The top-level window and the GL viewport on a real X server (Xvfb with Mesa): GUI frames
// from a configuration, rendered through the OpenGL renderer, the native window read back
// through X, the pointer driven with XTest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/lumera/backend/gl/Style.hpp"
#include "qk/lumera/backend/gl/Widgets.hpp"
#include "qk/lumera/widgets/WindowFrame.hpp"
#include "qk/platform/win32/User.hpp"
#include "qk/zof/backend/native/Win32.hpp"
#include "qk/zof/testing/RecordingGL.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/GameConfig.hpp"

// After gtest and our own headers: Xlib's macros (None, Bool) would break them.
#include <X11/Xutil.h>

#include "support/XTestInput.hpp"

namespace qk::lumera {
namespace {

using test::FrameDriver;

// What the X server knows of a native window.
struct XFacts {
    // Measured from the root window to the inside of the window, so a border or a window manager's
    // frame does not shift it.
    int x = 0, y = 0;  // the client area's top left on the screen
    unsigned width = 0, height = 0;
    // Stays empty when the window has no name.
    std::string name;
};

// The framed window of the tests: a frame whose caption Label is its title and its drag
// handle, with one close button, above the window's client box.
constexpr const char* framedDefinitions =
    "widget WindowFrameButton { new Dummy face { size = 16 16; } }"
    "widget WindowFrame { layout = HBox; new Label caption { text = \"Frame\"; }"
    "  new WindowFrameButton close; handle = sub(caption); text = prop(caption.text);"
    "  closeClicked = prop(close.clicked); }"
    "widget FramedTopLevelWindow { layout = VBox; new WindowFrame frame; new VBox body;"
    "  frame = sub(frame); children = sub(body); }";

// How many times needle occurs in text.
std::size_t occurrences(std::string_view text, std::string_view needle) {
    // The search resumes behind each hit, so overlapping hits count once: "aa" is found once in
    // "aaa". The needle must not be empty, because an empty one would be found at the same place
    // again without end.
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

// Base of the display tests. The driver runs the GUI frames, the renderer draws them, and X is
// asked separately for what the native window really looks like, so an error in the widget's own
// bookkeeping cannot confirm itself.
class WindowDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from this function only. A derived SetUp goes on after calling it and
        // must ask IsSkipped() itself.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
        // A fatal failure inside open() would only leave open(); the wrapper makes it end this
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(x.open());
        d.gui.mountDir(QK_TEST_FONTS);  // the caption's face
    }

    // The configuration text; the next frame builds it.
    void use(std::string_view cfg) { d.useConfig(cfg); }
    // The framed window's definitions, then the entries.
    void useFramed(std::string_view entries) {
        d.useConfig(std::string(framedDefinitions) + std::string(entries));
    }

    // One frame: begin, the body, end, then the render through the OpenGL renderer.
    void frame(const std::function<void(GuiContext&)>& body = {}) {
        // The driver's clock moves by a sixtieth of a second per frame whatever the real time, so
        // anything timed by it runs the same on a slow machine.
        d.clock.advance(1.0 / 60);
        d.begin();
        // The body runs when begin has already built the widgets and before end lays them out, so
        // it can reach them by path and its changes count for this frame.
        if (body) body(d.gui);
        d.end();
        // The render also pumps the native window's messages. What arrives there can be seen by a
        // body in the next frame at the earliest.
        d.gui.render(renderer);
    }
    // Frames until done holds, the server's events let in between.
    bool framesUntil(const std::function<bool()>& done) {
        return qk::test::pumpUntil(
            [&] {
                // Waits until the server has handled what was sent so far. False keeps the queued
                // events, which the window code still has to receive; True would throw them away.
                XSync(x.display(), False);
                usleep(2000);
                frame();
            },
            done, 2);
    }

    template <class T = TopLevelWindow>
    T& widget(std::string_view path) {
        // There is no root before the first frame is built. That case, an unknown path and a
        // widget of another type all end as a null pointer and so in the same exception, which
        // fails the test with the path in its text instead of crashing it.
        IWidget* w = d.gui.root() != nullptr ? d.gui.root()->find(path) : nullptr;
        T* t = dynamic_cast<T*>(w);
        if (t == nullptr) throw std::runtime_error("no such widget: " + std::string(path));
        return *t;
    }
    // A reference to the window owned by the widget, so it must not be used after the widget has
    // gone, for instance after another configuration is loaded.
    qk::zof::GLWindow& native(std::string_view path = "main") { return *widget(path).window; }

    XFacts facts(qk::zof::GLWindow& w) {
        XFacts f;
        const ::Window xw = qk::win32::x11WindowOf(w.windowHandle());
        ::Window root = 0, child = 0;
        int gx = 0, gy = 0;
        unsigned border = 0, depth = 0;
        // The position reported here is relative to the parent, which need not be the root once a
        // window manager is involved, so it is discarded. Translating the window's (0, 0) to root
        // coordinates gives the place on the screen.
        XGetGeometry(x.display(), xw, &root, &gx, &gy, &f.width, &f.height, &border, &depth);
        XTranslateCoordinates(x.display(), xw, root, 0, 0, &f.x, &f.y, &child);
        char* name = nullptr;
        // The name is allocated by Xlib and belongs to the caller, so it is copied and then
        // released with XFree. A window without a name returns 0 and leaves the field empty.
        if (XFetchName(x.display(), xw, &name) != 0 && name != nullptr) {
            f.name = name;
            XFree(name);
        }
        return f;
    }

    // The colour the X server shows at a window pixel (y downwards), after a render swapped.
    std::array<int, 3> pixel(qk::zof::GLWindow& w, int px, int py) {
        return x.pixel(qk::win32::x11WindowOf(w.windowHandle()), px, py);
    }

    FrameDriver d;
    // Holds an OpenGL handle only while a render is running; two tests check that it is null again
    // afterwards, also when the render failed.
    Renderer renderer;
    qk::test::XTestInput x;
};

// ---- the window

TEST_F(WindowDisplayTest, ANewWindowIsSmallAndPlainThenFollowsItsLaidOutSize) {
    useFramed("new FramedTopLevelWindow main { size = 639.9 400; new VBox client; }");
    ::testing::internal::CaptureStderr();
    // begin and end are called apart instead of through frame(), to look at the window after it is
    // made but before its first layout. Each stderr capture has to be ended before the next one
    // starts.
    d.begin();
    const std::string made = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(made, "setupGL\n"), 1u) << made;

    TopLevelWindow& w = widget("main");
    // The configured size does not count yet: until the first layout both the widget and the
    // native window are 80 x 60.
    EXPECT_EQ(w.size(), vec2(80, 60));
    const XFacts before = facts(*w.window);
    EXPECT_EQ(before.width, 80u);
    EXPECT_EQ(before.height, 60u);
    EXPECT_EQ(before.name, "Lumera test");
    EXPECT_FALSE(w.window->decorations());

    ::testing::internal::CaptureStderr();
    // The resize happens in end, where the layout result is known, and before the render, so the
    // first picture already has the final size.
    d.end();
    const std::string first = ::testing::internal::GetCapturedStderr();
    d.gui.render(renderer);
    EXPECT_EQ(occurrences(first, "Width changed\n"), 1u) << first;
    EXPECT_EQ(occurrences(first, "Height changed\n"), 1u) << first;
    EXPECT_EQ(w.window->width(), 639u);  // 639.9 truncated
    EXPECT_EQ(w.window->height(), 400u);
    const XFacts after = facts(*w.window);
    EXPECT_EQ(after.width, 639u);
    EXPECT_EQ(after.height, 400u);

    ::testing::internal::CaptureStderr();
    // The laid-out size is unchanged, so nothing may be resized. Comparing 639.9 untruncated with
    // the native 639 would find a change in every frame.
    frame();
    const std::string second = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(second, "changed"), 0u) << second;
}

TEST_F(WindowDisplayTest, ThePlainWindowsTitlePositionAndCursorAreProperties) {
    use("new TopLevelWindow main;");
    frame([this](GuiContext& g) {
        // Here the native title is asked for in the middle of the frame: on a window without a
        // frame the property goes straight through to X.
        g.setProperty<std::string>("main.text", "Renamed");
        EXPECT_EQ(facts(native()).name, "Renamed") << "at once";
        g.setProperty<vec2i>("main.rootPos", vec2i(120, 80));
        g.setProperty<bool>("main.showCursor", false);
    });
    EXPECT_EQ(facts(native()).name, "Renamed") << "a plain window has no frame to take it from";
    const XFacts at = facts(native());
    EXPECT_EQ(at.x, 120);
    EXPECT_EQ(at.y, 80);
    // Read back in a new frame, so the values must have been kept by the window and not only for
    // the frame that set them.
    frame([](GuiContext& g) {
        EXPECT_EQ(g.getProperty<std::string>("main.text"), "Renamed");
        EXPECT_EQ(g.getProperty<vec2i>("main.rootPos"), vec2i(120, 80));
        EXPECT_FALSE(g.getProperty<bool>("main.showCursor"));
        g.setProperty<bool>("main.showCursor", true);
        EXPECT_TRUE(g.getProperty<bool>("main.showCursor"));
    });
}

TEST_F(WindowDisplayTest, TheFramesTitleGovernsTheNativeTitleFromTheEndOfEachFrame) {
    useFramed("new FramedTopLevelWindow main;");
    // Split into begin and end to see both titles: the window is made with the default one, and
    // the caption's text replaces it only at the end of the frame.
    d.begin();
    EXPECT_EQ(facts(native()).name, "Lumera test");
    d.end();
    EXPECT_EQ(facts(native()).name, "Frame") << "the frame's title at the first frame's end";
    d.gui.render(renderer);

    frame([this](GuiContext& g) {
        g.setProperty<std::string>("main.frame.text", "Hello");
        EXPECT_EQ(g.getProperty<std::string>("main.frame.text"), "Hello") << "the frame at once";
        EXPECT_EQ(facts(native()).name, "Frame") << "the native title at the frame's end";
    });
    EXPECT_EQ(facts(native()).name, "Hello");

    frame([this](GuiContext& g) {
        // The window's own text reaches X at once but does not last, because the end of the frame
        // copies the caption's "Hello" over it. A lasting title on a framed window has to be set
        // through main.frame.text.
        g.setProperty<std::string>("main.text", "Window");
        EXPECT_EQ(facts(native()).name, "Window");
        EXPECT_EQ(g.getProperty<std::string>("main.text"), "Window");
    });
    EXPECT_EQ(facts(native()).name, "Hello") << "until the frame's end";
}

TEST_F(WindowDisplayTest, FrameStatesAreFoundThroughTheFrame) {
    useFramed("new FramedTopLevelWindow main;");
    frame();
    FramedTopLevelWindow& w = widget<FramedTopLevelWindow>("main");
    // The part found by name and the one returned by frame() must be the same object. The cast
    // gives both pointers the same type for the comparison.
    EXPECT_EQ(w.getSub("frame"), static_cast<IWidget*>(&w.frame()));
    EXPECT_EQ(w.dragHandle, &w.frame());
    frame([](GuiContext& g) {
        // Inside the scope the path frame.closeClicked means main.frame.closeClicked. The scope is
        // popped again so that later paths are not looked up under main.
        g.pushNameScope("main");
        EXPECT_FALSE(g.getProperty<bool>("frame.closeClicked"));
        g.popNameScope();
    });
}

// Two failures are told apart: the part is not exposed at all, or it is exposed but is a widget of
// another type. The message must name the definition and the part, since the mistake lies in the
// configuration text.
TEST_F(WindowDisplayTest, AFramedWindowsDefinitionMustExposeAWindowFrameAsFrame) {
    struct Case {
        const char* definition;
        const char* message;
    };
    const Case cases[] = {
        {"widget FramedTopLevelWindow { new VBox body; children = sub(body); }",
         "Custom widget 'FramedTopLevelWindow' has no part 'frame': its definition must expose "
         "one with frame = sub(<inner widget>);"},
        {"widget FramedTopLevelWindow { new Dummy frame; frame = sub(frame); }",
         "Custom widget 'FramedTopLevelWindow': the part 'frame' is a qk.lumera.Dummy, not a "
         "qk.lumera.WindowFrame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        use(std::string(c.definition) + " new FramedTopLevelWindow main;");
        try {
            // The error comes out of begin, where the configuration is built, so no end and no
            // render follow. The next case replaces the configuration and starts again.
            d.begin();
            // ADD_FAILURE lets the loop go on to the next definition, where FAIL would leave the
            // test.
            ADD_FAILURE() << "the window was made";
        } catch (const LumeraException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(WindowDisplayTest, ANativeCloseReadsAsACloseClickForOneFrame) {
    useFramed("new FramedTopLevelWindow main;");
    frame();
    // PostMessageA only queues the message. The next frame's body still reads false, that frame's
    // render pumps the message, the second body reads true, and the third reads false again.
    ASSERT_TRUE(qk::win32::PostMessageA(native().windowHandle(), qk::win32::WM_CLOSE, 0, 0));
    frame([](GuiContext& g) { EXPECT_FALSE(g.getProperty<bool>("main.frame.closeClicked")); });
    // The render of the frame before pumped the close.
    frame([](GuiContext& g) {
        EXPECT_TRUE(g.getProperty<bool>("main.frame.closeClicked")) << "the frame after the pump";
    });
    // The native flag has to be cleared when the click is handed on; if it stayed set, the next
    // frame would report another click.
    EXPECT_FALSE(native().closeRequested()) << "handed on, so it is seen once";
    frame([](GuiContext& g) { EXPECT_FALSE(g.getProperty<bool>("main.frame.closeClicked")); });
}

TEST_F(WindowDisplayTest, TheGamesConfigurationRunsTheGamesFrames) {
    d.useConfig(test::gameConfig(
        d.gui,
        "new FramedTopLevelWindow main { size = 640 480; [hexpand hfill vexpand vfill] glview; }"));
    // The set-up frame: the viewport retained, with its drawing handler.
    std::vector<vec2i> drawn;
    d.begin();
    d.gui.enableRetained();
    d.gui.pushNameScope("main");
    GLViewport& view = retrieveGLViewport("glview");
    // The handler stays with the viewport after this frame and writes to drawn by reference, so
    // drawn must outlive every later render.
    view.renderingHandler([&drawn](vec2i size, qk::zof::GL) { drawn.push_back(size); });
    d.gui.popNameScope();
    d.gui.disableRetained();
    d.end();
    d.gui.render(renderer);
    // Every later frame, as the game's: read the close button, show the cursor.
    const auto gameFrame = [this] {
        bool closed = false;
        frame([&closed](GuiContext& g) {
            g.pushNameScope("main");
            // Taken out of the body through a reference, because the body itself returns nothing.
            // The value therefore tells of messages pumped by earlier renders.
            closed = g.getProperty<bool>("frame.closeClicked");
            g.setProperty<bool>("showCursor", true);
            g.popNameScope();
        });
        return closed;
    };

    EXPECT_FALSE(gameFrame());
    EXPECT_EQ(facts(native()).width, 640u);
    EXPECT_EQ(facts(native()).height, 480u);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().x, 640) << "the viewport fills the client's width";
    // The handler gets whole pixels, cut from the laid-out size in the same way as here, so a
    // fractional height does not make the two differ.
    EXPECT_EQ(drawn.back(), vec2i(truncatePixels(view.size().x), truncatePixels(view.size().y)));
    // The title takes part of the 480 pixels and its height depends on the font, so only a lower
    // bound is checked.
    EXPECT_GT(drawn.back().y, 400);

    ASSERT_TRUE(qk::win32::PostMessageA(native().windowHandle(), qk::win32::WM_CLOSE, 0, 0));
    // The body of this frame runs before its render pumps the close, so only the following frame
    // can report it.
    EXPECT_FALSE(gameFrame());
    EXPECT_TRUE(gameFrame()) << "the game ends here";
}

TEST_F(WindowDisplayTest, ARenderLeavesTheRendererAndOpenGLAsItFoundThem) {
    useFramed(
        "new FramedTopLevelWindow main { size = 100 80; "
        "new Dummy red { size = 60 30; style.normal = { background = solid(rgb(1, 0, 0)); } } "
        "}");
    frame();
    frame();
    EXPECT_EQ(renderer.gl.handle, nullptr);
    const qk::zof::GL gl = native().getGL();
    // The three array settings are client state, yet IsEnabled answers for them as well, so one
    // loop covers both kinds.
    for (const GLenum cap : {GL_TEXTURE_2D, GL_BLEND, GL_SCISSOR_TEST, GL_TEXTURE_COORD_ARRAY,
                             GL_VERTEX_ARRAY, GL_COLOR_ARRAY})
        EXPECT_FALSE(gl.IsEnabled(cap)) << "capability " << cap;
    // The middle of the 60 x 30 rectangle, away from its edges. The global offset includes the
    // title above the client box, so it is a position in the window.
    const vec2 inRed = widget<Widget>("main.red").globalOffset() + vec2(30, 15);
    EXPECT_EQ(pixel(native(), static_cast<int>(inRed.x), static_cast<int>(inRed.y)),
              (std::array<int, 3>{255, 0, 0}));
}

TEST_F(WindowDisplayTest, TheRecordingRendererIsRefused) {
    useFramed("new FramedTopLevelWindow main;");
    frame();
    // begin and end are called by hand because frame() would render through the OpenGL renderer,
    // while d.render() uses the driver's recording one. The message has to name the renderer that
    // was passed.
    d.begin();
    d.end();
    try {
        d.render();
        FAIL() << "a render through the recording renderer went through";
    } catch (const LumeraException& e) {
        EXPECT_EQ(e.message(),
                  "A TopLevelWindow draws only through the OpenGL renderer, not through "
                  "qk.lumera.test.RecordingRenderer");
    }
}

// ---- dragging

class WindowDragTest : public WindowDisplayTest {
protected:
    // A framed window at (100, 100), with the pointer resting on the frame's caption, its
    // drag handle.
    void SetUp() override {
        WindowDisplayTest::SetUp();
        // The skip in the base class only ended the base SetUp. Without this check the rest would
        // run without an X display.
        if (IsSkipped()) return;
        useFramed("new FramedTopLevelWindow main { size = 200 120; }");
        frame([](GuiContext& g) { g.setProperty<vec2i>("main.rootPos", vec2i(100, 100)); });
        frame();
        start = native().position();
        // From here on moveTo takes coordinates relative to the window's place at the start. The
        // origin does not follow the window, so after a drag the same numbers mean another spot
        // inside the window.
        x.setOrigin(facts(native()).x, facts(native()).y);
        const Widget& caption = widget<FramedTopLevelWindow>("main").frame().handle();
        // The resting point lies 10 right and 5 below the caption's corner. A smaller caption
        // could leave it outside the handle, and the press would then not start a drag.
        ASSERT_GT(caption.size().x, 20.0f);
        ASSERT_GT(caption.size().y, 10.0f);
        rest = vec2i(truncatePixels(caption.globalOffset().x + 10),
                     truncatePixels(caption.globalOffset().y + 5));
        // Two steps, so that a pointer already there from an earlier test still moves.
        x.moveTo(rest.x - 1, rest.y - 1);
        x.moveTo(rest.x, rest.y);
        // The GUI must have seen the pointer at rest before a test presses the button; otherwise
        // the press could be taken at an older position.
        ASSERT_TRUE(framesUntil([&] { return d.gui.mousePos() == vec2(rest.x, rest.y); }));
    }
    void TearDown() override {
        // The button state belongs to the X server and outlasts a test. Releasing here keeps a
        // test that stopped halfway from leaving a held button to the next one.
        x.button(1, false);
        x.button(3, false);
    }
    // The pointer moved by (dx, dy) on the screen from where it rests.
    void movePointerBy(int dx, int dy) {
        x.moveTo(rest.x + dx, rest.y + dy);
        // Waits for the x coordinate alone, or for the end of the drag. The result is not asserted
        // here, so callers check the full position themselves.
        framesUntil([&] { return facts(native()).x == start.x + dx || !widget("main").dragging; });
    }

    // The native position before any drag, to which the expected offsets are added.
    vec2i start;
    vec2i rest;  // in the window, on the caption
};

TEST_F(WindowDragTest, APressOnTheHandleDragsTheWindowUntilARelease) {
    x.button(1, true);
    ASSERT_TRUE(framesUntil([&] { return widget("main").dragging; }));
    // The window follows the pointer one to one, so the pointer stays on the same spot of the
    // caption while the drag lasts.
    movePointerBy(30, 20);
    EXPECT_EQ(native().position(), start + vec2i(30, 20));
    const XFacts moved = facts(native());
    EXPECT_EQ(vec2i(moved.x, moved.y), start + vec2i(30, 20)) << "X agrees";

    x.button(1, false);
    ASSERT_TRUE(framesUntil([&] { return !widget("main").dragging; }));
    x.moveTo(rest.x + 45, rest.y + 25);  // (15, 5) further on the moved window
    // The window now lies (30, 20) further, so (45, 25) on the screen is (15, 5) from the resting
    // point inside it. With the drag still on, the window would catch up and the GUI would see the
    // pointer back at rest.
    ASSERT_TRUE(framesUntil([&] { return d.gui.mousePos() == vec2(rest.x + 15, rest.y + 5); }));
    EXPECT_EQ(native().position(), start + vec2i(30, 20)) << "no drag after the release";
}

TEST_F(WindowDragTest, AReleaseOfAnotherButtonEndsTheDragToo) {
    x.button(1, true);
    ASSERT_TRUE(framesUntil([&] { return widget("main").dragging; }));
    // Button 1 stays down throughout; the release of button 3 alone ends the drag.
    x.button(3, true);
    x.button(3, false);
    ASSERT_TRUE(framesUntil([&] { return !widget("main").dragging; }));
    x.moveTo(rest.x + 30, rest.y + 20);
    // Button 1 is still held, but the window has not moved, so the pointer's whole way of (30, 20)
    // shows up inside the window.
    ASSERT_TRUE(framesUntil([&] { return d.gui.mousePos() == vec2(rest.x + 30, rest.y + 20); }));
    EXPECT_EQ(native().position(), start);
}

// ---- viewports

class ViewportDisplayTest : public WindowDisplayTest {
protected:
    // A 400 x 300 window whose stage places its viewports where the test puts them.
    void SetUp() override {
        WindowDisplayTest::SetUp();
        if (IsSkipped()) return;
        use("new TopLevelWindow main { size = 400 300; new Group stage { layout = Free; "
            "new GLViewport a; new GLViewport b; "
            "new Dummy red { style.normal = { background = solid(rgb(1, 0, 0)); } } } }");
        frame();
        // The three start without a size at the corner, so only what a test places itself can be
        // drawn.
        for (const char* name : {"a", "b", "red"}) place(name, vec2(0, 0), vec2(0, 0));
        // Only the test that asks for it draws the rectangle.
        widget<Widget>("main.stage.red").widgetVisible(false);
    }
    // The position is relative to the stage, which starts at the window's corner, so it is a
    // window position too. The widget is returned so that a caller can go on, for example to make
    // it visible.
    Widget& place(std::string_view name, vec2 at, vec2 size) {
        Widget& w = widget<Widget>("main.stage." + std::string(name));
        w.parentOffset(at);
        w.overrideSizeForFrame(size);
        return w;
    }
    GLViewport& viewport(std::string_view name) {
        return widget<GLViewport>("main.stage." + std::string(name));
    }
    // Handlers that write down their viewport's name and the size they were given.
    void recordCalls(std::string_view name) {
        // The handler keeps its own copy of the name, because it runs in later renders, when the
        // text behind the view may be gone.
        viewport(name).renderingHandler([this, n = std::string(name)](vec2i size, qk::zof::GL) {
            calls.push_back(n + " " + std::to_string(size.x) + "x" + std::to_string(size.y));
        });
    }

    // In the order of the calls, as in "a 300x200". Frames add to it and do not empty it, so a
    // test clears it before the frame it wants to look at.
    std::vector<std::string> calls;
};

TEST_F(ViewportDisplayTest, TheHandlerRunsForAVisiblePixelSizeInDrawingOrder) {
    struct Case {
        const char* what;
        vec2 at, size;
        bool handler, visible;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"no handler", {10, 10}, {100, 50}, false, true, {}},
        {"invisible", {10, 10}, {100, 50}, true, false, {}},
        {"outside the window", {500, 10}, {100, 50}, true, true, {}},
        // Its clip covers pixel 10, but its width is no whole pixel: nothing is drawn.
        {"half a pixel wide", {10.7f, 10}, {0.5f, 50}, true, true, {}},
        {"fractions truncated", {10, 10}, {300.7f, 200.2f}, true, true, {"a 300x200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLViewport& a = viewport("a");
        // Takes off the handler of the case before, so that the cases without a call are not fed
        // by an old one.
        a.renderingHandler(nullptr);
        if (c.handler) recordCalls("a");
        a.widgetVisible(c.visible);
        place("a", c.at, c.size);
        calls.clear();
        // A viewport with nothing to draw is passed over without an error. At x = 500 it lies
        // outside the 400 wide window, and a width of 0.5 is cut to 0 pixels.
        EXPECT_NO_THROW(frame());
        EXPECT_EQ(calls, c.calls);
    }

    // a lies to the right of b and is still called first: the order is that of the configuration
    // text, not of the places on the screen.
    place("a", vec2(200, 10), vec2(50, 50));
    place("b", vec2(10, 10), vec2(50, 50));
    recordCalls("a");
    recordCalls("b");
    calls.clear();
    frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a 50x50", "b 50x50"})) << "in drawing order";
}

TEST_F(ViewportDisplayTest, WhatTheHandlerChangesDoesNotReachTheNextRect) {
    place("a", vec2(10, 10), vec2(100, 100));
    place("red", vec2(50, 50), vec2(100, 100)).widgetVisible(true);  // over part of the viewport
    // Each change would spoil the rectangle if it leaked: the mask drops red, the blend factors
    // turn what is drawn black, and the two matrices shrink it or push it out of sight.
    viewport("a").renderingHandler([](vec2i, qk::zof::GL gl) {
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_ZERO, GL_ZERO);
        gl.Color3f(0, 0, 1);
        gl.ColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.MatrixMode(GL_PROJECTION);
        gl.Scalef(0.01f, 0.01f, 1);
        gl.MatrixMode(GL_MODELVIEW);
        gl.Translatef(500, 500, 0);
        gl.LineWidth(9);
        gl.Enable(GL_TEXTURE_2D);
    });
    frame();
    // This pixel lies in the rectangle only, the next one in both the rectangle and the viewport.
    // The rectangle comes later in the stage, so it has to cover the viewport there.
    EXPECT_EQ(pixel(native(), 120, 120), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(native(), 60, 60), (std::array<int, 3>{255, 0, 0})) << "inside the viewport";
}

TEST_F(ViewportDisplayTest, ARaisingHandlerLeavesTheStacksAsTheyWere) {
    const qk::zof::GL gl = native().getGL();
    const auto depth = [&gl](GLenum which) {
        // Starts at -1, which is no valid depth, so a query that writes nothing does not look like
        // a real answer.
        GLint n = -1;
        gl.GetIntegerv(which, &n);
        return n;
    };
    // The depths are taken before the failing render. A matrix or attribute push that is not
    // undone when the handler raises would leave a stack one deeper than this.
    const GLint modelview = depth(GL_MODELVIEW_STACK_DEPTH);
    const GLint projection = depth(GL_PROJECTION_STACK_DEPTH);
    const GLint attribs = depth(GL_ATTRIB_STACK_DEPTH);

    place("a", vec2(10, 10), vec2(100, 100));
    // The game's projection of an empty range is such a call.
    viewport("a").renderingHandler([](vec2i, qk::zof::GL g) { g.gluOrtho2D(0, 0, 0, 0); });
    try {
        // The exception has to travel out of the render to the caller, and the stacks must be
        // unwound on the way.
        frame();
        FAIL() << "the handler's error did not come out of the render";
    } catch (const qk::Exception& e) {
        EXPECT_NE(std::string(e.message()).find("gluOrtho2D"), std::string::npos) << e.message();
    }
    EXPECT_EQ(depth(GL_MODELVIEW_STACK_DEPTH), modelview);
    EXPECT_EQ(depth(GL_PROJECTION_STACK_DEPTH), projection);
    EXPECT_EQ(depth(GL_ATTRIB_STACK_DEPTH), attribs);
    EXPECT_EQ(renderer.gl.handle, nullptr) << "the renderer keeps no handle of the failed pass";
}

TEST_F(ViewportDisplayTest, TheCallsOfSetUpRenderAndUserDrawing) {
    place("a", vec2(10, 20), vec2(100, 50));
    viewport("a").renderingHandler([](vec2i, qk::zof::GL gl) { gl.LineWidth(3); });
    qk::zof::RecordingGL fake;
    // Installed only now, after SetUp has made and drawn the window with real OpenGL. The calls
    // from here on are written to the log.
    fake.install();

    // The projection puts 300 at the bottom and 0 at the top, so y grows downwards as in the
    // widgets' coordinates.
    widget("main").setupGL();
    EXPECT_EQ(fake.log(), (std::vector<std::string>{"MatrixMode(5889)", "LoadIdentity()",
                                                    "gluOrtho2D(0.00, 400.00, 300.00, 0.00)",
                                                    "MatrixMode(5888)", "LoadIdentity()"}));
    fake.clear();
    frame();
    // The log is compared whole, so an added or reordered call fails too. OpenGL counts y from the
    // bottom, so the viewport at y 20 with height 50 starts at 300 - 20 - 50 = 230. Its projection
    // runs from 10 to 110 and from 70 to 20, which keeps window coordinates valid inside the clip.
    // The attributes are pushed after both matrices and popped before them, around the handler's
    // single call.
    EXPECT_EQ(
        fake.log(),
        (std::vector<std::string>{
            "Clear(16384)",
            // The batch's clip: the viewport's rectangle, y upwards.
            "Viewport(10, 230, 100, 50)", "Scissor(10, 230, 100, 50)", "Enable(3089)",
            "MatrixMode(5889)", "LoadIdentity()", "gluOrtho2D(10.00, 110.00, 70.00, 20.00)",
            "MatrixMode(5888)", "LoadIdentity()",
            // beginUserGL
            "MatrixMode(5889)", "PushMatrix()", "LoadIdentity()", "MatrixMode(5888)",
            "PushMatrix()", "LoadIdentity()", "PushAttrib(1048575)", "DisableClientState(32888)",
            "DisableClientState(32884)", "DisableClientState(32886)", "Disable(3553)",
            "Disable(3042)", "Color3f(1.00, 1.00, 1.00)",
            // the handler
            "LineWidth(3.00)",
            // endUserGL
            "PopAttrib()", "MatrixMode(5888)", "PopMatrix()", "MatrixMode(5889)", "PopMatrix()",
            "MatrixMode(5888)",
            // the end of the pass
            "DisableClientState(32888)", "DisableClientState(32884)", "DisableClientState(32886)",
            "Disable(3553)", "Disable(3042)", "Disable(3089)"}));
}

}  // namespace
}  // namespace qk::lumera
