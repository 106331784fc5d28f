/*
 * Checks how a slider turns a value into a place for its handle and back. A written value goes
 * through the input map, is clamped to 0 .. 1 and is scaled by the part of the track the handle
 * leaves free; a read takes the handle's place back through the output map. The fixture builds
 * both sliders from a configuration, and the tests run a frame wherever layout or input has to
 * catch up.
 */
#include "qk/lumera/widgets/Slider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ScrollingFrames.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/PropertyNames.hpp"

namespace qk::lumera {
namespace {

// A horizontal and a vertical slider of the test configuration, their handles taking a fifth
// of the track.
class SliderTest : public test::ScrollingFrames {
protected:
    // load() runs the frame that creates the widgets, so at() has to come after it. A handle of
    // 0.2 leaves 0.8 of the track free, and the expected positions below rest on that number.
    void SetUp() override {
        load("new VBox top { padding = 10 10; new HSlider h; new VSlider v; }");
        h = &at<HSlider>("top.h");
        v = &at<VSlider>("top.v");
        h->wslider().handleSize(0.2f);
        v->wslider().handleSize(0.2f);
        frame();
    }

    // The slider's "position" is a value between minValue and maxValue; wslider().position() is
    // where the handle starts, as a fraction of the whole track.
    float value(IWidget& s) { return getPropertyByName<float>(s, "position"); }
    void write(IWidget& s, float x) { setPropertyByName<float>(s, "position", x); }

