/*
 * Runs a tab view through whole frames and checks which tab is active, which buttons and client
 * group are attached, and the order in which the renderer was told to draw them. Each test starts
 * from the view the fixture loads, then adds tabs by opening one inside a frame or by writing an
 * index. Pointers gathered from the widget tree are compared with the view's own lists, so a
 * duplicate, a leftover or a wrong order shows up. Mouse input is set up first and a frame run
 * after it, before its effect is read.
 */
#include "qk/lumera/widgets/TabView.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ListsTabsMenusFrames.hpp"
#include "qk/lumera/WidgetProp.hpp"

namespace qk::lumera {
namespace {

using test::errorMessage;
using test::Op;
using ::testing::HasSubstr;

// The tab view's buttons sit in a row at the top: the first 42 wide (its left end piece and
// its 40-pixel caption), the ones between 40, the last 42.
class Tabs : public test::ListsTabsMenusFrames {
protected:
    Tabs() { load("new TabView tabs;"); }

    TabView& view() { return at<TabView>("tabs"); }
    // The children of a container, in order, as they are attached now.
    static std::vector<IWidget*> children(IWidget& w) {
        std::vector<IWidget*> out;
        // Answering 0 lets the walk go on to the next child.
        w.iterChildren([&](IWidget& c) {
            out.push_back(&c);
            return 0;
        });
        return out;
    }
    // Differs from clientGroups(), which has a slot for each tab: it still holds the hidden
    // groups, and null for a tab that was never used.
    std::vector<IWidget*> shownGroups() { return children(*view().clientArea().getSub("")); }
    std::vector<IWidget*> listed() { return children(view().tabList()); }
    // Raw pointers in the view's own order, so that they compare directly with listed().
    std::vector<IWidget*> buttons() {
        std::vector<IWidget*> out;
        for (const auto& b : view().tabButtons()) out.push_back(b.get());
        return out;
    }
    // Frames that fill tab 2 with a Dummy, as application code does.
    std::string frameFillingTab2() {
        // What is retrieved between open and close becomes a child of the tab's group, so the two
        // calls must stay paired.
        return frame([&](GuiContext& g) {
            view().open("tab2");
            g.retrieveWidget<Dummy>();
            g.close();
        });
    }
    // The index in the renderer's log of the first (or last) time w was drawn.
    std::ptrdiff_t drawn(const IWidget& w, bool last = false) {
        // Answers -1 when w was not drawn. A match from the back is turned into a forward index:
        // with 5 calls and the match at index 3, the distance to rend is 4, less 1 gives 3.
        const auto& calls = d.renderer.calls;
        const auto is = [&](const test::Call& c) {
            return c.op == Op::HandleWidget && c.widget == &w;
        };
        if (last) {
            const auto it = std::find_if(calls.rbegin(), calls.rend(), is);
            return it == calls.rend() ? -1 : std::distance(it, calls.rend()) - 1;
        }
        const auto it = std::find_if(calls.begin(), calls.end(), is);
        return it == calls.end() ? -1 : std::distance(calls.begin(), it);
    }
};

TEST_F(Tabs, AFreshViewHasOneActiveTabThatPressesLeaveAlone) {
    EXPECT_EQ(view().activeTab(), 0);
    EXPECT_EQ(view().tabCount(), 1);
    ASSERT_EQ(view().tabButtons().size(), 1u);
    TabButton& only = *view().tabButtons()[0];
    // A lone button counts as the first, not the last, so it has a left end piece and no right
    // one.
    EXPECT_EQ(only.edgeType(), TabButton::First);
    EXPECT_TRUE(only.leftEdge()->widgetEnabled());
    EXPECT_FALSE(only.rightEdge()->widgetEnabled());
    EXPECT_EQ(listed(), buttons());
    EXPECT_EQ(shownGroups(), std::vector<IWidget*>{view().clientGroups()[0].get()});

    // "active" by name is the button's read-only state, which reads the tab's flag.
    EXPECT_TRUE(getPropertyByName<bool>(only, "active"));
    EXPECT_THAT(errorMessage([&] { setPropertyByName<bool>(only, "active", false); }),
                HasSubstr("read-only"));

    // The point lies inside the only button, and the handlers are counted while the mouse button
    // is still down: a widget that took the press would be listening there until the release.
    in.move(10, 7).press();
    frame();
    EXPECT_EQ(d.gui.globalHandlers.count(MouseButtonEvent::eventClassInfo), 0u)
        << "a tab takes no press";
    in.release();
    frame();
    EXPECT_EQ(view().activeTab(), 0);
}

TEST_F(Tabs, OpeningTabTwoMakesThreeButtonsAndAClickOnTheThirdShowsIt) {
    // Opening index 2 makes the buttons 0 to 2 at once, but a client group only for the tab that
    // was opened; tab 0 already has its own.
    frameFillingTab2();
    EXPECT_EQ(view().tabCount(), 3);
    EXPECT_EQ(view().activeTab(), 0) << "tab 0 stays active";
    ASSERT_EQ(view().tabButtons().size(), 3u);
    EXPECT_NE(view().clientGroups()[0], nullptr);
    EXPECT_EQ(view().clientGroups()[1], nullptr) << "tab 1 was never used";
    ASSERT_NE(view().clientGroups()[2], nullptr);
    EXPECT_EQ(children(*view().clientGroups()[2]).size(), 1u) << "the Dummy went to tab 2";

    frameFillingTab2();
    frameFillingTab2();
    EXPECT_EQ(listed(), buttons()) << "each button once, after several frames";
    const std::int32_t edges[] = {TabButton::First, TabButton::Between, TabButton::Last};
    for (std::size_t i = 0; i < 3; ++i) {
        const TabButton& b = *view().tabButtons()[i];
        EXPECT_EQ(b.edgeType(), edges[i]) << i;
        EXPECT_EQ(b.leftEdge()->widgetEnabled(), i == 0) << i;
        EXPECT_EQ(b.rightEdge()->widgetEnabled(), i == 2) << i;
    }

    in.move(100, 7).press().release();  // the third button: 82 to 124
    frameFillingTab2();
    EXPECT_EQ(view().activeTab(), 2);
    EXPECT_EQ(shownGroups(), std::vector<IWidget*>{view().clientGroups()[2].get()});
    // The group that was switched away from is kept with its contents, detached from the client
    // area and disabled.
    EXPECT_FALSE(view().clientGroups()[0]->widgetEnabled());
    EXPECT_TRUE(view().tabButtons()[2]->active());
    EXPECT_FALSE(view().tabButtons()[0]->active());

    // The active button last, over its neighbours and the client area; its edge after it.
    d.renderer.clearLog();
    // The log was just cleared, so the indices below all come from this one frame.
    frameFillingTab2();
    const TabButton& active = *view().tabButtons()[2];
    const std::ptrdiff_t activeAt = drawn(active);
    ASSERT_GE(activeAt, 0);
    // The last draw of each other widget is held against the first draw of the active button, so
    // nothing of theirs may come after it starts.
    for (IWidget* other : {buttons()[0], buttons()[1], &view().clientArea()})
        EXPECT_LT(drawn(*other, true), activeAt);
    EXPECT_GT(drawn(*active.rightEdge()), drawn(*active.attached()[1], true))
        << "the edge comes after the caption";
}

// Here the old and the new tab are the same group, so a switch that showed the new one and then
// hid the old would leave nothing shown. No frame runs after the writes: the checks see what the
// property write itself left.
TEST_F(Tabs, WritingTheActiveTabAgainChangesNothing) {
    frameFillingTab2();
    d.gui.setProperty<std::int32_t>("tabs.activeTab", 2);
    const std::vector<IWidget*> before = shownGroups();
    d.gui.setProperty<std::int32_t>("tabs.activeTab", 2);
    EXPECT_EQ(shownGroups(), before);
    EXPECT_TRUE(view().clientGroups()[2]->widgetEnabled());
    EXPECT_EQ(d.gui.getProperty<std::int32_t>("tabs.activeTab"), 2);
}

TEST_F(Tabs, NamesThatAreNoTabNamesGoToTheUsualLookUp) {
    // A tab name is the prefix followed by digits alone; a sign, a letter or a missing number
    // makes it an ordinary name that finds nothing.
    for (const char* name : {"tab", "tabx", "tab-1", "tab2x", "button", "buttons"})
        EXPECT_EQ(view().getSub(name), nullptr) << name;
    EXPECT_EQ(view().getSub("tabList"), &view().tabList()) << "a named sub-widget";
    EXPECT_EQ(view().getSub("clientArea"), nullptr) << "taken";
    // A look-up that fails must not add tabs. Had the leading 2 of "tab2x" been taken as an index,
    // the count would now be 3.
    EXPECT_EQ(view().tabCount(), 1);
    EXPECT_EQ(view().getSub("button0"), buttons()[0]);
    EXPECT_EQ(view().getSub("tab0"), view().clientGroups()[0].get());
    EXPECT_EQ(view().getSub(""), view().clientGroups()[0].get());
}

TEST_F(Tabs, NegativeIndicesChangeNothingAndLargeOnesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(TabView&)> act;
        const char* error;  // null: none
    };
    // The property cases go through the context by path and the others call the view directly, so
    // both ways in are held to the same limits. 99999999999 is above 2147483647, the largest
    // 32-bit index, and must be refused rather than wrapped to a small one.
    const Case cases[] = {
        {"activeTab -5", [&](TabView&) { d.gui.setProperty<std::int32_t>("tabs.activeTab", -5); },
         nullptr},
        {"setActiveTab(-1)", [](TabView& v) { v.setActiveTab(-1); }, nullptr},
        {"the sub-widget tab-1", [](TabView& v) { v.getSub("tab-1"); }, nullptr},
        {"a tab name past the 32-bit range", [](TabView& v) { v.getSub("tab99999999999"); },
         "the sub-widget 'tab99999999999' is beyond them"},
        {"button1024", [](TabView& v) { v.getSub("button1024"); },
         "the sub-widget 'button1024' is beyond them"},
        {"activeTab 1024",
         [&](TabView&) { d.gui.setProperty<std::int32_t>("tabs.activeTab", 1024); },
         "activeTab 1024 is beyond them"},
        {"setActiveTab(5000)", [](TabView& v) { v.setActiveTab(5000); },
         "activeTab 5000 is beyond them"},
    };
    for (const Case& c : cases) {
        const std::string message = errorMessage([&] { c.act(view()); });
        if (c.error == nullptr)
            EXPECT_EQ(message, "") << c.what;
        else
            EXPECT_THAT(message, HasSubstr(c.error)) << c.what;
        // Checked after the refused cases as well: an index has to be turned down before any
        // button is made or the active tab moves. All cases share one view, so a change left by
        // one would also upset those after it.
        EXPECT_EQ(view().tabCount(), 1) << c.what;
        EXPECT_EQ(view().activeTab(), 0) << c.what;
    }
}

}  // namespace
}  // namespace qk::lumera
