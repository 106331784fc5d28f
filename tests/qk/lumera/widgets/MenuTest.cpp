/*
 * Drives a menu bar, a context menu and nested sub-menus through whole GUI frames with injected
 * mouse input, and checks what is open, where it lies and how long the global button handler
 * lives. Mouse records are injected first and handled by the next frame, before that frame's body
 * runs. Opening takes several frames: a press opens the bar, its item opens at a frame's end, and
 * the sub-menu is built in the frame after. The placement rule is also tested by itself, as a
 * plain function of positions and sizes.
 */
#include "qk/lumera/widgets/Menu.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ListsTabsMenusFrames.hpp"

namespace qk::lumera {
namespace {

using test::errorMessage;
using ::testing::HasSubstr;
using ::testing::Not;

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa". An empty text would match at each position, giving the length plus one.
std::size_t occurrences(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Looked for in a frame's output: its count there is how many handlers that frame installed.
constexpr std::string_view installed = "installGlobalButtonHandler";

// A bar at the top left: file from x 0 to 50, edit from 50 to 100, both 14 high, their
// sub-menus below them.
constexpr const char* bar =
    "new HMenu bar { topLevel = true;"
    "  new HMenuItem file { childDir = 3; } new HMenuItem edit { childDir = 3; } }";

// The menu pointers are filled in while the sub-menus are built, so a null one means that its menu
// has not been shown yet. They stay set after a menu closes, and the tests read them then as well.
class Menus : public test::ListsTabsMenusFrames {
protected:
    GenericMenu& menu(std::string_view name) { return at<GenericMenu>(name); }
    // An item of the bar.
    GenericMenuItem& item(std::string_view name) {
        return at<GenericMenuItem>(barPath + "." + std::string(name));
    }
    // This just injects the records; nothing changes until the next frame handles them.
    void click(int x, int y) { in.move(x, y).press().release(); }
    std::size_t globalButtonHandlers() const {
        return d.gui.globalHandlers.count(MouseButtonEvent::eventClassInfo);
    }

    // The sub-menus the frames build under file: a list of "open" and "recent", and under
    // "recent" a list of one item. Each is shown only while its item is open.
    void fileMenus(GuiContext& g) {
        // The body of openWith runs while the item is open. The nesting therefore leaves
        // recentList and last null until both file and recent have opened.
        item("file").openWith([&] {
            fileList = &g.retrieveWidget<VMenu>();
            fileList->openWith([&] {
                g.retrieveWidget<VMenuItem>({}, 0);
                recent = &g.retrieveWidget<VMenuItem>({}, 1);
                recent->openWith([&] {
                    recentList = &g.retrieveWidget<VMenu>();
                    recentList->openWith([&] { last = &g.retrieveWidget<VMenuItem>(); });
                });
            });
        });
    }
    std::string frameWithMenus() {
        return frame([&](GuiContext& g) { fileMenus(g); });
    }

    // item() builds its paths from this, so a test that puts the bar inside another widget must
    // set it before using item() or frameWithMenus().
    std::string barPath = "bar";
    VMenu* fileList = nullptr;
    GenericMenuItem* recent = nullptr;
    VMenu* recentList = nullptr;
    GenericMenuItem* last = nullptr;
};

// The installation lines and the live handlers are counted side by side. The second press closes
// the bar but leaves 1 handler, so the third press reopens it with 0 new lines; the press at (300,
// 300), outside the bar, brings the count to 0.
TEST_F(Menus, ASecondPressClosesAnOpenBarAndTheHandlerStaysForTheNextOpening) {
    load(bar);
    click(10, 5);
    EXPECT_EQ(occurrences(frame(), installed), 1u);
    EXPECT_TRUE(menu("bar").isOpen());
    EXPECT_EQ(globalButtonHandlers(), 1u);

    click(10, 5);
    EXPECT_EQ(occurrences(frame(), installed), 0u);
    EXPECT_FALSE(menu("bar").isOpen());
    EXPECT_EQ(globalButtonHandlers(), 1u) << "the handler waits for the next opening";

    click(60, 5);
    EXPECT_EQ(occurrences(frame(), installed), 0u) << "reopening installs nothing new";
    EXPECT_TRUE(menu("bar").isOpen());
    EXPECT_EQ(globalButtonHandlers(), 1u);

    in.move(300, 300).press().release();
    frame();
    EXPECT_FALSE(menu("bar").isOpen());
    EXPECT_EQ(globalButtonHandlers(), 0u) << "closing it from outside is the handler's end";
}

TEST_F(Menus, AContextMenuClosedByAnOutsidePressStaysClosedForTheRestOfThatFrame) {
    load("new VMenu ctx { new VMenuItem a; }");
    GenericMenu& ctx = menu("ctx");
    EXPECT_EQ(occurrences(frame([&](GuiContext&) { ctx.openContextMenu(); }), installed), 1u);
    EXPECT_TRUE(ctx.isOpen());

    in.move(300, 300).press().release();
    // The body runs after the frame's input is handled, so this request to open comes after the
    // press has closed the menu and is refused within the same frame.
    const std::string out = frame([&](GuiContext&) {
        EXPECT_FALSE(ctx.isOpen()) << "the press closed it";
        ctx.openContextMenu();
    });
    EXPECT_THAT(out, HasSubstr("closing context menu\n"));
    EXPECT_FALSE(ctx.isOpen());

    EXPECT_THAT(frame([&](GuiContext&) { ctx.openContextMenu(); }),
                Not(HasSubstr("closing context menu")));
    EXPECT_TRUE(ctx.isOpen()) << "a later frame opens it";
}

TEST_F(Menus, APressInANestedSubMenuClosesNothingOnItsPath) {
    load(bar);
    in.move(10, 5);
    frameWithMenus();
    EXPECT_TRUE(item("file").active());
    EXPECT_FALSE(item("file").isOpen()) << "a closed bar opens nothing on hover";
    in.press().release();
    frameWithMenus();  // the bar opens; its items may open from the end of this frame
    EXPECT_EQ(fileList, nullptr);
    frameWithMenus();
    ASSERT_NE(fileList, nullptr);
    // Below file, left edges aligned; "recent" is its second item, 2 in from its corner.
    EXPECT_EQ(fileList->globalOffset(), vec2(0, 14));
    // y is the list's 14, its inset of 2 and the first item's height of 14.
    EXPECT_EQ(recent->globalOffset(), vec2(2, 30));

    in.move(10, 35);  // onto "recent", which opens on hover: the list is not a bar
    EXPECT_EQ(occurrences(frameWithMenus(), installed), 1u);
    frameWithMenus();
    ASSERT_NE(recentList, nullptr);
    // Recent starts at x 2 and is 80 wide, so its own list starts at x 82.
    EXPECT_EQ(recentList->globalOffset(), vec2(82, 30)) << "right of recent, tops aligned";

    // This point lies inside the second list, which starts at (82, 30), and outside the first one,
    // which ends at x 84. The press must still count as inside for the whole path from the bar
    // down.
    in.move(100, 37);
    frameWithMenus();
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->active());
    in.press().release();
    frameWithMenus();
    EXPECT_TRUE(menu(barPath).isOpen());
    EXPECT_TRUE(item("file").active());
    EXPECT_TRUE(recent->active());
    EXPECT_TRUE(last->active());
    EXPECT_TRUE(recentList->hasParent()) << "still shown";

    in.move(300, 300).press().release();
    frameWithMenus();
    EXPECT_FALSE(menu("bar").isOpen());
    EXPECT_FALSE(item("file").active());
    EXPECT_FALSE(recent->active());
    EXPECT_FALSE(last->active());
    // The items are inactive already; one more frame has to be built without the sub-menus before
    // the list has no parent.
    frameWithMenus();
    EXPECT_FALSE(fileList->hasParent()) << "the next frame shows no sub-menu";
}

TEST_F(Menus, HoveringAnotherItemOfAnOpenBarClosesTheOneOpenAtTheFramesEnd) {
    load(bar);
    in.move(10, 5).press().release();
    // The first frame opens the bar, the second lets file open at its end.
    frame();
    frame();
    EXPECT_TRUE(item("file").isOpen());
    in.move(60, 5);
    // The checks in the body see both items active, as file is closed after the body has run.
    frame([&](GuiContext&) {
        EXPECT_TRUE(item("edit").active());
        EXPECT_TRUE(item("file").active()) << "until the end of the frame";
    });
    EXPECT_FALSE(item("file").active());
    EXPECT_TRUE(item("edit").isOpen());
}

TEST_F(Menus, LeavingEveryItemOfAClosedBarDeactivatesThemAll) {
    load(bar);
    in.move(10, 5);
    frame();
    in.move(60, 5);
    frame();
    EXPECT_TRUE(item("edit").active());
    EXPECT_FALSE(item("file").active());
    // Unlike moving from file to edit, this move enters no other item, so the deactivation has to
    // come from the end of the frame.
    in.move(300, 300);
    frame([&](GuiContext&) { EXPECT_TRUE(item("edit").active()) << "leaving keeps it"; });
    EXPECT_FALSE(item("edit").active());
}

TEST_F(Menus, ASubMenuBuiltInTheFrameIsPlacedAtTheSizeOfItsItems) {
    // The bar's first item stands 740 in: its list, 84 wide, would cross the right edge of
    // the area when left-aligned below it, and so ends where the item ends.
    load("new HBox row { padding = 740 0; " + std::string(bar) + " }");
    barPath = "row.bar";
    in.move(745, 5).press().release();
    frame();
    frame();
    // This one frame both builds the list and places it. Its size must be known by then: 84 is 80
    // and two insets of 2, 32 is two items of 14 and the same insets. The right edge gives x = 740
    // + 50 - 84 = 706.
    frameWithMenus();
    ASSERT_NE(fileList, nullptr);
    EXPECT_EQ(fileList->size(), vec2(84, 32));
    EXPECT_EQ(fileList->globalOffset(), vec2(706, 14));
}

TEST_F(Menus, OnlyMenusAreShownThroughAnItem) {
    load(bar);
    in.move(10, 5).press().release();
    frame();
    frame();
    std::string message;
    test::capturedStdout([&] {
        message = errorMessage([&] {
            // The error leaves openWith in the middle of a frame, so the frame is begun here by
            // hand and not ended.
            d.begin();
            item("file").openWith([&] { d.gui.retrieveWidget<Dummy>(); });
        });
    });
    EXPECT_THAT(message, HasSubstr("qk.lumera.Dummy was opened inside it"));
}

TEST(SubMenuPlacement, ThePreferredSideUnlessTheAreaEndsThere) {
    const vec2 item(50, 14);
    const vec2 list(84, 32);
    struct Case {
        const char* what;
        vec2 at;
        std::int32_t childDir;
        vec2 menu;
        vec2 placed;
    };
    // The directions are 0 right, 1 above, 2 left and 3 below. With the item at (740, 200), a list
    // to the right would span x 790 to 874, so it goes left to 740 - 84 = 656. With the item at y
    // 430, aligned tops would end at 462, so the bottoms are aligned at 430 + 14 - 32 = 412. The
    // oversized menu takes both fallbacks: 300 - 900 = -600 and 200 + 14 - 500 = -286.
    const Case cases[] = {
        {"right, tops aligned", {300, 200}, 0, list, {350, 200}},
        {"right at the right edge goes left", {740, 200}, 0, list, {656, 200}},
        {"right at the bottom edge: bottoms aligned", {300, 430}, 0, list, {350, 412}},
        {"above, left edges aligned", {300, 200}, 1, list, {300, 168}},
        {"above at the top edge goes below", {300, 10}, 1, list, {300, 24}},
        {"left, tops aligned", {300, 200}, 2, list, {216, 200}},
        {"left at the left edge goes right", {30, 200}, 2, list, {80, 200}},
        {"below, left edges aligned", {300, 200}, 3, list, {300, 214}},
        {"below at the bottom edge goes above", {300, 430}, 3, list, {300, 398}},
        {"below at the right edge: right edges aligned", {740, 0}, 3, list, {706, 14}},
        {"larger than the area: the lowest places reached",
         {300, 200},
         0,
         {900, 500},
         {-600, -286}},
        {"a side beyond the four places as right", {300, 200}, 7, list, {350, 200}},
        {"so does a negative one", {300, 200}, -1, list, {350, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subMenuPosition(c.at, item, c.menu, c.childDir), c.placed) << c.what;
}

}  // namespace
}  // namespace qk::lumera
