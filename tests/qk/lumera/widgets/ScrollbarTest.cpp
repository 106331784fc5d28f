/*
 * Exercises a scrollbar made of two arrow buttons around a slider, with most tests running on a
 * fixed frame time so that movement can be computed exactly. Holding a button moves the position a
 * little more in each frame as the held time grows, and a short click adds one small step on
 * release. The expected values come from the same formula, summed in heldMoves(). Input is queued
 * on the injector and takes effect in the next frame, so the order of presses, releases and frames
 * decides the result.
 */
#include "qk/lumera/widgets/Scrollbar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScrollingFrames.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "support/lumera/PropertyNames.hpp"

namespace qk::lumera {
namespace {

// A horizontal bar 200 long at the window's origin: button1 over 0 .. 10, the track over
// 10 .. 190, button2 over 190 .. 200. Frames of 0.05 s.
class ScrollbarTest : public test::ScrollingFrames {
protected:
    static constexpr double dt = 0.05;

    void SetUp() override {
        load("new HScrollbar bar { size = 200 0; }");
        bar = &at<HScrollbar>("bar");
        // One frame lays the bar out, which the button positions and the handle size of 10 / 180
        // rely on.
        frame(dt);
    }

    float position() { return getPropertyByName<float>(*bar, "position"); }
    void holdFrames(int n) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    // Where each button is.
    test::InputInjector& onButton1() { return in.move(5, 5); }
    test::InputInjector& onButton2() { return in.move(195, 5); }

    // The sum of the hold's moves over n frames of dt with the default factors.
    static float heldMoves(int n) {
        double sum = 0;
        // A frame adds the factor 2 times skipSize 0.1 times the held time squared. With dt 0.05
        // the first frame gives 0.2 x 0.0025 = 0.0005 and the second 0.2 x 0.01 = 0.002, so
        // heldMoves(2) is 0.0025.
        for (int k = 1; k <= n; ++k) sum += 2 * 0.1 * (k * dt) * (k * dt);
        return static_cast<float>(sum);
    }

