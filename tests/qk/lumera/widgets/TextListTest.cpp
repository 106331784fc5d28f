/*
 * Adds items to a text list, runs frames to lay them out as labels, and checks the labels, the
 * picked row and the highlight under the cursor. Clicks are aimed from the offsets of the last
 * layout, so a frame has to run before the rows are asked for their places. The picked index is -1
 * for none and is stored apart from the items, so it can outlive the item it named. The last test
 * uses a driver of its own, because its configuration is meant to fail.
 */
#include "qk/lumera/widgets/TextList.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListsTabsMenusFrames.hpp"
#include "qk/lumera/widgets/Label.hpp"

namespace qk::lumera {
namespace {

using Items = std::vector<std::string>;

class TextLists : public test::ListsTabsMenusFrames {
protected:
    TextLists() { load("new TextList list { size = 100 0; }"); }

    TextList& list() { return at<TextList>("list"); }
    std::int32_t picked() { return d.gui.getProperty<std::int32_t>("list.pickedIdx"); }
    // The labels in the list's picker, in order.
    std::vector<Label*> labels() {
        std::vector<Label*> out;
        list().picker().getSub("")->iterChildren([&](IWidget& c) {
            // A child that is no Label is kept as null, so it still counts and the caller can
            // assert on it.
            out.push_back(dynamic_cast<Label*>(&c));
            return 0;
        });
        return out;
    }
    // Only sets up the input; the caller runs the frame that handles it. Fractions of a pixel are
    // cut off.
    void click(float x, float y) {
        in.move(static_cast<int>(x), static_cast<int>(y)).press().release();
    }
    void abc() {
        list().addItem("a").addItem("b").addItem("c");
        frame();
    }
};

TEST_F(TextLists, EachItemIsATwelvePixelLabelAsWideAsTheList) {
    abc();
    EXPECT_EQ(list().items(), (Items{"a", "b", "c"}));
    EXPECT_EQ(d.gui.getProperty<Items>("list.items"), (Items{"a", "b", "c"}));
    const std::vector<Label*> shown = labels();
    ASSERT_EQ(shown.size(), 3u);
    float y = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ASSERT_NE(shown[i], nullptr);
        EXPECT_EQ(shown[i]->text(), list().items()[i]);
        EXPECT_EQ(shown[i]->fontSize(), 12);
        EXPECT_EQ(shown[i]->size().x, 100) << "stretched to the list's width";
        EXPECT_EQ(shown[i]->globalOffset(), vec2(0, y));
        // Rows are 5 pixels apart: with labels of height h they start at 0, h + 5 and 2h + 10.
        y += shown[i]->size().y + 5;
    }
}

TEST_F(TextLists, AClickPicksTheRowAfterTheNextLayoutAndAClickBetweenRowsKeepsIt) {
    abc();
    const std::vector<Label*> rows = labels();
    // Two pixels above "b" falls in the 5-pixel space between the rows: "b" starts at h + 5 and
    // "a" ends at h, so this is h + 3.
    const float gap = rows[1]->globalOffset().y - 2;
    // Far right of "b": the label's text is a few pixels wide, its row is the list's.
    click(90, rows[1]->globalOffset().y + 2);
    // The body runs before the click is resolved and still sees no pick; the index is there once
    // the frame has ended.
    frame([&](GuiContext&) { EXPECT_EQ(picked(), -1); });
    EXPECT_EQ(picked(), 1);
    EXPECT_TRUE(list().hasPick());
    EXPECT_EQ(list().pickedText(), "b");

    click(50, gap);
    frame();
    EXPECT_EQ(picked(), 1) << "no row there";

    // The highlights lie over the hovered row, and collapse when the cursor leaves.
    IWidget& highlight = *list().picker().getSub("background");
    in.move(50, static_cast<int>(rows[2]->globalOffset().y) + 2);
    frame();
    EXPECT_EQ(highlight.globalOffset(), rows[2]->globalOffset());
    EXPECT_EQ(highlight.size(), rows[2]->size());
    // Well to the right of the list, which is 100 wide, so no row is hovered.
    in.move(300, 300);
    frame();
    EXPECT_EQ(highlight.size(), vec2(0, 0));
}

TEST_F(TextLists, ClearKeepsTheIndexButAnIndexBeyondTheItemsIsNoPick) {
    abc();
    click(10, labels()[1]->globalOffset().y + 2);
    frame();
    ASSERT_EQ(picked(), 1);

    list().clear();
    frame();
    EXPECT_TRUE(list().items().empty());
    EXPECT_TRUE(labels().empty());
    EXPECT_EQ(picked(), 1) << "kept until resetPick";
    EXPECT_FALSE(list().hasPick());
    EXPECT_EQ(list().pickedText(), "");

    list().addItem("x");
    frame();
    EXPECT_EQ(picked(), 1);
    EXPECT_FALSE(list().hasPick()) << "one item: index 1 names none";
    EXPECT_EQ(list().pickedText(), "");

    // The kept index 1 names an item again as soon as there are two. No frame is needed, as the
    // pick is judged against the items and not the labels.
    list().addItem("y");
    EXPECT_TRUE(list().hasPick());
    EXPECT_EQ(list().pickedText(), "y");
    list().resetPick();
    EXPECT_EQ(picked(), -1);
    EXPECT_FALSE(list().hasPick());
}

TEST(TextListDefinition, ItMustBindThePickedIndex) {
    test::FrameDriver d;
    // The picker is complete, but TextList does not bind pickedIdx to it, which is the one thing
    // the error must name.
    d.useConfig(
        "widget Picker { new VBox items; background = sub(items); foreground = sub(items);"
        "  children = sub(items); }"
        "widget TextList { new Picker picker; picker = sub(picker); }"
        "new TextList list;");
    std::string message;
    // The exception is turned into text inside the capture, so the capture ends normally and the
    // message outlives it.
    test::capturedStdout([&] { message = test::errorMessage([&] { d.begin(); }); });
    EXPECT_THAT(message, ::testing::HasSubstr("pickedIdx = prop(picker.pickedIdx)"));
}

}  // namespace
}  // namespace qk::lumera
