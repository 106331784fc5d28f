/*
 * Keeps tabs as two parallel lists, content groups and buttons, which ensureTab grows on demand
 * when a tab is named, looked up or activated. The active tab's group is the one attached to the
 * client container; switching detaches the old group and attaches the new. At the end of a frame
 * the buttons are put into the tab list and told their position and whether they are active.
 * Rendering holds the active button back and draws it last.
 */
#include "qk/lumera/widgets/TabView.hpp"

#include <optional>
#include <string>

namespace qk::lumera {

namespace {

[[noreturn]] void tooManyTabs(std::string_view what) {
    throwLumeraException("A tab view holds at most {} tabs: {} is beyond them", TabView::maxTabs,
                         what);
}

// The index of a name made of prefix and one or more decimal digits; none for other names.
// An index from maxTabs up raises, before it could overflow.
std::optional<std::int32_t> tabIndex(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    // All characters are checked before any is converted, so "tab12x" is simply another name,
    // while "tab12" gives 12 and "tab007" gives 7.
    for (const char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    std::int32_t index = 0;
    for (const char c : digits) {
        index = index * 10 + (c - '0');
        if (index >= TabView::maxTabs) tooManyTabs(qk::format("the sub-widget '{}'", name));
    }
    return index;
}

}  // namespace

void TabView::init() {
    CustomWidgetT::init();
    tabList_ = &requireSub<Widget>("tabList");
    clientArea_ = &takeSub<Widget>("clientArea");
    if (clientArea_->getSub("") == nullptr)
        throwLumeraException(
            "Custom widget 'TabView': its client area, a {}, has no container for the tabs",
            widgetClassName(*clientArea_));
    // Comes last because setActiveTab attaches a group to the client area taken above.
    setActiveTab(0);
}

// Looked up anew at each call and dereferenced unchecked; init has raised if the container was
// absent.
IWidget& TabView::clientContainer() const { return *clientArea_->getSub(""); }

std::shared_ptr<Group> TabView::makeClientGroup() {
    auto g = makeWidget<Group>();
    g->layoutAttribs("hexpand vexpand hfill vfill");
    // A group starts disabled; setActiveTab enables it when its tab is chosen.
    g->widgetEnabled(false);
    return g;
}

std::shared_ptr<TabButton> TabView::makeTabButton() {
    auto b = makeWidget<TabButton>();
    // The view owns its buttons, so the handler never outlives it.
    b->addHandler<ClickEvent>([this](ClickEvent& e) { return handleTabClick(e); });
    return b;
}

void TabView::ensureTab(std::int32_t index) {
    if (index < 0) return;
    if (index >= maxTabs) tooManyTabs(qk::format("tab {}", index));
    const auto at = static_cast<std::size_t>(index);
    // Both lists grow together, so one index serves both.
    if (clientGroups_.size() <= at) {
        clientGroups_.resize(at + 1);
        tabButtons_.resize(at + 1);
    }
    if (!clientGroups_[at]) clientGroups_[at] = makeClientGroup();
    // Every slot gets a button, but only the requested one gets a group. Asking for tab 3 in a
    // view with one tab makes buttons 1 to 3 and group 3; groups 1 and 2 stay null until asked
    // for. Loops over the buttons may therefore skip the null test that loops over the groups
    // need.
    for (std::shared_ptr<TabButton>& b : tabButtons_)
        if (!b) b = makeTabButton();
}

void TabView::setActiveTab(std::int32_t index) {
    if (index == activeTab_ || index < 0) return;
    // Checked before the old group is detached, so a refused index leaves the view as it was.
    if (index >= maxTabs) tooManyTabs(qk::format("activeTab {}", index));
    if (Group* old = clientGroupFor(activeTab_)) {
        clientContainer().removeChild(*old);
        old->widgetEnabled(false);
    }
    activeTab_ = index;
    ensureTab(index);
    Group& now = *clientGroups_[static_cast<std::size_t>(index)];
    now.widgetEnabled(true);
    clientContainer().addChild(now);
}

Group* TabView::clientGroupFor(std::int32_t index) {
    if (index < 0) return nullptr;
    ensureTab(index);
    return clientGroups_[static_cast<std::size_t>(index)].get();
}

bool TabView::handleTabClick(ClickEvent&) {
    // All buttons share this handler, so the clicked one is found by asking each in turn; the
    // first that answers yes wins.
    for (std::size_t i = 0; i < tabButtons_.size(); ++i)
        if (tabButtons_[i]->clicked()) {
            setActiveTab(static_cast<std::int32_t>(i));
            break;
        }
    return true;
}

TabButton* TabView::activeTabButton() const {
    if (activeTab_ < 0 || static_cast<std::size_t>(activeTab_) >= tabButtons_.size())
        return nullptr;
    return tabButtons_[static_cast<std::size_t>(activeTab_)].get();
}

TabView& TabView::activeTab(std::int32_t index) {
    setActiveTab(index);
    return *this;
}

IWidget* TabView::getDirectSub(std::string_view name) {
    // An empty name or "children" means the active tab's group, so content added without naming a
    // tab lands there. Looking up "tab2" or "button2" creates that tab if it does not exist yet.
    if (name.empty() || name == "children") return clientGroupFor(activeTab_);
    if (const auto tab = tabIndex(name, "tab")) return clientGroupFor(*tab);
    if (const auto button = tabIndex(name, "button")) {
        ensureTab(*button);
        return tabButtons_[static_cast<std::size_t>(*button)].get();
    }
    return CustomWidgetT::getDirectSub(name);
}

Widget& TabView::removeTreeChildren() {
    CustomWidgetT::removeTreeChildren();
    // Groups of inactive tabs are detached from the client container, so they are emptied here
    // directly. The groups and buttons themselves stay, and tab indices remain valid.
    for (const std::shared_ptr<Group>& g : clientGroups_)
        if (g) g->removeChildren();
    for (const std::shared_ptr<TabButton>& b : tabButtons_) b->removeChildren();
    return *this;
}

void TabView::onFrameEnd() {
    CustomWidgetT::onFrameEnd();
    const std::size_t n = tabButtons_.size();
    for (std::size_t i = 0; i < n; ++i) {
        TabButton& b = *tabButtons_[i];
        // First is tested before Last, so a lone tab counts as First; three tabs get First,
        // Between, Last.
        b.edgeType(i == 0 ? TabButton::First : i + 1 == n ? TabButton::Last : TabButton::Between);
        // The frame's clearing emptied the list; a view that no frame clears must not gain
        // each button again.
        if (b.parent() != tabList_) tabList_->addChild(b);
    }
    for (std::size_t i = 0; i < n; ++i)
        tabButtons_[i]->active(static_cast<std::int32_t>(i) == activeTab_);
}

bool TabView::handleRender(RenderEvent& e) {
    if (!widgetVisible()) return CustomWidgetT::handleRender(e);
    TabButton* active = activeTabButton();
    // Hidden on the way down so that the tab list's pass leaves it out.
    if (e.goingDown && active != nullptr) active->widgetVisible(false);
    CustomWidgetT::handleRender(e);
    if (!e.goingDown && active != nullptr) {
        // Over its neighbours: after every other part of the view.
        active->widgetVisible(true);
        active->treeHandleEvent(e);
        // The button's pass used this same event; the view is still on its way up, so the
        // direction is restored.
        e.goingDown = false;
    }
    return true;
}

void TabView::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<std::int32_t, TabView>(
        "activeTab", [](TabView& v) { return v.activeTab(); },
        [](TabView& v, std::int32_t i) { v.activeTab(i); }));
}

}  // namespace qk::lumera
