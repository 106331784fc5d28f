#include "qk/lumera/widgets/ClipView.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "qk/lumera/GuiRenderer.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/WidgetProp.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/PropertyNames.hpp"
#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera {
namespace {

// A widget that notes the clip it was drawn under, and whether it was drawn at all.
class ClipProbe : public Widget {
public:
    std::string_view widgetTypeName() const override { return "ClipProbe"; }
    void render(GuiRenderer& r) override {
        drawnUnder.push_back(r.getClipRect());
        Widget::render(r);
    }
    std::vector<Rect> drawnUnder;
};

// A view that its parent gives 100 x 100 at (10, 20), holding a 300 x 200 child and, unless
// left out, below it a probe 300 x 50 that lies wholly outside the view; whole frames on the
// recording renderer.
class ClipViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerWidgetType("ClipProbe", widgetCreator<ClipProbe>()); }

    void build(std::string_view viewProps = "", std::string_view topProps = "size = 100 100;",
               bool withBelow = true) {
        d.reset();  // one driver at a time: each installs its context while it lives
        d = std::make_unique<test::FrameDriver>();
        d->useConfig("new VBox top { padding = 10 20; " + std::string(topProps) +
                     " [hexpand hfill vexpand vfill] new ClipView view { " +
                     std::string(viewProps) +
                     " [hexpand hfill] new ClipProbe child { size = 300 200; }" +
                     (withBelow ? " new ClipProbe below { size = 300 50; }" : "") + " } }");
        d->begin();
        d->end();  // built, laid out, not yet drawn
        WidgetTree& root = *d->gui.root();
        top = asWidget(root.get("top").widget());
        view = dynamic_cast<ClipView*>(root.get("top.view").widget());
        child = dynamic_cast<ClipProbe*>(root.get("top.view.child").widget());
        ASSERT_TRUE(top && view && child);
        if (withBelow) {
            below = dynamic_cast<ClipProbe*>(root.get("top.view.below").widget());
            ASSERT_NE(below, nullptr);
        }
    }

    void frame() {
        d->renderer.clearLog();
        d->frame();
    }

    std::unique_ptr<test::FrameDriver> d;
    Widget* top = nullptr;
    ClipView* view = nullptr;
    ClipProbe* child = nullptr;
    ClipProbe* below = nullptr;
};

TEST_F(ClipViewTest, ShowsTheChildAtItsOwnSizeClippedToTheView) {
    build("", "size = 100 100;", false);
    d->render();
    EXPECT_EQ(view->size(), vec2(100, 100));
    EXPECT_EQ(view->globalOffset(), vec2(10, 20));
    EXPECT_EQ(view->contentSize(), vec2(300, 200));
    EXPECT_EQ(getPropertyByName<vec2>(*view, "offset"), vec2(0, 0));
    // Along a free axis the child gets its minimal extent, however it is told to fill.
    EXPECT_EQ(child->size(), vec2(300, 200));
    EXPECT_EQ(child->globalOffset(), vec2(10, 20));
    EXPECT_EQ(top->size(), vec2(120, 140)) << "the view asked for its user size only";

    const Rect viewRect(10, 20, 110, 120);
    EXPECT_EQ(child->drawnUnder, std::vector<Rect>{viewRect});
    const std::vector<test::Call> clips = d->renderer.callsOf(test::Op::ClipRect);
    EXPECT_NE(std::find_if(clips.begin(), clips.end(),
                           [&](const test::Call& c) { return c.rect == viewRect; }),
              clips.end());
    // The view draws its own style last, on top of its children and inside its clip.
    const std::vector<test::Call> shapes = d->renderer.callsOf(test::Op::Shape);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[1].widget, child);
    EXPECT_EQ(shapes[2].widget, view);
    EXPECT_EQ(d->renderer.clipDepth(), 0u);
}

TEST_F(ClipViewTest, TheOffsetShiftsTheContentEveryFrameWithoutDrift) {
    build("offset = -50 -20;");
    EXPECT_EQ(view->offset(), vec2(-50, -20));
    EXPECT_EQ(child->parentOffset(), vec2(-50, -20)) << "from the first layout";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        frame();
        EXPECT_EQ(child->parentOffset(), vec2(-50, -20));
        EXPECT_EQ(child->globalOffset(), vec2(-40, 0));
        EXPECT_EQ(below->parentOffset(), vec2(-50, 180));
        EXPECT_TRUE(below->drawnUnder.empty()) << "wholly outside the view";
    }
    // A new offset shows at the next layout.
    view->offset(vec2(0, -150));
    frame();
    EXPECT_EQ(child->parentOffset(), vec2(0, -150));
    EXPECT_EQ(below->globalOffset(), vec2(10, 70));
    EXPECT_EQ(below->drawnUnder.back(), Rect(10, 20, 110, 120)) << "scrolled into view";
}

TEST_F(ClipViewTest, AFlaggedAxisFollowsTheContent) {
    struct Case {
        const char* what;
        const char* viewProps;
        const char* topProps;
        vec2 top, view, child;
    };
    const Case cases[] = {
        // The view asks for the content's width and lays the child out in its own width.
        {"width, in a wider parent", "useChildSize = 1;", "size = 400 100;", vec2(420, 140),
         vec2(400, 100), vec2(400, 200)},
        {"width, in a narrower parent", "useChildSize = 1;", "size = 100 100;", vec2(320, 140),
         vec2(300, 100), vec2(300, 200)},
        // A vertical box that also clips to itself.
        {"both", "useChildSize = 3;", "size = 100 100;", vec2(320, 290), vec2(300, 250),
         vec2(300, 200)},
        {"height", "useChildSize = 2;", "size = 100 100;", vec2(120, 290), vec2(100, 250),
         vec2(300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.viewProps, c.topProps);
        d->render();
        EXPECT_EQ(top->size(), c.top);
        EXPECT_EQ(view->size(), c.view);
        EXPECT_EQ(child->size(), c.child);
        EXPECT_EQ(view->contentSize(), vec2(300, 250));
        EXPECT_EQ(child->drawnUnder.back(), Rect(10, 20, 10 + c.view.x, 20 + c.view.y));
    }
}

TEST(ClipView, IsAGroupWithItsTwoProperties) {
    const std::shared_ptr<Widget> w = createWidgetOfType("ClipView");
    auto* view = dynamic_cast<ClipView*>(w.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->contentSize(), vec2(0, 0)) << "before any layout";
    EXPECT_EQ(view->widgetTypeName(), "ClipView");
    EXPECT_EQ(view->userSize(), vec2(1, 1));
    EXPECT_FALSE(view->renderBeforeChildren());
    const std::vector<std::string> names = test::propertyNames(*view);
    EXPECT_EQ(names, (std::vector<std::string>{"offset", "useChildSize"}));
    setPropertyByName<std::int32_t>(*view, "useChildSize", 2);
    EXPECT_EQ(view->useChildSize(), 2);
    EXPECT_EQ(&view->applyPropsText("offset = 3 4;"), view);
    EXPECT_EQ(view->offset(), vec2(3, 4));
}

}  // namespace
}  // namespace qk::lumera
