// Tick boxes, labelled checks and exclusive checks of the library's test configuration, in
// frames with scripted mouse records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetDriver.hpp"
#include "qk/lumera/widgets/Check.hpp"
#include "qk/lumera/widgets/TickBox.hpp"
#include "qk/lumera/widgets/XCheck.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera {
namespace {

using test::errorMessage;
using ::testing::HasSubstr;

// The widget's inner widget made i-th has a record of the style state that is not fading out.
template <class C>
bool innerShows(C& composite, std::size_t i, std::string_view state) {
    TStyle* record = nullptr;
    return composite.attached().at(i)->findActiveStyle(state, record);
}

class CheckBoxes : public ::testing::Test {
protected:
    // Every widget on its own line: tick (0, 0), check below it, then the exclusive checks.
    CheckBoxes() {
        d.useLibraryConfig(R"(
new VBox main {
    new TickBox tick;
    new Check check { text = "Sound"; }
    new XCheck x1 { text = "Easy"; }
    new XCheck x2 { text = "Normal"; }
    new XCheck x3 { text = "Hard"; }
    new XCheck loner { text = "Alone"; }
})");
        frame();
        // Clicks that reach main on their way down, which no check box lets through.
        d.widget<Widget>("main").addHandler<ClickEvent>([this](ClickEvent& e) {
            if (e.goingDown) ++clicksAtMain;
            return true;
        });
    }
    void frame() { d.quietFrame(); }
    // A click of the buttons at the middle of a widget's box, plus an offset.
    void clickOn(const Widget& w, std::uint32_t buttons = 1, vec2 offset = vec2(0, 0)) {
        const vec2 at = w.globalOffset() + w.size() * 0.5f + offset;
        in.move(static_cast<int>(at.x), static_cast<int>(at.y)).press(buttons).release(buttons);
        frame();
    }
    void hover(const Widget& w) {
        const vec2 at = w.globalOffset() + w.size() * 0.5f;
        in.move(static_cast<int>(at.x), static_cast<int>(at.y));
        frame();
    }
    XCheck& x(const char* name) { return d.widget<XCheck>(std::string("main.") + name); }
    // The selected ones of x1, x2, x3, a letter each.
    std::string selectedOnes() {
        std::string out;
        for (const char* n : {"x1", "x2", "x3"}) out += x(n).selected() ? '1' : '0';
        return out;
    }
    void settleGroup() {
        SelectionGroup g;
        for (const char* n : {"x1", "x2", "x3"}) x(n).joinGroup(g);
    }

