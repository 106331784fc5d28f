#pragma once
// Menu bars, pull-down and context menus and nested sub-menus. A menu is a composite whose
// items are the children of its "children" sub-widget; an item is a composite that can own one
// sub-menu. Sub-menus do not live inside their item: whatever is opened inside an item goes
// through the item's MenuOverlaySlot into the GUI context's overlay layer, and the item places
// it beside itself so that it stays inside a fixed 800 by 450 area. Open menus and open items
// close themselves on a press anywhere outside their menu tree through handlers in the GUI
// context's global table.
//
// HMenu and VMenu, HMenuItem and VMenuItem differ from GenericMenu and GenericMenuItem by their
// type names only, and so by the definitions they are built from: a bar and a list are made by
// the configuration, not by code.
//
// Ownership: an item owns its slot; the menu shown through a slot belongs to the widget tree,
// and the slot only watches it (a weak reference). A global handler keeps its menu or item
// alive until it is done.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {

class GenericMenu;
class GenericMenuItem;

// The area sub-menus are kept inside, whatever the window's size.
inline constexpr vec2 subMenuArea{800.0f, 450.0f};

// The child container of an item: what is added to it goes to the overlay layer and is placed
// beside the item.
class MenuOverlaySlot : public Widget {
public:
    std::string_view widgetTypeName() const override { return "MenuOverlaySlot"; }

    // Every name leads here, so that whatever is opened inside the slot lands in it.
    IWidget* getDirectSub(std::string_view name) override;
    // Into the overlay, placed by the owner; only a GenericMenu can be shown this way (another
    // widget raises LumeraException naming its type).
    void addChild(IWidget& w) override;
    // Out of the overlay.
    void removeChild(IWidget& w) override;
    // Whether the menu last shown here, with its sub-menus, holds the point.
    virtual bool treeContainsGlobal(vec2 point) const;

    // The menu last shown here, while it lives; null before the first.
    GenericMenu* menu() const;

    GenericMenuItem* owner = nullptr;

private:
    std::weak_ptr<Widget> menu_;
};

class GenericMenu : public WithProperties<GenericMenu, CustomWidgetT<Group>> {
public:
    std::string_view widgetTypeName() const override { return "GenericMenu"; }

    // The menu's own box, or that of any item with its sub-menus.
    virtual bool treeContainsGlobal(vec2 point);
    // A left press, seen on its way down, opens or closes the menu; it stops here.
    virtual bool handleMouseButton(MouseButtonEvent& e);
    virtual bool handleClick(ClickEvent& e);
    // Opens the menu where code asks for it (a context menu); a menu that an outside press
    // closed in this frame stays closed, with the line "closing context menu".
    virtual void openContextMenu();
    virtual bool isOpen() const { return open_; }
    virtual void close() { open_ = false; }
    // Closes the menu on a press outside its tree; done then.
    virtual bool handleGlobalMouseButton(MouseButtonEvent& e);
    virtual void installGlobalButtonHandler();
    virtual bool topLevel() const { return topLevel_; }
    virtual GenericMenu& topLevel(bool t);

    // The enter walk stops at a menu: what lies behind it is not entered.
    bool filterEvent(Event&) override { return true; }
    // Items of a bar open only while the bar is open; hovering one item closes its siblings.
    void onFrameEnd() override;

    // "topLevel".
    static void registerProperties();

protected:
    // A definition without "children" raises LumeraException naming it.
    void init() override;

private:
    // Calls f with every item, in order.
    template <class F>
    void forItems(F&& f);

    bool closedByOutsidePress_ = false;
    bool open_ = false;
    bool handlerInstalled_ = false;
    bool topLevel_ = false;
};

class HMenu : public GenericMenu {
public:
    std::string_view widgetTypeName() const override { return "HMenu"; }
};

class VMenu : public GenericMenu {
public:
    std::string_view widgetTypeName() const override { return "VMenu"; }
};

class GenericMenuItem : public WithProperties<GenericMenuItem, CustomWidgetT<Group>> {
public:
    // childDir: the preferred side of the sub-menu.
    enum Side : std::int32_t { Right = 0, Above = 1, Left = 2, Below = 3 };

    std::string_view widgetTypeName() const override { return "GenericMenuItem"; }

    // The item's own box, or its sub-menu's tree.
    virtual bool treeContainsGlobal(vec2 point);
    virtual void deactivate();
    // Entering makes the item active (and open, when it may open); leaving keeps it active.
    virtual bool handleMouseEnter(MouseEnterEvent& e);
    virtual bool handleMouseLeave(MouseLeaveEvent& e);
    // A click stops at the item; a left release on it marks it clicked for the frame.
    virtual bool handleClick(ClickEvent& e);
    virtual bool handleMouseButton(MouseButtonEvent& e);
    virtual bool isOpen() const { return openable_ && active_; }
    // Lays the menu's layout out at once and places it beside the item on the side childDir
    // prefers, moving it to other sides to keep it inside the area; a childDir outside 0 to 3
    // places as 0.
    virtual void placeSubMenu(GenericMenu& menu);
    // Deactivates the item on a press outside its tree; done then.
    virtual bool handleGlobalMouseButton(MouseButtonEvent& e);
    virtual void installGlobalButtonHandler();
    virtual bool openable() const { return openable_; }
    virtual GenericMenuItem& openable(bool o);
    virtual bool active() const { return active_; }
    virtual std::string text() const { return text_.get(*this); }
    virtual GenericMenuItem& text(std::string t);
    virtual std::int32_t childDir() const { return childDir_; }
    virtual GenericMenuItem& childDir(std::int32_t d);
    virtual bool clicked() const { return clicked_; }
    virtual bool hover() const { return hover_; }

    // The empty name is the sub-menu slot: children of the item go to the overlay.
    IWidget* getDirectSub(std::string_view name) override;
    // Runs the content inside the slot only while the item is open; otherwise the sub-menu
    // is not retrieved and leaves the overlay.
    GenericMenuItem& openWith(const std::function<void()>& content) override;
    // Clicked lasts for the frame; a sub-menu shown this frame is placed again with all of
    // its items in it.
    void onFrameEnd() override;

    MenuOverlaySlot& subMenuSlot() const { return *subMenuSlot_; }

    // "openable", "active" (read-only), "text" (linked), "childDir", "clicked" (read-only).
    static void registerProperties();

protected:
    void init() override;

private:
    bool handlerInstalled_ = false;
    bool hover_ = false;
    std::shared_ptr<MenuOverlaySlot> subMenuSlot_;
    bool openable_ = true;
    bool active_ = false;
    PropertyLink<std::string> text_{"text"};
    std::int32_t childDir_ = Right;
    bool clicked_ = false;
};

class HMenuItem : public GenericMenuItem {
public:
    std::string_view widgetTypeName() const override { return "HMenuItem"; }
};

class VMenuItem : public GenericMenuItem {
public:
    std::string_view widgetTypeName() const override { return "VMenuItem"; }
};

// Where a sub-menu of size menu goes for an item at itemOffset of size itemSize (window
// coordinates), preferring the side childDir names.
vec2 subMenuPosition(vec2 itemOffset, vec2 itemSize, vec2 menu, std::int32_t childDir);

}  // namespace qk::lumera