    HScrollbar* bar = nullptr;
};

TEST_F(ScrollbarTest, StartsWithItsDefaultsAndTheSlidersLinks) {
    const struct {
        const char* name;
        float value;
    } defaults[] = {{"smallSkipSize", 0.03f},   {"repeatWait", 0.1f}, {"repeatFactor", 2},
                    {"repeatAccel", 2},         {"skipSize", 0.1f},   {"position", 0},
                    {"handleSize", 10.0f / 180}};
    for (const auto& c : defaults)
        EXPECT_FLOAT_EQ(getPropertyByName<float>(*bar, c.name), c.value) << c.name;
    const std::vector<std::string> names = test::propertyNames(*bar);
    // The order matters in this comparison: the three properties linked from the slider come
    // before the bar's own four.
    EXPECT_EQ(names,
              (std::vector<std::string>{"handleSize", "position", "skipSize", "smallSkipSize",
                                        "repeatWait", "repeatFactor", "repeatAccel"}));
    // The linked three are the slider's.
    setPropertyByName<float>(*bar, "skipSize", 0.2f);
    EXPECT_FLOAT_EQ(bar->slider().skipSize(), 0.2f);
    setPropertyByName<float>(*bar, "position", 0.5f);
    EXPECT_FLOAT_EQ(bar->slider().position(), 0.5f);
    setPropertyByName<float>(*bar, "handleSize", 0.5f);
    // Checks the size asked for, which the slider keeps under its own accessor.
    EXPECT_FLOAT_EQ(bar->slider().requestedHandleSize(), 0.5f);
    // The arrows' directions live in their definitions' glyphs.
    auto& b1 = dynamic_cast<ScrollbarButton&>(bar->button1());
    EXPECT_EQ(getPropertyByName<std::int32_t>(b1, "arrowDir"), 2);
    b1.arrowDir(5);
    EXPECT_EQ(getPropertyByName<std::int32_t>(b1, "arrowDir"), 5);
}

TEST_F(ScrollbarTest, AShortClickAddsOneSmallStepALongOneNone) {
    onButton2().press();
    holdFrames(1);
    const float held = position();
    EXPECT_FLOAT_EQ(held, heldMoves(1)) << "the hold moves from the first frame";
    bool clicked = false;
    in.release();
    // The click is read inside the frame's callback, while that frame is still being built.
    d.frame([&](GuiContext&) { clicked = bar->button2().clicked(); }, dt);
    EXPECT_TRUE(clicked) << "the button's own click handler ran before the step";
    // The press lasted 0.05 s, under the repeatWait of 0.1, so the small step comes on top of the
    // hold's move: 0.0005 + 0.03 = 0.0305.
    EXPECT_FLOAT_EQ(position(), held + 0.03f);
    EXPECT_EQ(bar->heldTime(), 0.0f);

    bar->position(0);
    onButton2().press();
    holdFrames(10);  // 0.5 s
    // Ten frames add 0.0005 x (1 + 4 + ... + 100) = 0.0005 x 385 = 0.1925.
    EXPECT_FLOAT_EQ(position(), heldMoves(10));
    in.release();
    frame(dt);
    EXPECT_FLOAT_EQ(position(), heldMoves(10)) << "no small step after a long press";
    frame(dt);
    EXPECT_EQ(bar->heldTime(), 0.0f) << "the hold ends at the next update";
}

TEST_F(ScrollbarTest, EachFrameOfAHoldMovesByTwiceTheSkipTimesTheHeldTimeSquared) {
    onButton2().press();
    float before = position();
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        frame(dt);
        const float t = static_cast<float>(k * dt);
        EXPECT_FLOAT_EQ(bar->heldTime(), t);
        // The move grows from 0.0005 in the first frame to 0.2 x 0.09 = 0.018 in the sixth. A
        // tolerance is used because subtracting two nearby floats loses digits.
        EXPECT_NEAR(position() - before, 2 * 0.1f * t * t, 1e-6f);
        before = position();
    }
    in.release();
    frame(dt);
}

TEST_F(ScrollbarTest, HoldingButton1AtTheStartStaysThere) {
    onButton1().press();
    holdFrames(10);
    // The position stops at 0 although the hold goes on counting time.
    EXPECT_EQ(position(), 0.0f);
    EXPECT_GT(bar->heldTime(), 0.0f);
    in.release();
    frame(dt);
    EXPECT_EQ(position(), 0.0f);
}

TEST_F(ScrollbarTest, SwitchingArrowsRestartsTheHoldAFrameLater) {
    bar->position(0.5f);
    onButton1().press();
    frame(0.1);
    const float back = position();
    // One frame of 0.1 s moves back by 0.2 x 0.01 = 0.002, from 0.5 to 0.498.
    EXPECT_FLOAT_EQ(back, 0.5f - 2 * 0.1f * 0.01f);
    // Off button1 and onto button2 with no time update between.
    in.release();
    // The release and the new press are queued together, so a single frame sees the hold pass from
    // one button to the other. That frame only resets the held time, and movement resumes in the
    // one after.
    onButton2().press();
    frame(0.1);
    EXPECT_EQ(bar->heldTime(), 0.0f) << "the hold is reset";
    EXPECT_FLOAT_EQ(position(), back) << "a press held 0.1 s gets no small step";
    frame(0.1);
    // The held time counts from 0 again, so this move is also 0.002 and brings the bar back to
    // 0.5.
    EXPECT_FLOAT_EQ(position(), back + 2 * 0.1f * 0.01f) << "and now goes forward";
    in.release();
    frame(dt);
}

TEST_F(ScrollbarTest, AVerticalBarIsMadeByItsName) {
    const std::shared_ptr<Widget> w = createWidgetOfType("VScrollbar");
    auto* v = dynamic_cast<VScrollbar*>(w.get());
    // Stops the test before v is dereferenced if the name produced another type. The pointer is
    // borrowed from w, which must outlive it.
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->widgetTypeName(), "VScrollbar");
    EXPECT_EQ(v->getSub("slider"), nullptr) << "the parts are out of the table";
    // The property linked to the slider already answers here, before the widget has been in a
    // window or a frame.
    EXPECT_FLOAT_EQ(getPropertyByName<float>(*v, "skipSize"), 0.1f);
    EXPECT_EQ(createWidgetOfType("ScrollbarButton")->widgetTypeName(), "ScrollbarButton");
}

}  // namespace
}  // namespace qk::lumera
