#include "qk/lumera/widgets/WidgetSlider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/InputInjector.hpp"
#include "support/lumera/PropertyNames.hpp"

namespace qk::lumera {
namespace {

// A handle that counts the mouse events that reach it.
class HandleProbe : public Widget {
public:
    HandleProbe() {
        addHandler<ClickEvent>([this](ClickEvent&) {
            ++clicks;
            return true;
        });
        addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) {
            if (e.goingDown) ++buttons;
            return true;
        });
    }
    std::string_view widgetTypeName() const override { return "HandleProbe"; }
    int clicks = 0;
    int buttons = 0;
};

// A slider 200 long at (10, 5) in its parent, with a handle 20 long and 12 thick, driven by
// whole frames of 0.1 s and input records. Told along the axis: along(a, c) is the point a
// along it and c across it.
template <class Slider>
class WidgetSliderTest : public ::testing::Test {
protected:
    static constexpr bool horizontal = Slider::axis == 0;
    static constexpr float dt = 0.1f;

    static vec2 along(float a, float c) { return horizontal ? vec2(a, c) : vec2(c, a); }
    static std::string pair(float a, float c) {
        const vec2 v = along(a, c);
        return std::to_string(v.x) + " " + std::to_string(v.y);
    }

    static void SetUpTestSuite() {
        registerWidgetType("HandleProbe", widgetCreator<HandleProbe>());
    }

    void SetUp() override { build(200, 20); }

    void build(float length, float handleLength) {
        // One driver at a time: each installs its context as the program's while it lives.
        in.reset();
        d.reset();
        d = std::make_unique<test::FrameDriver>();
        const std::string type = horizontal ? "HWidgetSlider" : "VWidgetSlider";
        d->useConfig("new VBox top { padding = " + pair(10, 5) + "; new " + type +
                     " slider { size = " + pair(length, 0) +
                     "; new HandleProbe handle { size = " + pair(handleLength, 12) + "; } } }");
        frame();
        slider = dynamic_cast<Slider*>(d->gui.root()->get("top.slider").widget());
        handle = dynamic_cast<HandleProbe*>(d->gui.root()->get("top.slider.handle").widget());
        ASSERT_TRUE(slider && handle);
        in = std::make_unique<test::InputInjector>(d->gui);
        slider->onSlide([this](float p) { slides.push_back(p); });
    }

    void frame(double seconds = dt) { d->frame({}, seconds); }

