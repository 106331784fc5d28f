#include "qk/lumera/widgets/Workspace.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qk/lumera/WidgetFactory.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera {
namespace {

using test::capturedStdout;
using test::FrameDriver;
using test::InputInjector;

// Three panels of 100 x 80 in a workspace of 400 x 300, placed by each test; settings go into
// the workspace's block.
std::string threePanels(std::string_view settings = "") {
    return "new Workspace ws { size = 400 300; " + std::string(settings) +
           "  new Dummy a { size = 100 80; } new Dummy b { size = 100 80; }"
           "  new Dummy c { size = 100 80; } }";
}

class Workspaces : public ::testing::Test {
protected:
    void use(std::string_view text) {
        d.useConfig(text);
        frame();
    }
    void frame(const std::function<void(GuiContext&)>& body = {}) {
        capturedStdout([&] { d.frame(body); });
    }
    IWidget& widget(std::string_view path) { return *d.gui.root()->get(path).widget(); }
    Workspace& ws() { return dynamic_cast<Workspace&>(widget("ws")); }
    // Places the panels and lays them out again.
    void place(const std::vector<std::pair<std::string_view, vec2>>& offsets) {
        for (const auto& [name, at] : offsets) widget(name).parentOffset(at);
        frame();
    }
    void click(int x, int y) {
        in.move(x, y).press().release();
        frame();
    }
    // The widgets by slot, null for a hole.
    std::vector<IWidget*> slotted(std::initializer_list<std::string_view> names) {
        std::vector<IWidget*> out;
        for (std::string_view n : names)
            out.push_back(n.empty() ? nullptr : &widget("ws." + std::string(n)));
        return out;
    }
    // The frontmost widget under a point.
    IWidget* frontAt(int x, int y) {
        WidgetList hits;
        d.gui.widgetsAt(vec2(static_cast<float>(x), static_cast<float>(y)), hits);
        return hits.empty() ? nullptr : hits.front().get();
    }

