/*
 * Clicks and hovers over a picker of three items and checks the picked index and the place of its
 * two highlights. A click is kept as a pending position and resolved by the layout of the frame
 * that handles it, so the index changes after the frame's body. Two further tests give the picker
 * definitions of their own, to check its size and its required parts.
 */
#include "qk/lumera/widgets/Picker.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ListsTabsMenusFrames.hpp"

namespace qk::lumera {
namespace {

using test::errorMessage;

// Three items 10 high, 5 apart (a at y 0, b at 15, c at 30), 80 wide only by filling their
// row: a click beside their own width of 0 still picks them.
constexpr const char* threeItems =
    "new Picker p { size = 80 0;"
    "  [hexpand hfill] new Group a { size = 0 10; }"
    "  [hexpand hfill] new Group b { size = 0 10; }"
    "  [hexpand hfill] new Group c { size = 0 10; } }";

// The tree is loaded and its first frame has run before a test's body starts.
class Pickers : public test::ListsTabsMenusFrames {
protected:
    Pickers() { load(threeItems); }

    std::int32_t picked() { return d.gui.getProperty<std::int32_t>("p.pickedIdx"); }
    IWidget& part(std::string_view name) { return *at<Picker>("p").getSub(name); }
    void click(int x, int y) { in.move(x, y).press().release(); }
};

// The items cover y 0 to 10, 15 to 25 and 30 to 40, so a click at y 20 picks b, index 1, and one
// at y 12 hits none.
TEST_F(Pickers, AClickIsPickedInTheLayoutOfItsFrameAndAClickBetweenItemsKeepsThePick) {
    EXPECT_EQ(picked(), -1);
    click(10, 20);
    frame([&](GuiContext&) { EXPECT_EQ(picked(), -1) << "the click waits for the layout"; });
    EXPECT_EQ(picked(), 1);

    click(10, 12);  // in the gap between a and b
    frame();
    EXPECT_EQ(picked(), 1);
    EXPECT_TRUE(at<Picker>("p").clickPos.isValid()) << "the gap click stays pending";

    // The new click takes the place of the pending one and lands in a, index 0.
    click(70, 2);
    frame();
    EXPECT_EQ(picked(), 0);

    // The frame after the reset shows that a resolved click is not applied again.
    at<Picker>("p").resetPick();
    frame();
    EXPECT_EQ(picked(), -1) << "no click is left to resolve";
    EXPECT_FALSE(at<Picker>("p").hasPick());
}

TEST_F(Pickers, TheHighlightsLieOverTheHoveredItemAndCollapseOffIt) {
    IWidget& background = part("background");
    IWidget& foreground = part("foreground");
    // Both highlights must have the same place and size; off the items that is zero for both.
    const auto expectOver = [&](vec2 offset, vec2 size, const char* what) {
        for (IWidget* h : {&background, &foreground}) {
            EXPECT_EQ(h->globalOffset(), offset) << what;
            EXPECT_EQ(h->size(), size) << what;
        }
    };
    in.move(10, 32);
    frame();
    expectOver(vec2(0, 30), vec2(80, 10), "over c");
    in.move(40, 17);
    frame();
    expectOver(vec2(0, 15), vec2(80, 10), "over b");
    in.move(40, 27);
    frame();
    expectOver(vec2(0, 0), vec2(0, 0), "between b and c");
    // Both moves are handled in one frame, and the last one counts: passing over a leaves no
    // highlight behind.
    in.move(40, 5).move(300, 200);
    frame();
    expectOver(vec2(0, 0), vec2(0, 0), "off the picker");
    EXPECT_EQ(picked(), -1) << "hovering picks nothing";
}

// The highlights ask for 300 x 300 and the item for 40 x 10; the picker must follow the item.
TEST(PickerDefinition, TheHighlightsAddNothingToThePickersSize) {
    test::FrameDriver d;
    d.useConfig(
        "widget Picker { new Group background { size = 300 300; } new VBox items;"
        "  new Group foreground { size = 300 300; } background = sub(background);"
        "  foreground = sub(foreground); children = sub(items); }"
        "new Picker p { new Group { size = 40 10; } }");
    test::capturedStdout([&] { d.frame(); });
    EXPECT_EQ(d.gui.root()->get("p").widget()->size(), vec2(40, 10));
}

TEST(PickerDefinition, EachPartMustBeThere) {
    const std::string parts[] = {"background", "foreground", "children"};
    for (const std::string& missing : parts) {
        std::string def = "widget Picker { new VBox items; ";
        // Both parts that remain point at the same inner box, so the one left out is the sole
        // reason for the error.
        for (const std::string& p : parts)
            if (p != missing) def += p + " = sub(items); ";
        test::FrameDriver d;
        d.useConfig(def + "} new Picker p;");
        std::string message;
        test::capturedStdout([&] { message = errorMessage([&] { d.begin(); }); });
        EXPECT_THAT(message, ::testing::HasSubstr("has no part '" + missing + "'")) << missing;
    }
}

}  // namespace
}  // namespace qk::lumera
