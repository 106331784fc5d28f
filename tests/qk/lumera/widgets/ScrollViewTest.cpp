/*
 * Drives a scroll view through simulated frames and input, and checks how its clip view, two bars
 * and corner agree. A test first calls show(), which loads a small script, fixes the clip view's
 * size and runs frames until the layout settles. Data then flows from a bar's position to the clip
 * view's offset, and from content size back to which bars are shown. Positions set directly take
 * effect in the next frame, whereas injected input arrives at the start of a frame, so some tests
 * look between its begin and end.
 */
#include "qk/lumera/widgets/ScrollView.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScrollingFrames.hpp"
#include "qk/input/KeySym.hpp"
#include "qk/lumera/WidgetProp.hpp"

namespace qk::lumera {
namespace {

// Content that keeps every press of the wheel to itself.
class WheelStopper : public Widget {
public:
    // The wheel arrives as mouse buttons numbered 8 and up. Returning false for those ends their
    // delivery before the scroll view sees them, while lower buttons return true and carry on.
    WheelStopper() {
        addHandler<MouseButtonEvent>([](MouseButtonEvent& e) { return e.button() < 8; });
    }
    std::string_view widgetTypeName() const override { return "WheelStopper"; }
};

// A scroll view at the window's origin whose clip view is 200 x 200, over content of a size
// each test picks; the bars are 10 thick.
class ScrollViewTest : public test::ScrollingFrames {
protected:
    static void SetUpTestSuite() {
        // This static function hides the base one of the same name, so the base setup runs only
        // because it is called here.
        test::ScrollingFrames::SetUpTestSuite();
        // The script in show() creates its content by type name, so the type has to be registered
        // before any test loads it.
        registerWidgetType("WheelStopper", widgetCreator<WheelStopper>());
    }

    // Builds the scene and fills in view and content. The content type is pasted into the script
    // as text, so it must name a registered widget type.
    void show(float w, float h, const char* contentType = "Dummy") {
        load("new ScrollView view { new " + std::string(contentType) +
             " content { size = " + std::to_string(w) + " " + std::to_string(h) + "; } }");
        view = &at<ScrollView>("view");
        content = asWidget(d.gui.root()->get("view.content").widget());
        // The size is set on the clip view, not on the scroll view, whose own size follows from
        // it: 200 plus 10 for each bar shown across that direction.
        view->clipView().userSize(vec2(200, 200));
        // The bars follow the sizes of the frame before.
        for (int i = 0; i < 3; ++i) frame();
    }

    float hpos() { return getPropertyByName<float>(view->hscroll(), "position"); }
    float vpos() { return getPropertyByName<float>(view->vscroll(), "position"); }