    HSlider* h = nullptr;
    VSlider* v = nullptr;
};

TEST_F(SliderTest, APositionIsPlacedOnTheFreeTrackAndReadBack) {
    ASSERT_FLOAT_EQ(h->wslider().handleSize(), 0.2f);
    EXPECT_FLOAT_EQ(value(*h), 0.0f);
    // Half of the free 0.8 is 0.4; in the other direction, 0.6 / 0.8 reads as 0.75.
    write(*h, 0.5f);
    EXPECT_FLOAT_EQ(h->wslider().position(), 0.4f);
    EXPECT_FLOAT_EQ(value(*h), 0.5f);

    // The value is worked out from the handle at every read.
    h->wslider().position(0.6f);
    EXPECT_FLOAT_EQ(value(*h), 0.75f);
    EXPECT_FLOAT_EQ(h->normalizedPosition(), 0.75f);
}

TEST_F(SliderTest, ValuesOutsideTheRangeAreClampedToItsEnds) {
    setPropertyByName<float>(*h, "minValue", 10);
    setPropertyByName<float>(*h, "maxValue", 20);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN must end at the upper limit, so the order of the comparisons in the clamp matters.
    const struct {
        float written, read;
    } cases[] = {{25, 20}, {5, 10}, {15, 15}, {nan, 20}, {inf, 20}, {-inf, 10}};
    for (const auto& c : cases) {
        write(*h, c.written);
        EXPECT_FLOAT_EQ(value(*h), c.read) << c.written;
    }
    // With no range the default input map divides by zero; the clamp settles it.
    h->maxValue(10);
    // With both ends at 10, writing 11 gives 1 / 0 = infinity and so 1, 10 gives 0 / 0 = NaN and
    // so 1 as well, and 9 gives -infinity and so 0.
    const struct { float written, normalized; } flat[] = {{11, 1}, {10, 1}, {9, 0}};
    for (const auto& c : flat) {
        write(*h, c.written);
        EXPECT_FLOAT_EQ(h->normalizedPosition(), c.normalized) << c.written;
        EXPECT_FLOAT_EQ(value(*h), 10) << c.written;
    }
}

TEST_F(SliderTest, AVerticalSliderReadsZeroAtTheFarEnd) {
    write(*v, 0);
    EXPECT_FLOAT_EQ(v->wslider().position(), 0.8f) << "1 - the handle's size";
    EXPECT_FLOAT_EQ(value(*v), 0.0f);
    write(*v, 1);
    EXPECT_FLOAT_EQ(v->wslider().position(), 0.0f);
    EXPECT_FLOAT_EQ(value(*v), 1.0f);
    write(*v, 0.25f);
    EXPECT_FLOAT_EQ(v->wslider().position(), 0.6f);
    frame();
    // The handle sits 0.6 x 200 down the track.
    EXPECT_EQ(v->wslider().handle()->parentOffset().x, 0.0f);
    EXPECT_FLOAT_EQ(v->wslider().handle()->parentOffset().y, 120.0f);
    EXPECT_FLOAT_EQ(value(*v), 0.25f);
}

TEST_F(SliderTest, TheMapsShapeTheScale) {
    using Map = HSlider::MapFn;
    // The two maps are inverses: 0.25 is stored as its root 0.5, which places the handle at 0.5 x
    // 0.8 = 0.4, and squaring 0.5 reads 0.25 again.
    setPropertyByName<Map>(*h, "outputMap", Map([](float x) { return x * x; }));
    setPropertyByName<Map>(*h, "inputMap", Map([](float x) { return std::sqrt(x); }));
    write(*h, 0.25f);
    EXPECT_FLOAT_EQ(h->normalizedPosition(), 0.5f);
    EXPECT_FLOAT_EQ(h->wslider().position(), 0.4f);
    EXPECT_FLOAT_EQ(value(*h), 0.25f);
    // A linear input map against a square output map: what is written is not read back.
    setPropertyByName<Map>(*h, "inputMap", Map([](float x) { return x; }));
    write(*h, 0.25f);
    EXPECT_FLOAT_EQ(value(*h), 0.0625f);
    // Without maps the normalised position is the value.
    h->outputMap(nullptr).inputMap(nullptr);
    write(*h, 0.25f);
    EXPECT_FLOAT_EQ(value(*h), 0.25f);
}

TEST_F(SliderTest, TheValueFollowsADragAndAFullHandleKeepsTheLastOne) {
    write(*h, 0.5f);
    // Layout has to bring the handle to 0.4 x 200 = 80 before the press can hit it.
    frame();
    // The handle covers 80 .. 120 of the track, which starts at (10, 10).
    in.move(110, 15).press();
    frame();
    // 20 of 200 pixels move the handle by 0.1 to 0.5, and 0.5 / 0.8 = 0.625.
    in.move(130, 15).release();
    frame();
    EXPECT_FLOAT_EQ(value(*h), 0.625f);
    // A handle as long as the track leaves no free part: the last value stays.
    h->wslider().handleSize(1);
    frame();
    EXPECT_FLOAT_EQ(value(*h), 0.625f);
}

TEST_F(SliderTest, TheSnapIncrementIsOnlyKept) {
    // 0.3 is no multiple of 0.25, so snapping would show in the value read back.
    write(*h, 0.3f);
    setPropertyByName<float>(*h, "snapIncrement", 0.25f);
    EXPECT_FLOAT_EQ(getPropertyByName<float>(*h, "snapIncrement"), 0.25f);
    EXPECT_FLOAT_EQ(value(*h), 0.3f);
}

TEST_F(SliderTest, TheMouseOverTheSliderLightsItsHover) {
    Widget& handle = *asWidget(h->wslider().handle());
    in.move(15, 15);
    frame();
    ASSERT_EQ(handle.styleRecords().size(), 1u);
    EXPECT_EQ(handle.styleRecords()[0].state, TStyle::FadingIn);
    in.move(300, 300);
    frame();
    ASSERT_FALSE(handle.styleRecords().empty());
    EXPECT_EQ(handle.styleRecords()[0].state, TStyle::FadingOut);
}

TEST_F(SliderTest, HasItsPropertiesInOrder) {
    const std::vector<std::string> names = test::propertyNames(*h);
    EXPECT_EQ(names, (std::vector<std::string>{"position", "minValue", "maxValue", "snapIncrement",
                                               "outputMap", "inputMap"}));
    EXPECT_EQ(h->widgetTypeName(), "HSlider");
    EXPECT_EQ(v->widgetTypeName(), "VSlider");
    EXPECT_EQ(h->getSub("wslider"), nullptr) << "taken out of the table";
    // Sliding reports nothing the slider keeps: the value is read back instead.
    EXPECT_TRUE(static_cast<bool>(h->wslider().onSlide()));
}

// The error comes out of the frame inside load(), when the HSlider is built and looks for its
// part. The last case uses the same template with the other orientation, which must not pass for a
// match.
TEST_F(SliderTest, ADefinitionWithoutTheRightWidgetSliderIsAnError) {
    struct Case {
        const char* definition;
        const char* message;
    };
    const Case cases[] = {
        {"widget HSlider { new Dummy; }",
         "Custom widget 'HSlider' has no part 'wslider': its definition must expose one with "
         "wslider = sub(<inner widget>);"},
        {"widget HSlider { new Dummy wslider; wslider = sub(wslider); }",
         "Custom widget 'HSlider': the part 'wslider' is a qk.lumera.Dummy, not a "
         "qk.lumera.WidgetSlider<true>"},
        {"widget HSlider { new VWidgetSlider wslider; wslider = sub(wslider); }",
         "Custom widget 'HSlider': the part 'wslider' is a qk.lumera.WidgetSlider<false>, not a "
         "qk.lumera.WidgetSlider<true>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        EXPECT_EQ(
            test::errorMessage([&] { load(std::string(c.definition) + " new HSlider bad;"); }),
            c.message);
    }
}

}  // namespace
}  // namespace qk::lumera
