/*
 * Runs a three-item combo box through GUI frames with injected mouse and text input, then reads
 * its state through properties, the overlay's children and the number of global button handlers. A
 * click opens the popup below the combo, and a pick resolved in one frame's layout becomes the
 * selection at the end of the next. Tests therefore depend on how many frames pass between an
 * action and its check. The global handler is what notices presses outside the popup, and it can
 * outlast a closing. The last test builds small broken definitions of the combo and checks the
 * errors they raise.
 */
#include "qk/lumera/widgets/Combo.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListsTabsMenusFrames.hpp"
#include "qk/lumera/widgets/GenericButton.hpp"
#include "qk/lumera/widgets/Input.hpp"
#include "qk/lumera/widgets/InputArea.hpp"
#include "qk/lumera/widgets/TextList.hpp"

namespace qk::lumera {
namespace {

using Items = std::vector<std::string>;
using ::testing::HasSubstr;

// Printed when a global button handler is installed. Counting it in a frame's output tells a fresh
// install from a handler that was kept.
constexpr std::string_view installed = "installGlobalButtonHandler\n";

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t occurrences(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A combo of "a", "b" and "c" below a 30-pixel strip, so that its popup does not start at the
// top of the window.
constexpr const char* combo =
    "new VBox main { new Dummy { size = 10 30; }"
    "  new Combo combo { addItem = \"a\"; addItem = \"b\"; addItem = \"c\"; } }";

class Combos : public test::ListsTabsMenusFrames {
protected:
    // Each test starts from a freshly loaded tree with the combo closed.
    Combos() { load(combo); }

    // Looked up by path at each call, so it still finds the right widget after a test loads the
    // tree again.
    Combo& box() { return at<Combo>("main.combo"); }
    std::vector<IWidget*> inOverlay() {
        std::vector<IWidget*> out;
        // Returning 0 keeps the walk going; another answer would end it early and hide later
        // entries.
        d.gui.overlay().iterChildren([&](IWidget& c) {
            out.push_back(&c);
            return 0;
        });
        return out;
    }
    // True only when the popup is the overlay's single entry. A second widget, or the popup
    // entered twice, makes it false.
    bool popupShown() { return inOverlay() == std::vector<IWidget*>{&box().popup()}; }
    // Counts the GUI's handlers for this event class whoever installed them, so the numbers below
    // hold only because nothing else in the tree adds one.
    std::size_t globalButtonHandlers() const {
        return d.gui.globalHandlers.count(MouseButtonEvent::eventClassInfo);
    }
    // Only queues the input, with coordinates cut to whole pixels. Nothing reacts until a frame
    // runs.
    void clickAt(vec2 global) {
        in.move(static_cast<int>(global.x), static_cast<int>(global.y)).press().release();
    }
    // A click on the middle of a widget; what the frame it lands in printed.
    std::string clickOn(const IWidget& w) {
        clickAt(w.globalOffset() + w.size() / 2);
        return frame();
    }
    // The middle of the list's row i, as the last layout placed it.
    IWidget& row(std::size_t i) {
        std::vector<IWidget*> rows;
        box().textList().picker().getSub("")->iterChildren([&](IWidget& c) {
            rows.push_back(&c);
            return 0;
        });
        // Throws std::out_of_range when the list has no such row, which fails the test at once.
        return *rows.at(i);
    }
    // Opens the popup and lets a frame lay it out.
    std::string open() {
        // The click's frame opens the popup and the second one gives it its place. Both outputs
        // are joined, so a count of installs covers the whole opening.
        std::string out = clickOn(box().button());
        out += frame();
        return out;
    }
    // Read by property path, as a configuration would name it, and not through the widget's
    // accessors.
    std::string selected() { return d.gui.getProperty<std::string>("main.combo.selected"); }
    std::int32_t selectedIdx() { return d.gui.getProperty<std::int32_t>("main.combo.selectedIdx"); }
    // Types over the input's text, as the user's keys would.
    void type(const std::u32string& text) { box().input().inputArea().text(text); }
};

TEST_F(Combos, EachItemWrittenIsListedAndShownInThePopup) {
    EXPECT_NE(created.find("Creating widget: Combo\n"), std::string::npos);
    // Writing addItem three times appends three entries; a later write does not replace an earlier
    // one.
    EXPECT_EQ(d.gui.getProperty<Items>("main.combo.items"), (Items{"a", "b", "c"}));
    EXPECT_EQ(d.gui.getProperty<std::string>("main.combo.addItem"), "") << "it has no value";
    EXPECT_EQ(box().textList().items(), (Items{"a", "b", "c"}));
    // The real check is inside row(), which throws if the popup has fewer than three rows.
    EXPECT_NE(&row(2), nullptr);
    EXPECT_FALSE(box().isOpen());
    EXPECT_TRUE(inOverlay().empty()) << "closed: the popup is nowhere";
    EXPECT_EQ(box().popup().parent(), nullptr) << "out of the combo's hierarchy";
    for (const char* part : {"input", "button", "popup", "textList"})
        EXPECT_EQ(box().getSub(part), nullptr) << part << " is taken";
    EXPECT_EQ(selected(), "");
    // -1 stands for no selection and goes with the empty text.
    EXPECT_EQ(selectedIdx(), -1);
}

TEST_F(Combos, TheOpenPopupIsAsWideAsTheComboAndRightBelowIt) {
    const std::string out = open();
    EXPECT_TRUE(box().isOpen());
    EXPECT_EQ(occurrences(out, installed), 1u);
    ASSERT_TRUE(popupShown());
    const Widget& p = box().popup();
    EXPECT_EQ(p.size(), vec2(box().size().x, 150));
    // The popup hangs from the combo's lower edge. The combo starts at y = 30, below the strip, so
    // its top is at 30 plus the combo's height.
    EXPECT_EQ(p.globalOffset(), box().globalOffset() + vec2(0, box().size().y));
    EXPECT_EQ(box().globalOffset(), vec2(0, 30));
    EXPECT_EQ(row(0).size().x, box().size().x) << "the list fills the popup";

    // It stays there frame after frame.
    frame();
    // If entries piled up in the overlay from frame to frame, the popup would be listed more than
    // once and popupShown() would fail.
    frame();
    EXPECT_TRUE(popupShown());
    EXPECT_EQ(p.globalOffset(), vec2(0, 30 + box().size().y));
}

TEST_F(Combos, APressInThePopupKeepsItOpenOnTheButtonItsClickTogglesElsewhereItCloses) {
    open();
    // Between two rows: inside the popup, on no item.
    clickAt(vec2(5, row(0).globalOffset().y + row(0).size().y + 2));
    frame();
    // The click landed two pixels below row 0, in the gap before row 1. It counts as inside, so
    // the popup and its handler stay although nothing was picked.
    EXPECT_TRUE(popupShown());
    EXPECT_EQ(globalButtonHandlers(), 1u);
    EXPECT_FALSE(box().textList().hasPick());

    // The button's click closes it; the handler stays and reopening installs nothing.
    EXPECT_EQ(occurrences(clickOn(box().button()), installed), 0u);
    // The press on the button must not count as one outside: it would close the popup, and the
    // click that follows would toggle it open again.
    EXPECT_FALSE(box().isOpen());
    frame();
    EXPECT_TRUE(inOverlay().empty());
    EXPECT_EQ(globalButtonHandlers(), 1u);
    EXPECT_EQ(occurrences(open(), installed), 0u);
    EXPECT_TRUE(popupShown());

    // Anywhere else: closed, the handler gone; the next opening installs it again.
    clickAt(vec2(400, 10));
    // At y = 10 the click is above the combo, which starts at 30, and so above the popup too.
    frame();
    EXPECT_FALSE(box().isOpen());
    EXPECT_TRUE(inOverlay().empty());
    EXPECT_EQ(globalButtonHandlers(), 0u);
    // The press outside removed the handler, so this opening has to install one. After a closing
    // by the button it was still there and the count was 0.
    EXPECT_EQ(occurrences(open(), installed), 1u);
    EXPECT_EQ(globalButtonHandlers(), 1u);
}

TEST_F(Combos, APickIsTakenAtTheEndOfTheFollowingFrame) {
    open();
    clickAt(row(1).globalOffset() + vec2(3, 3));
    frame();
    EXPECT_EQ(box().textList().pickedIdx(), 1) << "resolved in the layout of the click's frame";
    EXPECT_TRUE(box().isOpen());
    EXPECT_EQ(selected(), "");

    // The callback looks at the selection while the second frame is still running: the pick is
    // known by then but not yet taken.
    frame([&](GuiContext&) { EXPECT_EQ(selected(), ""); });
    EXPECT_EQ(selected(), "b");
    EXPECT_EQ(selectedIdx(), 1);
    EXPECT_FALSE(box().isOpen());
    EXPECT_FALSE(box().textList().hasPick()) << "the pick is used up";
    EXPECT_TRUE(inOverlay().empty()) << "not put in the overlay at the closing frame";
    EXPECT_EQ(globalButtonHandlers(), 1u) << "until a press outside";
    // Closing by a pick leaves the handler in place, as closing by the button does, so reopening
    // prints no install.
    EXPECT_EQ(occurrences(open(), installed), 0u);
    EXPECT_TRUE(popupShown());
    EXPECT_EQ(selected(), "b") << "a new opening keeps the selection";
}

TEST_F(Combos, TheIndexHoldsWhileTheInputShowsItsTextAndOnlyItemIndicesSelect) {
    d.gui.setProperty<std::int32_t>("main.combo.selectedIdx", 2);
    EXPECT_EQ(selected(), "c");
    EXPECT_EQ(selectedIdx(), 2);
    // The chosen index is remembered but reported only while the input's text equals that item's
    // text. "cc" hides index 2, and typing "c" brings it back.
    type(U"cc");
    EXPECT_EQ(selectedIdx(), -1);
    type(U"c");
    EXPECT_EQ(selectedIdx(), 2) << "the same text again";

    // With three items the valid indices are 0 to 2. 3 is one past the end, and even -1 is
    // ignored: it does not clear the selection.
    for (const std::int32_t index : {-2, 3, -1}) {
        d.gui.setProperty<std::int32_t>("main.combo.selectedIdx", index);
        EXPECT_EQ(selected(), "c") << index;
        EXPECT_EQ(selectedIdx(), 2) << index;
    }

    d.gui.setProperty<std::string>("main.combo.selected", "free text");
    EXPECT_EQ(box().input().text(), "free text");
    EXPECT_EQ(selectedIdx(), -1);

    // Clearing the items also forgets the remembered index. Typing "c" afterwards therefore gives
    // -1, where earlier it gave 2 again.
    box().clearItems();
    EXPECT_TRUE(box().items().empty());
    EXPECT_EQ(selected(), "free text") << "the input keeps its text";
    type(U"c");
    EXPECT_EQ(selectedIdx(), -1) << "no selection left";
}

TEST_F(Combos, APickBeyondTheItemsLeftIsNoPick) {
    open();
    clickAt(row(2).globalOffset() + vec2(3, 3));
    frame();
    // The pick is now resolved but not taken, which leaves one frame in which the list can change
    // under it.
    ASSERT_EQ(box().textList().pickedIdx(), 2);
    // Before the pick is taken, the list shrinks to one item.
    frame([&](GuiContext&) {
        box().clearItems();
        box().addItem("x");
    });
    // Index 2 is checked against the one item left when the pick is taken. It is out of range, so
    // the popup stays open and "x" is not chosen instead.
    EXPECT_TRUE(box().isOpen()) << "nothing to take";
    EXPECT_EQ(selected(), "");
    EXPECT_EQ(selectedIdx(), -1);
    EXPECT_TRUE(popupShown());
}

TEST_F(Combos, OpeningWithoutAnOverlayIsTheTreesNotFoundError) {
    // Loads the same tree again, this time without the overlay the popup needs. Loading succeeds;
    // the lookup fails only once the combo opens.
    load(combo, false);
    clickAt(box().button().globalOffset() + vec2(2, 2));
    std::string message;
    // Calls the driver's frame directly, so that the error it throws can be caught and its message
    // compared.
    test::capturedStdout([&] { message = test::errorMessage([&] { d.frame(); }); });
    EXPECT_EQ(message, "The name 'overlay' was not found in the '' namespace");
}

TEST(ComboDefinition, EachPartMustBeThereAndOfItsKind) {
    // Each row assigns the combo's parts by name, leaving one out or pointing it at a widget of
    // the wrong kind: p is a VBox, so it can be neither the input nor the text list.
    const struct {
        const char* parts;
        const char* error;
    } cases[] = {
        {"button = sub(b); popup = sub(p); textList = sub(p.l);", "has no part 'input'"},
        {"input = sub(p); button = sub(b); popup = sub(p); textList = sub(p.l);",
         "the part 'input' is a "},
        {"input = sub(i); popup = sub(p); textList = sub(p.l);", "has no part 'button'"},
        {"input = sub(i); button = sub(b); textList = sub(p.l);", "has no part 'popup'"},
        {"input = sub(i); button = sub(b); popup = sub(p);", "has no part 'textList'"},
        {"input = sub(i); button = sub(b); popup = sub(p); textList = sub(p);",
         "the part 'textList' is a "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parts);
        // A new driver for each case keeps one case's widget definitions out of the next.
        test::FrameDriver d;
        d.gui.mountDir(QK_TEST_FONTS);  // the input area opens its face when it is made
        // Minimal definitions, with just what the parts need to be made, so that the combo's own
        // check is what fails.
        d.useConfig(std::string("widget Input { new InputArea a; inputArea = sub(a);"
                                "  text = prop(a.text); }"
                                "widget Picker { new VBox items; background = sub(items);"
                                "  foreground = sub(items); children = sub(items); }"
                                "widget TextList { new Picker picker; picker = sub(picker);"
                                "  pickedIdx = prop(picker.pickedIdx); }"
                                "widget GenericButton { }"
                                "widget Combo { new Input i; new GenericButton b;"
                                "  new VBox p { new TextList l; } ") +
                    c.parts + " }\nnew Combo combo;");
        std::string message;
        // The error comes from building the tree in begin(), before any frame runs.
        test::capturedStdout([&] { message = test::errorMessage([&] { d.begin(); }); });
        EXPECT_THAT(message, HasSubstr(c.error));
        EXPECT_THAT(message, HasSubstr("Custom widget 'Combo'"));
    }
}

}  // namespace
}  // namespace qk::lumera