    // Both pointers are null until show() runs, so it has to come first in a test.
    ScrollView* view = nullptr;
    Widget* content = nullptr;
};

TEST_F(ScrollViewTest, ABarShowsOnlyWhereTheContentIsLarger) {
    show(300, 100);
    EXPECT_TRUE(view->hscroll().widgetEnabled());
    EXPECT_FALSE(view->vscroll().widgetEnabled());
    EXPECT_FALSE(view->corner().widgetEnabled());
    EXPECT_EQ(view->clipView().size(), vec2(200, 200));
    // The handle covers the visible share of the content: 200 of 300.
    EXPECT_FLOAT_EQ(getPropertyByName<float>(view->hscroll(), "handleSize"), 2.0f / 3);
    EXPECT_EQ(view->size(), vec2(200, 210)) << "room for the horizontal bar only";

    setPropertyByName<float>(view->hscroll(), "position", 0.25f);
    frame();
    // The offset is minus the position times the content's width: 0.25 x 300 = 75. The content
    // moves by the same amount.
    EXPECT_EQ(view->clipView().offset(), vec2(-75, 0));
    EXPECT_EQ(content->parentOffset(), vec2(-75, 0));
}

TEST_F(ScrollViewTest, BothBarsAndTheCornerForContentLargerBothWays) {
    show(512, 512);
    EXPECT_TRUE(view->hscroll().widgetEnabled());
    EXPECT_TRUE(view->vscroll().widgetEnabled());
    EXPECT_TRUE(view->corner().widgetEnabled());
    EXPECT_EQ(view->size(), vec2(210, 210));
    EXPECT_FLOAT_EQ(getPropertyByName<float>(view->vscroll(), "handleSize"), 200.0f / 512);
    // Offsets are whole pixels, halves to even: position x 512 is -0.5, -1.5, -2.5, -128.
    const struct {
        // Fractions over 1024 are exact in float, so the products fall precisely on a half.
        // Rounding halves away from zero would give -1 and -3 where these rows expect 0 and -2.
        float h, v;
        vec2 offset;
    } cases[] = {{1.0f / 1024, 3.0f / 1024, vec2(0, -2)},
                 {5.0f / 1024, 0.25f, vec2(-2, -128)},
                 {0.25f, 1.0f / 1024, vec2(-128, 0)}};
    for (const auto& c : cases) {
        view->hscroll().position(c.h);
        view->vscroll().position(c.v);
        frame();
        EXPECT_EQ(view->clipView().offset(), c.offset) << c.h << " " << c.v;
    }
}

TEST_F(ScrollViewTest, SmallContentHidesTheBarsAndResetsThem) {
    show(100, 50);
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (Widget* part : {static_cast<Widget*>(&view->hscroll()),
                         static_cast<Widget*>(&view->vscroll()), &view->corner()})
        EXPECT_FALSE(part->widgetEnabled());
    // Positions can be set on hidden bars, but the next frame puts them back to 0, so small
    // content cannot stay shifted.
    view->hscroll().position(0.3f);
    view->vscroll().position(0.3f);
    frame();
    EXPECT_EQ(hpos(), 0.0f);
    EXPECT_EQ(vpos(), 0.0f);
    EXPECT_EQ(view->clipView().offset(), vec2(0, 0));
    EXPECT_EQ(view->size(), vec2(200, 200));
}

TEST_F(ScrollViewTest, TheWheelMovesTheVerticalBarBySmallSteps) {
    show(300, 800);
    view->vscroll().position(0.5f);
    // The pointer has to be over the view for the notch to reach it. One notch is 0.03, the bar's
    // default small step, and true moves towards the start.
    in.move(50, 50).wheel(true);
    frame();
    EXPECT_FLOAT_EQ(vpos(), 0.47f);
    // Two notches queued before a single frame both count: 0.47 + 2 x 0.03 = 0.53.
    in.wheel(false).wheel(false);
    frame();
    EXPECT_FLOAT_EQ(vpos(), 0.53f);
}

TEST_F(ScrollViewTest, TheWheelOverAHiddenBarChangesItUntilTheNextLayout) {
    show(300, 100);
    in.move(50, 50).wheel(false);
    d.begin();  // the notch is delivered
    EXPECT_FLOAT_EQ(vpos(), 0.03f);
    // Finishing the frame sets the hidden bar back to 0, so the 0.03 is visible only between begin
    // and end.
    d.end();
    EXPECT_EQ(vpos(), 0.0f);
}

TEST_F(ScrollViewTest, ContentThatStopsTheWheelKeepsTheViewStill) {
    show(300, 400, "WheelStopper");
    view->vscroll().position(0.5f);
    in.move(50, 50).wheel(true);
    frame();
    EXPECT_FLOAT_EQ(vpos(), 0.5f);
}

TEST_F(ScrollViewTest, TheScrollKeysMoveTheShownBars) {
    show(800, 800);
    in.move(50, 50).press().release();  // the view is in the focus chain now
    frame();
    struct Case {
        KeySym key;
        float h, v;  // the positions after the key, from 0.5 each
    };
    // Arrow keys move their bar by the small step of 0.03, Prior and Next move the vertical bar by
    // the larger 0.1, and Home is left alone.
    const Case cases[] = {
        {KeySym::Left, 0.47f, 0.5f}, {KeySym::Right, 0.53f, 0.5f}, {KeySym::Up, 0.5f, 0.47f},
        {KeySym::Down, 0.5f, 0.53f}, {KeySym::Prior, 0.5f, 0.4f},  {KeySym::Next, 0.5f, 0.6f},
        {KeySym::Home, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        // Both bars go back to the middle so that one key's move does not carry into the next
        // case.
        view->hscroll().position(0.5f);
        view->vscroll().position(0.5f);
        in.key(c.key, true);
        d.begin();
        EXPECT_FLOAT_EQ(hpos(), c.h);
        EXPECT_FLOAT_EQ(vpos(), c.v);
        d.end();
        // A release changes nothing.
        in.key(c.key, false);
        d.begin();
        EXPECT_FLOAT_EQ(hpos(), c.h);
        EXPECT_FLOAT_EQ(vpos(), c.v);
        d.end();
    }
}

TEST_F(ScrollViewTest, TheSixKeysAreAnsweredFalseOnTheWayUpOnly) {
    show(300, 100);  // no vertical bar
    const struct {
        KeySym key;
        bool down, goingDown, stopped, answer;
    } cases[] = {
        {KeySym::Next, true, false, false, false},   // no vertical bar: nothing moves
        {KeySym::Next, false, false, false, false},  // a release
        {KeySym::Left, true, true, false, true},     // on the way down
        {KeySym::Left, true, false, true, true},     // stopped before it
        {KeySym::Return, true, false, false, true},  // not a scroll key
    };
    for (const auto& c : cases) {
        // The event goes straight to the handler instead of through the injector, which lets the
        // test choose goingDown and stopped itself.
        KeyboardEvent e(c.key, c.down, 0xFFFF, 0);
        e.goingDown = c.goingDown;
        e.stopped = c.stopped;
        // False comes back for a scroll key on its way up that nobody stopped, even when it is a
        // release or its bar is hidden. In the other rows the answer is true.
        EXPECT_EQ(view->handleEvent(e), c.answer) << static_cast<int>(c.key);
        EXPECT_EQ(vpos(), 0.0f);
        EXPECT_EQ(hpos(), 0.0f);
    }
}

TEST_F(ScrollViewTest, UseChildSizeIsTheClipViewsAndTheViewDrawsLast) {
    show(300, 100);
    setPropertyByName<std::int32_t>(*view, "useChildSize", 2);
    // The property is set on the scroll view but stored by the clip view, and reading it from the
    // view gives the same value.
    EXPECT_EQ(view->clipView().useChildSize(), 2);
    EXPECT_EQ(getPropertyByName<std::int32_t>(*view, "useChildSize"), 2);
    EXPECT_FALSE(view->renderBeforeChildren());
    EXPECT_EQ(view->getSub("clipView"), nullptr) << "the parts are out of the table";
    // The script declares the content inside the view, yet its parent is the clip view, which is
    // what lets the offset move it.
    EXPECT_EQ(content->parent(), &view->clipView());
    // Clearing the log leaves only the calls of the coming frame, so the last shape is that
    // frame's last.
    d.renderer.clearLog();
    frame();
    const std::vector<test::Call> shapes = d.renderer.callsOf(test::Op::Shape);
    // back() on an empty vector is undefined, so the test must stop here if nothing was drawn.
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes.back().widget, view);
}

}  // namespace
}  // namespace qk::lumera