    // The window position at a along the slider (and in its middle across it).
    test::InputInjector& moveTo(float a) {
        const vec2 p = along(10 + a, 5 + 6);
        return in->move(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    // A requested handle size and a position, laid out.
    void place(float handleSize, float position) {
        setPropertyByName<float>(*slider, "handleSize", handleSize);
        frame();
        slider->position(position);
        frame();
    }

    std::size_t globalButtonHandlers() const {
        return d->gui.globalHandlers.count(MouseButtonEvent::eventClassInfo);
    }

    std::unique_ptr<test::FrameDriver> d;
    std::unique_ptr<test::InputInjector> in;
    Slider* slider = nullptr;
    HandleProbe* handle = nullptr;
    std::vector<float> slides;
};

using Sliders = ::testing::Types<HWidgetSlider, VWidgetSlider>;
TYPED_TEST_SUITE(WidgetSliderTest, Sliders);

TYPED_TEST(WidgetSliderTest, TheHandleTakesAtLeastTheRequestedShareOfTheLength) {
    auto& s = *this->slider;
    EXPECT_EQ(s.size(), this->along(200, 12)) << "as long as asked, as thick as the handle";
    EXPECT_EQ(this->handle->size(), this->along(20, 12));
    EXPECT_FLOAT_EQ(s.handleSize(), 0.1f);
    EXPECT_FLOAT_EQ(s.position(), 0.0f);

    // Reading gives what the handle takes, at least what was written.
    setPropertyByName<float>(s, "handleSize", 0.05f);
    EXPECT_FLOAT_EQ(getPropertyByName<float>(s, "handleSize"), 0.1f);
    this->frame();
    EXPECT_FLOAT_EQ(getPropertyByName<float>(s, "handleSize"), 0.1f);
    setPropertyByName<float>(s, "handleSize", 0.25f);
    this->frame();
    EXPECT_FLOAT_EQ(s.handleSize(), 0.25f);
    EXPECT_EQ(this->handle->size(), this->along(50, 12));

    // The handle is placed by the position, before the new size is known.
    s.position(0.5f);
    this->frame();
    EXPECT_EQ(this->handle->parentOffset(), this->along(100, 0));
    EXPECT_EQ(this->handle->globalOffset(), this->along(110, 5));
}

TYPED_TEST(WidgetSliderTest, WrittenPositionsAreClampedWithoutASlide) {
    auto& s = *this->slider;
    this->place(0.25f, 0);
    const std::pair<float, float> cases[] = {{2, 0.75f}, {-1, 0}, {0.5f, 0.5f}, {0.8f, 0.75f}};
    for (const auto& [written, read] : cases) {
        setPropertyByName<float>(s, "position", written);
        EXPECT_FLOAT_EQ(getPropertyByName<float>(s, "position"), read) << written;
    }
    EXPECT_TRUE(this->slides.empty());
}

TYPED_TEST(WidgetSliderTest, APressBesideTheHandleSkipsAndRepeatsWhileHeld) {
    auto& s = *this->slider;
    s.skip(false);
    this->place(0.2f, 0.5f);  // the handle covers 100 .. 140
    this->moveTo(50).press();
    this->frame();
    EXPECT_FLOAT_EQ(s.position(), 0.4f);
    EXPECT_EQ(this->slides, std::vector<float>{0.4f});
    EXPECT_TRUE(s.skipping());
    EXPECT_EQ(this->globalButtonHandlers(), 1u);

    // Held 0.2 s: one more skip of the held time / 0.2 s x 0.1.
    this->frame();
    ASSERT_EQ(this->slides.size(), 2u);
    EXPECT_FLOAT_EQ(s.position(), 0.3f);
    // A slow frame skips proportionally further; the repeat goes on past the pressed point.
    this->frame(0.3);
    EXPECT_FLOAT_EQ(s.position(), 0.15f);
    this->frame(0.5);
    EXPECT_FLOAT_EQ(s.position(), 0.0f) << "stops at the end";

    // The release stops it, wherever the pointer is.
    this->moveTo(400).release();
    this->frame();
    const std::size_t slid = this->slides.size();
    this->frame(0.5);
    EXPECT_EQ(this->slides.size(), slid);
    EXPECT_FALSE(s.skipping());
    EXPECT_EQ(this->globalButtonHandlers(), 0u);

    // Forward, up to the far end.
    this->moveTo(190).press();
    this->frame();
    EXPECT_FLOAT_EQ(s.position(), 0.1f);
    this->frame(2.0);
    EXPECT_FLOAT_EQ(s.position(), 0.8f) << "stops at the end";
    this->in->release();
    this->frame();
}

TYPED_TEST(WidgetSliderTest, APressBesideTheHandleJumpsThereWithoutADrag) {
    auto& s = *this->slider;
    this->place(0.2f, 0.7f);
    this->moveTo(60).press();  // 30 % of the length
    this->frame();
    EXPECT_FLOAT_EQ(s.position(), 0.2f);
    ASSERT_EQ(this->slides.size(), 1u);
    EXPECT_FLOAT_EQ(this->slides[0], 0.2f);
    EXPECT_FALSE(s.dragging());
    EXPECT_FALSE(s.skipping());
    this->moveTo(150);
    this->frame(1.0);
    EXPECT_FLOAT_EQ(s.position(), 0.2f) << "the user presses again to drag from there";
    this->in->release();
    this->frame();
}

TYPED_TEST(WidgetSliderTest, DraggingTheHandleFollowsThePointerWithinTheTrack) {
    auto& s = *this->slider;
    this->place(0.2f, 0.4f);  // 80 .. 120
    this->moveTo(100).press();
    this->frame();
    EXPECT_TRUE(s.dragging());
    EXPECT_EQ(this->slides, std::vector<float>{0.4f}) << "a press on the handle reports too";
    this->moveTo(120);  // a tenth of the length
    this->frame();
    EXPECT_FLOAT_EQ(s.position(), 0.5f);
    // Beyond either end, also outside the slider.
    this->moveTo(400);
    this->frame();
    EXPECT_FLOAT_EQ(s.position(), 0.8f);
    this->moveTo(-300);
    this->frame();
    EXPECT_FLOAT_EQ(s.position(), 0.0f);
    EXPECT_EQ(this->slides.back(), 0.0f);
    this->in->release();
    this->moveTo(100);
    this->frame();
    EXPECT_FALSE(s.dragging());
    EXPECT_FLOAT_EQ(s.position(), 0.0f);
    EXPECT_EQ(this->globalButtonHandlers(), 0u);
}

TYPED_TEST(WidgetSliderTest, OtherButtonsPassToTheHandleAndClicksStop) {
    auto& s = *this->slider;
    this->place(0.2f, 0.4f);
    this->moveTo(100).press(qk::MouseInput::Right);
    this->frame();
    EXPECT_EQ(this->handle->buttons, 1) << "a right press goes on to the handle";
    EXPECT_FALSE(s.dragging());
    EXPECT_TRUE(this->slides.empty());
    EXPECT_EQ(this->globalButtonHandlers(), 0u);
    this->in->release(qk::MouseInput::Right);
    this->frame();
    EXPECT_EQ(this->handle->buttons, 2) << "and so does the release";
    EXPECT_EQ(this->handle->clicks, 0) << "the right click stops at the slider";

    // A left click on the handle: the slider takes press and release and stops the click.
    this->in->press().release();
    this->frame();
    EXPECT_EQ(this->handle->buttons, 2);
    EXPECT_EQ(this->handle->clicks, 0);
    ClickEvent click(vec2(100, 6), 1);
    EXPECT_FALSE(s.handleEvent(click));
}

TYPED_TEST(WidgetSliderTest, AnyButtonsReleaseEndsADragAndAHold) {
    // The global handler hears every button's bit of every press and release record.
    auto& s = *this->slider;
    this->place(0.2f, 0.4f);
    this->moveTo(100).press();
    this->frame();
    this->in->press(qk::MouseInput::Right).release(qk::MouseInput::Right);
    this->moveTo(120);
    this->frame();
    EXPECT_FALSE(s.dragging());
    EXPECT_FLOAT_EQ(s.position(), 0.4f);
    EXPECT_EQ(this->globalButtonHandlers(), 0u);
    this->in->release();
    this->frame();

    s.skip(false);
    this->moveTo(10).press();
    this->frame();
    EXPECT_FLOAT_EQ(s.position(), 0.3f);
    this->in->press(qk::MouseInput::Right);  // a press is enough to end a hold
    this->frame(1.0);
    EXPECT_FLOAT_EQ(s.position(), 0.3f);
    EXPECT_EQ(this->globalButtonHandlers(), 1u) << "until a release";
}

TYPED_TEST(WidgetSliderTest, ATrackOfNoLengthIgnoresPressesAndMoves) {
    auto& s = *this->slider;
    this->place(0.2f, 0.4f);
    this->moveTo(100).press();
    this->frame();
    ASSERT_TRUE(s.dragging());
    // The track shrinks to nothing during the drag: moves keep the position.
    s.userSize(this->along(0, 0));
    this->frame();
    ASSERT_EQ(s.size()[TypeParam::axis], 0.0f);
    const std::size_t slid = this->slides.size();
    this->moveTo(150);
    this->frame();
    EXPECT_FLOAT_EQ(s.position(), 0.4f);
    EXPECT_EQ(this->slides.size(), slid);
    EXPECT_EQ(s.handleSize(), 0.0f);
    this->in->release();
    this->frame();

    // A press on it is stopped there and changes nothing.
    MouseButtonEvent press(vec2(0, 0), true, 1);
    EXPECT_FALSE(s.handleEvent(press));
    EXPECT_FLOAT_EQ(s.position(), 0.4f);
    EXPECT_FALSE(s.dragging());
    EXPECT_EQ(this->globalButtonHandlers(), 0u);
}

TYPED_TEST(WidgetSliderTest, AHandleOfNoLengthCanBeGrabbedWithoutNaN) {
    this->build(200, 0);
    auto& s = *this->slider;
    EXPECT_EQ(s.handleSize(), 0.0f);
    s.position(0.5f);
    this->frame();
    this->moveTo(100).press();  // exactly on it
    this->frame();
    ASSERT_TRUE(s.dragging());
    this->moveTo(150);
    this->frame();
    EXPECT_FLOAT_EQ(s.position(), 0.75f);
    this->in->release();
    this->frame();
    EXPECT_FALSE(std::isnan(this->handle->parentOffset()[TypeParam::axis]));
    EXPECT_EQ(this->handle->parentOffset(), this->along(150, 0));
}

TEST(WidgetSlider, IsMadeByNameWithItsPropertiesAndDefaults) {
    for (const char* name : {"HWidgetSlider", "VWidgetSlider"}) {
        SCOPED_TRACE(name);
        const std::shared_ptr<Widget> w = createWidgetOfType(name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->widgetTypeName(), name);
        EXPECT_FALSE(w->renderBeforeChildren());
        const std::vector<std::string> names = test::propertyNames(*w);
        EXPECT_EQ(names, (std::vector<std::string>{"handleSize", "position", "skipSize",
                                                   "repeatInterval", "skip", "onSlide"}));
        EXPECT_FLOAT_EQ(getPropertyByName<float>(*w, "skipSize"), 0.1f);
        EXPECT_FLOAT_EQ(getPropertyByName<float>(*w, "repeatInterval"), 0.2f);
        EXPECT_TRUE(getPropertyByName<bool>(*w, "skip"));
        EXPECT_FALSE(getPropertyByName<HWidgetSlider::SlideFn>(*w, "onSlide"));
        // A callback has no configuration form: the assignment is skipped.
        EXPECT_FALSE(assignProperty(*w, PropAssign{"onSlide", Value::makeInt(1)}));
    }
    EXPECT_NE(dynamic_cast<VWidgetSlider*>(createWidgetOfType("VWidgetSlider").get()), nullptr);
}

TEST(WidgetSlider, HoldsOneHandleAndLetsItGo) {
    const auto s = makeWidget<HWidgetSlider>();
    const auto a = makeWidget<Widget>(), b = makeWidget<Widget>();
    s->addChild(*a);
    EXPECT_EQ(s->handle(), a.get());
    EXPECT_EQ(a->parent(), s.get());
    s->addChild(*b);
    EXPECT_EQ(s->handle(), b.get());
    EXPECT_EQ(a->parent(), nullptr) << "no link back to a slider that no longer holds it";
    b->widgetEnabled(false);
    EXPECT_EQ(s->iterChildren([](IWidget&) { return 1; }), 0);
    b->widgetEnabled(true);
    EXPECT_EQ(s->iterChildren([](IWidget&) { return 7; }), 7);
    s->removeChild(*a);  // whatever is named, the handle goes
    EXPECT_EQ(s->handle(), nullptr);
    EXPECT_EQ(b->parent(), nullptr);
    s->addChild(*b);
    {
        const auto gone = makeWidget<VWidgetSlider>();
        gone->addChild(*a);
    }
    EXPECT_EQ(a->parent(), nullptr);
    s->removeChildren();
    EXPECT_EQ(s->handle(), nullptr);
    // Without a handle it lays out at its user size.
    s->userSize(vec2(30, 4));
    MinimizeLayoutEvent minimize;
    s->treeHandleEvent(minimize);
    EXPECT_EQ(s->size(), vec2(30, 4));
}

}  // namespace
}  // namespace qk::lumera
