/*
 * Opens and closes menus and their items, and lays each open sub-menu beside its item. A press or
 * openContextMenu opens a menu; entering an item activates it, and openWith then passes its
 * content through the slot into the overlay. Open menus and items wait in the global handler table
 * for an outside press, with handlerInstalled_ holding each to one handler at a time. The frame's
 * end settles the rest: the menu decides whether its items may open and deactivates those left
 * behind, and the item places its sub-menu again and clears its click.
 */
#include "qk/lumera/widgets/Menu.hpp"

#include <cstdio>
#include <utility>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/WidgetProp.hpp"

namespace qk::lumera {

namespace {

constexpr std::int32_t leftButton = 1;

void announceInstall() { std::printf("installGlobalButtonHandler\n"); }

}  // namespace

// MenuOverlaySlot ---------------------------------------------------------------------------

IWidget* MenuOverlaySlot::getDirectSub(std::string_view) { return this; }

void MenuOverlaySlot::addChild(IWidget& w) {
    // The check comes before the overlay is touched, so a widget of another kind raises and leaves
    // the overlay and menu_ as they were.
    auto* menu = dynamic_cast<GenericMenu*>(&w);
    if (menu == nullptr)
        throwLumeraException(
            "A menu item shows only menus in its sub-menu slot: a {} was opened inside it",
            widgetClassName(w));
    gui().overlay().addChild(*menu);
    if (owner != nullptr) owner->placeSubMenu(*menu);
    // Only watched: once nothing else holds the menu, menu() answers null. removeChild leaves this
    // reference set.
    menu_ = menu->weak_from_this();
}

void MenuOverlaySlot::removeChild(IWidget& w) { gui().overlay().removeChild(w); }

bool MenuOverlaySlot::treeContainsGlobal(vec2 point) const {
    GenericMenu* m = menu();
    return m != nullptr && m->treeContainsGlobal(point);
}

GenericMenu* MenuOverlaySlot::menu() const {
    return dynamic_cast<GenericMenu*>(menu_.lock().get());
}

// GenericMenu -------------------------------------------------------------------------------

void GenericMenu::init() {
    CustomWidgetT::init();
    requireSub<Widget>("children");
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
}

template <class F>
void GenericMenu::forItems(F&& f) {
    // The empty name leads to the container of the items; its children that are not
    // GenericMenuItem are passed over.
    IWidget* items = getSub("");
    if (items == nullptr) return;
    items->iterChildren([&f](IWidget& c) {
        if (auto* item = dynamic_cast<GenericMenuItem*>(&c)) f(*item);
        return 0;
    });
}

bool GenericMenu::treeContainsGlobal(vec2 point) {
    if (containsGlobal(point)) return true;
    bool inside = false;
    IWidget* items = getSub("");
    if (items != nullptr)
        items->iterChildren([&](IWidget& c) {
            auto* item = dynamic_cast<GenericMenuItem*>(&c);
            // Assigned anew for each child, so the walk has to end at the first hit, or a later
            // item would turn it back to false; the 1 returned below asks for that.
            inside = item != nullptr && item->treeContainsGlobal(point);
            return inside ? 1 : 0;
        });
    return inside;
}

bool GenericMenu::handleMouseButton(MouseButtonEvent& e) {
    // Acting on the way down only makes one press toggle the menu once.
    if (e.button() == leftButton && e.pressed && e.goingDown) {
        open_ = !open_;
        if (open_)
            installGlobalButtonHandler();
        else
            closedByOutsidePress_ = false;
    }
    // True lets the press go on down to the items; false on the way back up ends it here.
    return e.goingDown;
}

bool GenericMenu::handleClick(ClickEvent& e) { return e.goingDown || e.stopped; }

void GenericMenu::openContextMenu() {
    open_ = true;
    installGlobalButtonHandler();
    // The global handler may have closed the menu earlier in this frame, on the very press that
    // now asks for it. It is closed again, so that press does not reopen it. The handler installed
    // above stays in the table, idle while open_ is false, and serves the next opening.
    if (closedByOutsidePress_) {
        std::printf("closing context menu\n");
        open_ = false;
        closedByOutsidePress_ = false;
    }
}

bool GenericMenu::handleGlobalMouseButton(MouseButtonEvent& e) {
    if (!open_ || !e.pressed || treeContainsGlobal(e.pos)) return false;
    open_ = false;
    // Cleared together with the answer true, which ends this handler. Left set, the next opening
    // would install none and outside presses would go unseen.
    handlerInstalled_ = false;
    closedByOutsidePress_ = true;
    return true;
}

void GenericMenu::installGlobalButtonHandler() {
    // A menu closed by a second press or by close() leaves its handler waiting, and the flag keeps
    // a reopening from adding another.
    if (handlerInstalled_ || !open_) return;
    handlerInstalled_ = true;
    // The table keeps the menu alive while the handler waits, whatever becomes of the tree.
    gui().globalHandlers.add<MouseButtonEvent>(
        sharedWidget(*this), [this](MouseButtonEvent& e) { return handleGlobalMouseButton(e); });
    announceInstall();
}

GenericMenu& GenericMenu::topLevel(bool t) {
    topLevel_ = t;
    return *this;
}

void GenericMenu::onFrameEnd() {
    CustomWidgetT::onFrameEnd();
    closedByOutsidePress_ = false;
    bool anyHovered = false;
    bool anyOpen = false;
    forItems([&](GenericMenuItem& item) {
        // Set before isOpen() is asked below: in a top-level menu that has closed no item counts
        // as open, so with none hovered all are deactivated in this same pass.
        item.openable(isOpen() || !topLevel_);
        anyHovered = anyHovered || item.hover();
        anyOpen = anyOpen || item.isOpen();
    });
    // With the pointer on an item, its siblings give way. With none hovered but one open, nothing
    // changes: the pointer may have moved into that item's sub-menu, which lies outside the item's
    // box.
    if (anyHovered)
        forItems([](GenericMenuItem& item) {
            if (!item.hover()) item.deactivate();
        });
    else if (!anyOpen)
        forItems([](GenericMenuItem& item) { item.deactivate(); });
}

void GenericMenu::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<bool, GenericMenu>(
        "topLevel", [](GenericMenu& m) { return m.topLevel(); },
        [](GenericMenu& m, bool t) { m.topLevel(t); }));
}

