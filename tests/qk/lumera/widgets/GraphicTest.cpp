/*
 * Renders single widgets into a recording renderer and compares the logged calls as text. A
 * graphic draws as a group does, but first shifts the renderer by its render offset and then
 * enlarges the shape by its oversize, while its layout size stays the same. The last test sets
 * both vectors from a configuration and runs a whole frame.
 */
#include "qk/lumera/widgets/Graphic.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/lumera/WidgetProp.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera {
namespace {

using test::RecordingRenderer;

// The calls of one render of w, with the renderer's offset at (10, 20) as the render pass
// sets it, and where the offset stands after them.
struct Drawn {
    explicit Drawn(Widget& w) {
        r.offset(vec2(10, 20));
        // Setting the offset is cleared from the log, so the calls compared are the widget's own.
        r.clearLog();
        w.render(r);
        for (const test::Call& c : r.calls) calls.push_back(r.describe(c));
        offsetAfter = r.offset();
    }
    RecordingRenderer r;
    std::vector<std::string> calls;
    vec2 offsetAfter;
};

TEST(Graphic, WithoutOversizeOrOffsetItDrawsAsAGroupDoes) {
    const auto g = makeWidget<Graphic>();
    const auto plain = makeWidget<Group>();
    // The size is forced on both, so no layout pass is needed before drawing.
    for (Widget* w : {static_cast<Widget*>(g.get()), static_cast<Widget*>(plain.get())})
        w->overrideSizeForFrame(vec2(30, 12));
    const Drawn graphic(*g), group(*plain);
    // The graphic issues its translate even when it is zero; that is the one call in which the two
    // differ.
    EXPECT_EQ(graphic.calls, (std::vector<std::string>{"resetDrawState", "translate [0.00, 0.00]",
                                                       "shape [30.00, 12.00]"}));
    EXPECT_EQ(group.calls, (std::vector<std::string>{"resetDrawState", "shape [30.00, 12.00]"}));
    EXPECT_EQ(graphic.offsetAfter, group.offsetAfter);
}

TEST(Graphic, OversizeAndOffsetReachBeyondTheBoxOnEverySide) {
    const auto g = makeWidget<Graphic>();
    g->overrideSizeForFrame(vec2(30, 12));
    // An oversize of 8 makes the 30 x 12 shape 38 x 20. An offset of minus half of it spreads the
    // surplus evenly; without that it would all fall on the right and bottom.
    setPropertyByName<vec2>(*g, "renderOversize", vec2(8, 8));
    setPropertyByName<vec2>(*g, "renderOffset", vec2(-4, -4));
    const Drawn d(*g);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"resetDrawState", "translate [-4.00, -4.00]",
                                                 "shape [38.00, 20.00]"}));
    // From (6, 16) to (44, 36): 4 pixels out of the box (10, 20)-(40, 32) on each side.
    EXPECT_EQ(d.offsetAfter, vec2(6, 16));
    // Layout and hit tests keep the box.
    EXPECT_EQ(g->size(), vec2(30, 12));
}

TEST(Graphic, WithoutAShapeItDrawsNothing) {
    const auto g = makeWidget<Graphic>();
    g->overrideSizeForFrame(vec2(30, 12));
    g->shape(nullptr);
    // Not even the state reset or the translate is issued, so the renderer's offset stays
    // untouched.
    EXPECT_TRUE(Drawn(*g).calls.empty());
}

TEST(Graphic, TheConfigurationSetsBothVectors) {
    test::FrameDriver d;
    d.useConfig("new Graphic g { size = 20 10; renderOversize = 2 4; renderOffset = -1 -2.5; }");
    test::capturedStdout([&] { d.frame(); });
    auto& g = dynamic_cast<Graphic&>(*d.gui.root()->get("g").widget());
    EXPECT_EQ(getPropertyByName<vec2>(g, "renderOversize"), vec2(2, 4));
    EXPECT_EQ(getPropertyByName<vec2>(g, "renderOffset"), vec2(-1, -2.5f));
    const std::vector<test::Call> shapes = d.renderer.callsOf(test::Op::Shape);
    ASSERT_EQ(shapes.size(), 1u);
    // The oversize is added to the configured size: 20 + 2 by 10 + 4.
    EXPECT_EQ(shapes[0].p, vec2(22, 14));
}

}  // namespace
}  // namespace qk::lumera
