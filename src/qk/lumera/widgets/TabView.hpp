#pragma once
// A row of tab buttons and a client area that shows the content of the active tab. The view
// keeps one TabButton and one client group per tab; the content of tab n is built by opening
// the sub-widget "tab<n>", its button is "button<n>", and the view's own children go to the
// active tab. Tabs come into being when an index is first used and are never removed.
//
// The definition exposes "tabList", the container of the buttons, which stays among the
// view's named sub-widgets: the frame's clearing empties it and the end of the frame puts the
// buttons back, in order. It also exposes "clientArea", whose child container holds the active
// tab's group; that name is taken.
//
// A view holds at most maxTabs tabs: a larger index raises LumeraException naming it (the
// sub-widget name, or the value given for "activeTab"); a negative index changes nothing.
//
// Ownership: the view owns its buttons and client groups; the tab list and the client area
// only hold them.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/lumera/widgets/TabButton.hpp"

namespace qk::lumera {

class TabView : public WithProperties<TabView, CustomWidgetT<Group>> {
public:
    static constexpr std::int32_t maxTabs = 1024;

    std::string_view widgetTypeName() const override { return "TabView"; }

    // A disabled group filling the client area.
    virtual std::shared_ptr<Group> makeClientGroup();
    // A button whose clicks reach handleTabClick.
    virtual std::shared_ptr<TabButton> makeTabButton();
    // Tab index has its client group, and every tab up to it its button; client groups of
    // tabs below it that were never used stay missing.
    virtual void ensureTab(std::int32_t index);
    // Moves the old tab's group out of the client area and the new one's in.
    virtual void setActiveTab(std::int32_t index);
    // Null for -1 (no tab yet) and for other negative indices.
    virtual Group* clientGroupFor(std::int32_t index);
    // Activates the first tab whose button was clicked.
    virtual bool handleTabClick(ClickEvent& e);
    virtual TabButton* activeTabButton() const;
    virtual std::int32_t activeTab() const { return activeTab_; }
    virtual TabView& activeTab(std::int32_t index);
    virtual std::int32_t tabCount() const {
        return static_cast<std::int32_t>(clientGroups_.size());
    }

    // "children" and "" are the active tab's group, "tab<digits>" that tab's, "button<digits>"
    // that tab's button; any other name as for every composite.
    IWidget* getDirectSub(std::string_view name) override;
    // The named sub-widgets' children (the tab list's buttons), then those of every group and
    // every button.
    Widget& removeTreeChildren() override;
    // The buttons rejoin the tab list with their edges and active flags.
    void onFrameEnd() override;
    // The active tab's button is drawn after everything else of the view.
    bool handleRender(RenderEvent& e) override;

    IWidget& tabList() const { return *tabList_; }
    IWidget& clientArea() const { return *clientArea_; }
    const std::vector<std::shared_ptr<TabButton>>& tabButtons() const { return tabButtons_; }
    const std::vector<std::shared_ptr<Group>>& clientGroups() const { return clientGroups_; }

    // "activeTab".
    static void registerProperties();

protected:
    // The definition's inner widgets, its two parts, then tab 0, active.
    void init() override;

private:
    // The container of the client area that holds the active group.
    IWidget& clientContainer() const;

    IWidget* tabList_ = nullptr;
    IWidget* clientArea_ = nullptr;
    std::vector<std::shared_ptr<TabButton>> tabButtons_;
    std::vector<std::shared_ptr<Group>> clientGroups_;
    std::int32_t activeTab_ = -1;
};

}  // namespace qk::lumera