    FrameDriver d;
    InputInjector in{d.gui};
};

TEST_F(Workspaces, APressOnTheLowerOfTwoPanelsMakesItTheTopFromTheNextFrame) {
    use(threePanels());
    place({{"ws.a", vec2(0, 0)}, {"ws.b", vec2(50, 40)}, {"ws.c", vec2(0, 150)}});
    EXPECT_EQ(ws().slots(), slotted({"a", "b", "c"}));
    EXPECT_EQ(frontAt(60, 50), &widget("ws.b"));

    click(10, 10);  // only a is there
    EXPECT_EQ(ws().slots(), slotted({"b", "c", "a"}));
    EXPECT_EQ(frontAt(60, 50), &widget("ws.a"));
    // The slots stay as they are from frame to frame.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(ws().slots(), slotted({"b", "c", "a"}));
    EXPECT_EQ(frontAt(60, 50), &widget("ws.a"));

    // In the overlap the top one, a, is hit; b, below, is not raised.
    click(60, 50);
    EXPECT_EQ(ws().slots(), slotted({"b", "c", "a"}));
    click(60, 100);  // b alone: above every other again
    EXPECT_EQ(ws().slots(), slotted({"c", "a", "b"}));
    EXPECT_EQ(frontAt(60, 50), &widget("ws.b"));

    // The ghost layout keeps the offsets and gives each panel its own size.
    EXPECT_EQ(widget("ws.b").parentOffset(), vec2(50, 40));
    EXPECT_EQ(widget("ws.a").size(), vec2(100, 80));
    EXPECT_EQ(ws().size(), vec2(400, 300));
}

TEST_F(Workspaces, APressedPanelEndsAboveADisabledOneBetween) {
    use(threePanels());
    widget("ws.b").widgetEnabled(false);
    place({{"ws.a", vec2(0, 0)}, {"ws.b", vec2(20, 20)}, {"ws.c", vec2(40, 40)}});
    click(10, 10);
    // a on top; b and c keep slots of their own below it, and no slot is added.
    EXPECT_EQ(ws().slots(), slotted({"b", "c", "a"}));
    EXPECT_EQ(frontAt(50, 50), &widget("ws.a"));
    // A press where a disabled panel lies on top belongs to the one below it.
    widget("ws.b").widgetEnabled(true);
    widget("ws.a").widgetEnabled(false);
    frame();
    click(50, 50);  // over c and, above it, the disabled a
    EXPECT_EQ(ws().slots(), slotted({"b", "a", "c"}));
}

TEST_F(Workspaces, ARemovedPanelTakesItsSlotBackOrTheEndWhenItIsTaken) {
    // b is attached last in every frame.
    use("new Workspace ws { size = 400 300; new Dummy a { size = 100 80; }"
        "  new Dummy c { size = 100 80; } new Dummy b { size = 100 80; } }");
    place({{"ws.a", vec2(0, 0)}, {"ws.b", vec2(150, 0)}, {"ws.c", vec2(0, 150)}});
    click(10, 160);  // c to the front
    EXPECT_EQ(ws().slots(), slotted({"a", "b", "c"}));

    // b shows only in the frames that ask for it.
    d.gui.root()->get("ws.b").retained = false;
    const auto withB = [](GuiContext& g) { g.retrieveWidget<Dummy>("ws.b"); };
    frame();
    EXPECT_EQ(ws().slots(), slotted({"a", "", "c"}));
    EXPECT_EQ(widget("ws.b").parent(), nullptr);
    frame(withB);
    EXPECT_EQ(ws().slots(), slotted({"a", "b", "c"}));

    frame();        // b out again
    click(10, 10);  // a to the front: c moves down into b's slot
    EXPECT_EQ(ws().slots(), slotted({"", "c", "a"}));
    frame(withB);
    EXPECT_EQ(ws().slots(), slotted({"", "c", "a", "b"}));
    EXPECT_EQ(frontAt(160, 10), &widget("ws.b"));
}

TEST_F(Workspaces, APanelWhoseRecordWasEmptiedIsPressedAndRemovedSafely) {
    use(threePanels());
    place({{"ws.a", vec2(0, 0)}, {"ws.b", vec2(150, 0)}, {"ws.c", vec2(0, 150)}});
    // Setting the layout attributes empties the record: the panel loses its slot.
    widget("ws.a").layoutAttribs("hfill");
    click(10, 10);
    EXPECT_EQ(ws().slots(), slotted({"", "b", "c", "a"}));

    widget("ws.b").layoutAttribs("vfill");
    ws().bringToFront(widget("ws.b"));  // no record of this workspace: left alone
    ws().removeChild(widget("ws.b"));
    EXPECT_EQ(ws().slots(), slotted({"", "", "c", "a"}));
    EXPECT_EQ(widget("ws.b").parent(), nullptr);

    // A panel that goes away leaves no slot behind it.
    {
        const auto loose = makeWidget<Dummy>();
        ws().addChild(*loose);
        loose->layoutAttribs("hexpand");
        EXPECT_EQ(ws().slots().size(), 5u);
    }
    EXPECT_EQ(ws().slots()[4], nullptr);
    frame();
}

TEST_F(Workspaces, AnInfiniteWorkspaceTakesPressesOutsideItsRectangle) {
    for (const bool infinite : {false, true}) {
        SCOPED_TRACE(infinite);
        use(threePanels(infinite ? "infinite = true;" : ""));
        widget("ws").userSize(vec2(100, 100));
        // a and b overlap outside the workspace's rectangle.
        place({{"ws.a", vec2(150, 150)}, {"ws.b", vec2(200, 200)}, {"ws.c", vec2(0, 0)}});
        click(160, 160);
        EXPECT_EQ(ws().slots(), infinite ? slotted({"b", "c", "a"}) : slotted({"a", "b", "c"}));
        EXPECT_EQ(ws().containsGlobal(vec2(1000, -5)), infinite);
    }
}

TEST_F(Workspaces, TheConfigurationSetsTheProperties) {
    use("new Workspace ws { size = 50 40; spawnSpacing = 4 6; infinite = true; }");
    frame([](GuiContext& g) {
        EXPECT_EQ(g.getProperty<vec2>("ws.spawnSpacing"), vec2(4, 6));
        EXPECT_TRUE(g.getProperty<bool>("ws.infinite"));
        g.setProperty<vec2>("ws.spawnSpacing", vec2(1, 2));
    });
    EXPECT_EQ(ws().spawnSpacing(), vec2(1, 2));
    const auto fresh = makeWidget<Workspace>();
    EXPECT_EQ(fresh->spawnSpacing(), vec2(10, 10));
    EXPECT_FALSE(fresh->infinite());
}

TEST_F(Workspaces, RemovingEveryChildKeepsTheSlotsAndTheRecords) {
    use(threePanels());
    Workspace& w = ws();
    w.removeChildren();
    EXPECT_EQ(w.slots(), slotted({"", "", ""}));
    for (const char* n : {"ws.a", "ws.b", "ws.c"}) EXPECT_EQ(widget(n).parent(), nullptr);
    // Attached in another order, each goes back to its own slot.
    for (const char* n : {"ws.c", "ws.a", "ws.b"}) w.addChild(widget(n));
    EXPECT_EQ(w.slots(), slotted({"a", "b", "c"}));
    // Attached twice, a panel keeps its one slot.
    w.addChild(widget("ws.b"));
    EXPECT_EQ(w.slots(), slotted({"a", "b", "c"}));
    // A record of another workspace is replaced by one of this workspace, at the end.
    const auto other = makeWidget<Workspace>();
    w.removeChild(widget("ws.a"));
    other->addChild(widget("ws.a"));
    other->removeChild(widget("ws.a"));
    w.addChild(widget("ws.a"));
    EXPECT_EQ(w.slots(), slotted({"", "b", "c", "a"}));
    EXPECT_EQ(w.attribsOf(widget("ws.a"))->index, 3);
    EXPECT_EQ(other->attribsOf(widget("ws.a")), nullptr);
}

}  // namespace
}  // namespace qk::lumera
