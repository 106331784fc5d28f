/*
 * Drags panels with injected mouse input and checks where they end up, what they write to standard
 * error and how many global button handlers remain. A left press starts a drag and installs a
 * global handler, moves carry the panel along with the grabbed point under the pointer, and a
 * release anywhere ends the drag and removes the handler. Input is queued first and acted on by
 * the next frame, so a whole drag can fit into one frame.
 */
#include "qk/lumera/widgets/Draggable.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/Workspace.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera {
namespace {

using test::capturedStderr;
using test::capturedStdout;
using test::FrameDriver;
using test::InputInjector;

// A widget that keeps left presses to itself, as a button on a panel does.
class PressStopper : public Widget {
public:
    PressStopper() {
        // Answering false stops the event here, so the panel around it does not see it on the way
        // up. The test looks only at the button, so left releases stop here too; a drag still ends
        // because its release comes through the global handler.
        addHandler<MouseButtonEvent>([](MouseButtonEvent& e) { return e.button() != 1; });
    }
    std::string_view widgetTypeName() const override { return "PressStopper"; }
};

std::size_t occurrences(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

// A panel at (20, 10) in a workspace, holding a 40 x 20 stopper above a 40 x 20 dummy.
class Draggables : public ::testing::Test {
protected:
    // Registered once before the first test, because the configurations below create the stopper
    // by its type name.
    static void SetUpTestSuite() {
        registerWidgetType("PressStopper", widgetCreator<PressStopper>());
    }

    void use(std::string_view panelSettings) {
        d.useConfig("new Workspace ws { size = 400 300; new Draggable p { " +
                    std::string(panelSettings) +
                    " new PressStopper stop { size = 40 20; } new Dummy plain { size = 40 20; } "
                    "} }");
        // The first frame builds the panel so that it can be moved, and the second brings its
        // children along. Hit tests then find the stopper at y 10 to 30 and the dummy at 30 to 50.
        frame();
        panel().parentOffset(vec2(20, 10));
        frame();
    }
    // One frame; what it wrote to standard error.
    std::string frame() {
        std::string err;
        // Standard output is captured too but dropped; only the standard error text is returned.
        capturedStdout([&] { err = capturedStderr([&] { d.frame(); }); });
        return err;
    }
    // Fetched anew at each call because use() replaces the tree. The reference cast throws if the
    // widget is of another type.
    Draggable& panel() { return dynamic_cast<Draggable&>(*d.gui.root()->get("ws.p").widget()); }
    std::size_t globalButtonHandlers() const {
        return d.gui.globalHandlers.count(MouseButtonEvent::eventClassInfo);
    }

    FrameDriver d;
    InputInjector in{d.gui};
};

TEST_F(Draggables, APressStartsOneDragUnlessAChildStopsItWithoutAlwaysDrag) {
    struct Case {
        const char* settings;
        vec2i press;  // on the stopper (at 20..60, 10..30) or the plain dummy below it
        bool drags;
    };
    const Case cases[] = {
        {"", {30, 35}, true},
        {"", {30, 15}, false},
        {"alwaysDrag = true;", {30, 35}, true},
        {"alwaysDrag = true;", {30, 15}, true},
    };
    // One driver serves all cases, so each must end with no handler left or the next count would
    // be off.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " at " + c.press.toString());
        use(c.settings);
        in.move(c.press.x, c.press.y).press();
        std::string err = frame();
        EXPECT_EQ(panel().dragging, c.drags);
        // The handler exists exactly while a drag runs. It lets a release end the drag wherever
        // the pointer is.
        EXPECT_EQ(globalButtonHandlers(), c.drags ? 1u : 0u);
        // Two moves in one frame: only the last position counts. The pointer ends 10 right and 2
        // down of the press, which takes the panel from (20, 10) to (30, 12).
        in.move(c.press.x + 7, c.press.y - 4).move(c.press.x + 10, c.press.y + 2);
        err += frame();
        EXPECT_EQ(panel().parentOffset(), c.drags ? vec2(30, 12) : vec2(20, 10));
        in.release();
        err += frame();
        EXPECT_FALSE(panel().dragging);
        EXPECT_EQ(globalButtonHandlers(), 0u);
        // Counted over all three frames, so a second start or end in a later frame would show.
        EXPECT_EQ(occurrences(err, "drag start\n"), c.drags ? 1u : 0u);
        EXPECT_EQ(occurrences(err, "drag end\n"), c.drags ? 1u : 0u);
        // Moves after the release leave the panel where it is.
        in.move(200, 200);
        frame();
        EXPECT_EQ(panel().parentOffset(), c.drags ? vec2(30, 12) : vec2(20, 10));
    }
}

TEST_F(Draggables, AReleaseAnywhereEndsTheDrag) {
    struct Case {
        const char* what;
        std::uint32_t releaseButtons;
        vec2i releaseAt;
    };
    // Every release record sends a release of each button to the global handlers, so the
    // right button's release ends a drag of the left one as well.
    const Case cases[] = {
        {"left, outside the panel", qk::MouseInput::Left, {300, 250}},
        {"left, in the panel", qk::MouseInput::Left, {30, 35}},
        {"right", qk::MouseInput::Right, {300, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use("");
        // Press, move and release are handled in order within one frame, so the panel must reach
        // the release point before the drag ends.
        in.move(30, 35).press().move(c.releaseAt.x, c.releaseAt.y).release(c.releaseButtons);
        const std::string err = frame();
        EXPECT_EQ(err, "drag start\ndrag end\n");
        EXPECT_FALSE(panel().dragging);
        EXPECT_EQ(globalButtonHandlers(), 0u);
        // The press at (30, 35) grabbed the panel 10 right of and 25 below its corner. A release
        // at (300, 250) leaves it at (290, 225), and one at (30, 35) leaves it at (20, 10).
        const vec2 after = panel().parentOffset();
        EXPECT_EQ(after, vec2(static_cast<float>(c.releaseAt.x - 10),
                              static_cast<float>(c.releaseAt.y - 25)));
        in.move(0, 0);
        frame();
        EXPECT_EQ(panel().parentOffset(), after);
    }
}

TEST_F(Draggables, OtherButtonsNeitherStartNorEndADrag) {
    // With alwaysDrag no child can hold a press back, so the button alone decides whether a drag
    // starts.
    use("alwaysDrag = true;");
    in.move(30, 35).press(qk::MouseInput::Right).release(qk::MouseInput::Right);
    in.press(qk::MouseInput::Middle);
    EXPECT_EQ(frame(), "");
    EXPECT_FALSE(panel().dragging);
    in.release(qk::MouseInput::Middle).press();
    frame();
    EXPECT_TRUE(panel().dragging);
    in.press(qk::MouseInput::Middle);  // a press of another button: the drag goes on
    frame();
    EXPECT_TRUE(panel().dragging);
    // The extra press did not install a second handler either.
    EXPECT_EQ(globalButtonHandlers(), 1u);
}

TEST_F(Draggables, ADraggedPanelComesToTheFrontOfItsWorkspace) {
    d.useConfig(
        "new Workspace ws { size = 400 300; new Draggable a { size = 50 50; } new Draggable b "
        "{ size = 50 50; } }");
    frame();
    IWidget& a = *d.gui.root()->get("ws.a").widget();
    IWidget& b = *d.gui.root()->get("ws.b").widget();
    // Moves b clear of (10, 10), so the press there hits a alone.
    b.parentOffset(vec2(25, 25));
    frame();
    in.move(10, 10).press().move(110, 110).release();
    frame();
    auto& ws = dynamic_cast<Workspace&>(*d.gui.root()->get("ws").widget());
    // The last slot is the front one: a was created first and has moved behind b in the list.
    EXPECT_EQ(ws.slots(), (std::vector<IWidget*>{&b, &a}));
    EXPECT_EQ(a.parentOffset(), vec2(100, 100));
}

TEST_F(Draggables, TheReleaseHandlerGoesOnceThePanelIsGone) {
    auto loose = makeWidget<Draggable>();
    loose->alwaysDrag(true);
    MouseButtonEvent press(vec2(1, 1), true, 1);
    // The event goes straight to the widget with no walk through a tree, so its phase flag is set
    // by hand.
    press.goingDown = true;
    capturedStderr([&] { loose->handleMouseButton(press); });
    EXPECT_TRUE(loose->dragging);
    EXPECT_EQ(globalButtonHandlers(), 1u);
    // The handler does not keep the panel alive. It stays registered after the panel is gone and
    // is dropped when the next button event reaches it.
    loose.reset();
    // A press of another button does not end a running drag, so the handler's removal here is due
    // to the missing panel.
    MouseButtonEvent other(vec2(0, 0), true, 4);
    d.gui.dispatchGlobalEvent(other);
    EXPECT_EQ(globalButtonHandlers(), 0u);
    // A panel made otherwise than by makeWidget cannot install one.
    Draggable stray;
    stray.alwaysDrag(true);
    // No shared_ptr owns this panel, so a handler would have no way to tell when it is gone; the
    // attempt throws.
    EXPECT_THROW(capturedStderr([&] { stray.handleMouseButton(press); }), LumeraException);
}

}  // namespace
}  // namespace qk::lumera