// GenericMenuItem ---------------------------------------------------------------------------

void GenericMenuItem::init() {
    CustomWidgetT::init();
    // The slot has to exist before the item is asked about points or reaches a frame's end, as
    // those methods take it as set. Its owner pointer is what lets addChild place the menu.
    subMenuSlot_ = makeWidget<MenuOverlaySlot>();
    subMenuSlot_->owner = this;
    addHandler<MouseEnterEvent>([this](MouseEnterEvent& e) { return handleMouseEnter(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
}

bool GenericMenuItem::treeContainsGlobal(vec2 point) {
    return containsGlobal(point) || subMenuSlot_->treeContainsGlobal(point);
}

void GenericMenuItem::deactivate() {
    active_ = false;
    disableStyle("active");
}

bool GenericMenuItem::handleMouseEnter(MouseEnterEvent&) {
    enableStyle("hover");
    enableStyle("active");
    hover_ = true;
    active_ = true;
    // Comes after active_ is set: isOpen() reads that flag, and an item not open installs nothing.
    installGlobalButtonHandler();
    return true;
}

bool GenericMenuItem::handleMouseLeave(MouseLeaveEvent&) {
    disableStyle("hover");
    hover_ = false;
    return true;
}

bool GenericMenuItem::handleClick(ClickEvent&) { return false; }

bool GenericMenuItem::handleMouseButton(MouseButtonEvent& e) {
    // The mark lasts until onFrameEnd, so clicked() has to be read before the frame ends.
    if (e.button() == leftButton && !e.pressed && !e.stopped) clicked_ = true;
    return true;
}

void GenericMenuItem::placeSubMenu(GenericMenu& menu) {
    // The menu's size now, not the one of the layout at the end of the frame.
    MinimizeLayoutEvent minimize;
    menu.treeHandleEvent(minimize);
    ExpandLayoutEvent expand;
    menu.treeHandleEvent(expand);
    menu.parentOffset(subMenuPosition(globalOffset(), size(), menu.size(), childDir_));
}

bool GenericMenuItem::handleGlobalMouseButton(MouseButtonEvent& e) {
    // Unlike the menu's handler, this one does not ask whether the item is open: one already
    // deactivated by a sibling gives up its handler on the next outside press too.
    if (!e.pressed || treeContainsGlobal(e.pos)) return false;
    handlerInstalled_ = false;
    deactivate();
    return true;
}

void GenericMenuItem::installGlobalButtonHandler() {
    if (handlerInstalled_ || !isOpen()) return;
    handlerInstalled_ = true;
    gui().globalHandlers.add<MouseButtonEvent>(
        sharedWidget(*this), [this](MouseButtonEvent& e) { return handleGlobalMouseButton(e); });
    announceInstall();
}

GenericMenuItem& GenericMenuItem::openable(bool o) {
    openable_ = o;
    return *this;
}

GenericMenuItem& GenericMenuItem::text(std::string t) {
    text_.set(*this, std::move(t));
    return *this;
}

GenericMenuItem& GenericMenuItem::childDir(std::int32_t d) {
    childDir_ = d;
    return *this;
}

IWidget* GenericMenuItem::getDirectSub(std::string_view name) {
    if (name.empty()) return subMenuSlot_.get();
    return CustomWidgetT::getDirectSub(name);
}

GenericMenuItem& GenericMenuItem::openWith(const std::function<void()>& content) {
    if (isOpen()) CustomWidgetT::openWith(content);
    return *this;
}

void GenericMenuItem::onFrameEnd() {
    clicked_ = false;
    CustomWidgetT::onFrameEnd();
    // Placed when it was added, the sub-menu was still without the items retrieved after it;
    // now that the frame has attached everything, its size is the one it will be drawn at.
    GenericMenu* menu = subMenuSlot_->menu();
    // The slot may still watch a menu that has left the overlay but lives on; only one whose
    // parent is the overlay is placed.
    if (menu != nullptr && menu->hasParent() && menu->parent() == &gui().overlay())
        placeSubMenu(*menu);
}

void GenericMenuItem::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<bool, GenericMenuItem>(
        "openable", [](GenericMenuItem& i) { return i.openable(); },
        [](GenericMenuItem& i, bool o) { i.openable(o); }));
    l.add(readOnlyProperty<bool, GenericMenuItem>("active", &GenericMenuItem::active));
    l.add(linkedProperty<std::string, GenericMenuItem>("text", &GenericMenuItem::text_));
    l.add(plainProperty<std::int32_t, GenericMenuItem>(
        "childDir", [](GenericMenuItem& i) { return i.childDir(); },
        [](GenericMenuItem& i, std::int32_t d) { i.childDir(d); }));
    l.add(readOnlyProperty<bool, GenericMenuItem>("clicked", &GenericMenuItem::clicked));
}

// Placement ---------------------------------------------------------------------------------

namespace {

// The candidates of one axis: before the item, its near edge, its far edge less the menu,
// after the item; the middle two ascending. Answers the index that holds the item's edge.
int candidates(float at, float item, float menu, float (&c)[4]) {
    // An item at 100, 80 wide, with a menu 120 wide gives -20, 100, 60 and 180. The menu is wider
    // than the item, so the middle two are swapped to 60 and 100, and the item's own edge is at
    // index 2.
    c[0] = at - menu;
    c[1] = at;
    c[2] = at + item - menu;
    c[3] = at + item;
    if (c[1] > c[2]) {
        std::swap(c[1], c[2]);
        return 2;
    }
    return 1;
}

bool covering(int i) { return i == 1 || i == 2; }

// Moves index one step by dir, and on while both indices would lay the menu over its item.
void step(int& index, int other, int dir) {
    // Callers step up only from below 3 and down only from above 0, and neither end covers, so
    // index stays within the four candidates.
    index += dir;
    while (covering(index) && covering(other)) index += dir;
}

}  // namespace

vec2 subMenuPosition(vec2 g, vec2 s, vec2 m, std::int32_t childDir) {
    float x[4];
    float y[4];
    const int ax = candidates(g.x, s.x, m.x, x);
    const int ay = candidates(g.y, s.y, m.y, y);
    int xi = 3;
    int yi = ay;
    switch (childDir) {
        case GenericMenuItem::Above:
            xi = ax;
            yi = 0;
            break;
        case GenericMenuItem::Left:
            xi = 0;
            break;
        case GenericMenuItem::Below:
            xi = ax;
            yi = 3;
            break;
        default:  // Right, and any value outside the four sides
            break;
    }
    vec2 p(x[xi], y[yi]);
    // Left and top first, then right and bottom: a menu larger than the area ends at the
    // lowest index reached.
    while (p.x < 0 && xi < 3) {
        step(xi, yi, 1);
        p.x = x[xi];
    }
    // An item at y 20, 20 high, opening a menu 100 high above it starts at -80. While xi covers
    // the item, yi skips 1 and 2 and lands on 3, which puts the menu below at 40.
    while (p.y < 0 && yi < 3) {
        step(yi, xi, 1);
        p.y = y[yi];
    }
    // An item at (700, 20) of 80 by 20 with a menu of 120 by 100 starts on the right at (780, 20).
    // As 780 + 120 exceeds 800, xi leaves 3; 2 and 1 would cover the item while yi is 2, so it
    // lands on 0 and the menu goes to (580, 20).
    while (p.x + m.x > subMenuArea.x && xi > 0) {
        step(xi, yi, -1);
        p.x = x[xi];
    }
    while (p.y + m.y > subMenuArea.y && yi > 0) {
        step(yi, xi, -1);
        p.y = y[yi];
    }
    return p;
}

}  // namespace qk::lumera