    test::WidgetDriver d;
    test::InputInjector in{d.gui};
    int clicksAtMain = 0;
};

TEST_F(CheckBoxes, OnlyTheLeftButtonFlipsATickBoxAndOnlyOnce) {
    TickBox& tick = d.widget<TickBox>("main.tick");
    EXPECT_FALSE(d.gui.getProperty<bool>("main.tick.checked"));
    clickOn(tick, 1);
    EXPECT_TRUE(tick.checked());
    EXPECT_EQ(clicksAtMain, 0);  // stopped at the box
    clickOn(tick, 2);
    clickOn(tick, 4);
    EXPECT_TRUE(tick.checked());
    EXPECT_EQ(clicksAtMain, 2);  // passed on
    clickOn(tick, 1);
    EXPECT_FALSE(tick.checked());
    d.gui.setProperty<bool>("main.tick.checked", true);
    EXPECT_TRUE(tick.checked());
}

TEST_F(CheckBoxes, ATickBoxShowsActiveWhileTickedAndHoverWhileTheMouseIsOverIt) {
    TickBox& tick = d.widget<TickBox>("main.tick");
    EXPECT_FALSE(innerShows(tick, 0, "active"));
    tick.checked(true);
    frame();  // the render switches it
    EXPECT_TRUE(innerShows(tick, 0, "active"));
    hover(tick);
    EXPECT_TRUE(innerShows(tick, 0, "hover"));
    in.move(500, 500);
    frame();
    EXPECT_FALSE(innerShows(tick, 0, "hover"));
    tick.checked(false);
    frame();
    EXPECT_FALSE(innerShows(tick, 0, "active"));
}

TEST_F(CheckBoxes, AClickOnACheckFlipsItOnceWhereverNoInnerWidgetTakesIt) {
    Check& check = d.widget<Check>("main.check");
    TickBox& box = dynamic_cast<TickBox&>(*check.attached().at(0));
    EXPECT_EQ(d.gui.getProperty<std::string>("main.check.text"), "Sound");
    // On the label: the check takes the click on its way down.
    clickOn(*check.attached().at(1));
    EXPECT_TRUE(check.checked());
    EXPECT_TRUE(box.checked());  // the state lives in the box
    EXPECT_EQ(clicksAtMain, 0);
    // On the box: the box is in front and takes it itself; the check flips with it.
    clickOn(box);
    EXPECT_FALSE(check.checked());
    EXPECT_FALSE(d.gui.getProperty<bool>("main.check.checked"));
    clickOn(box, 2);
    clickOn(*check.attached().at(1), 4);
    EXPECT_FALSE(check.checked());
    EXPECT_EQ(clicksAtMain, 2);
    d.gui.setProperty<bool>("main.check.checked", true);
    frame();
    EXPECT_TRUE(innerShows(box, 0, "active"));  // the box's mark, through the check
}

TEST_F(CheckBoxes, TheLatestClickedMemberIsTheOnlySelectedOneOnceTheGroupSettles) {
    settleGroup();
    EXPECT_EQ(selectedOnes(), "001");  // no clicks: the last
    clickOn(x("x2"));
    clickOn(x("x1"));
    EXPECT_EQ(selectedOnes(), "001");  // clicks only take stamps
    EXPECT_GT(x("x1").lastStamp(), x("x2").lastStamp());
    settleGroup();
    EXPECT_EQ(selectedOnes(), "100");
    clickOn(x("x3"), 4);  // any button
    settleGroup();
    EXPECT_EQ(selectedOnes(), "001");
    EXPECT_EQ(clicksAtMain, 0);
}

TEST_F(CheckBoxes, AnExclusiveCheckOutsideAnyGroupTakesTheClickAndStaysUnselected) {
    XCheck& loner = x("loner");
    clickOn(loner);
    EXPECT_EQ(clicksAtMain, 0);
    EXPECT_FALSE(loner.selected());
    EXPECT_FALSE(loner.isGroupMember());
    EXPECT_EQ(loner.lastStamp(), 0u);
    d.gui.setProperty<bool>("main.loner.selected", true);
    EXPECT_TRUE(loner.selected());
    loner.unselect();
    EXPECT_FALSE(loner.selected());
}

TEST_F(CheckBoxes, ASelectedExclusiveCheckShowsNoHover) {
    XCheck& x1 = x("x1");
    hover(x1);
    EXPECT_TRUE(innerShows(x1, 0, "hover"));
    x1.select(7);
    frame();
    EXPECT_FALSE(innerShows(x1, 0, "hover"));
    EXPECT_TRUE(innerShows(x1, 0, "active"));
    x1.unselect();
    frame();
    EXPECT_FALSE(innerShows(x1, 0, "active"));
}

TEST(CheckBoxDefinitions, UnlinkedPropertiesRaiseErrorsNamingThem) {
    test::WidgetDriver d;
    d.useConfig(R"(
widget Check { new TickBox box; }
widget XCheck { new Dummy dot; }
widget TickBox { new Dummy mark; }
new Group main { new Check check; new XCheck x; }
)");
    const auto unlinked = [&](const std::string& path, bool writing) {
        return errorMessage([&] {
            if (path.ends_with("checked")) {
                if (writing)
                    d.gui.setProperty<bool>(path, true);
                else
                    d.gui.getProperty<bool>(path);
            } else if (writing) {
                d.gui.setProperty<std::string>(path, "x");
            } else {
                d.gui.getProperty<std::string>(path);
            }
        });
    };
    test::capturedStdout([&] {
        d.begin();
        d.end();
    });
    EXPECT_EQ(unlinked("main.check.checked", false),
              "Property 'checked' of a qk.lumera.Check is not linked to anything");
    EXPECT_EQ(unlinked("main.check.checked", true),
              "Property 'checked' of a qk.lumera.Check is not linked for writing");
    EXPECT_EQ(unlinked("main.check.text", false),
              "Property 'text' of a qk.lumera.Check is not linked to anything");
    EXPECT_EQ(unlinked("main.check.text", true),
              "Property 'text' of a qk.lumera.Check is not linked for writing");
    EXPECT_EQ(unlinked("main.x.text", false),
              "Property 'text' of a qk.lumera.XCheck is not linked to anything");
    EXPECT_EQ(unlinked("main.x.text", true),
              "Property 'text' of a qk.lumera.XCheck is not linked for writing");
    // Drawing reads the check's state: an unlinked one stops the render with the same error.
    EXPECT_THAT(errorMessage([&] { d.render(); }), HasSubstr("Property 'checked'"));
}

}  // namespace
}  // namespace qk::lumera
