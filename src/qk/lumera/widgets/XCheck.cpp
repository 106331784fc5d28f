/*
 * Ties clicks, selection and styles together. A click only records a stamp; the selected flag
 * changes later, when the group is settled through joinGroup, or directly through select, unselect
 * or the property. Rendering turns the flag into the "active" style. The event handlers exist only
 * once init has run.
 */
#include "qk/lumera/widgets/XCheck.hpp"

#include <utility>

namespace qk::lumera {

PropertyList& XCheck::properties() {
    static PropertyList list;
    return list;
}

void XCheck::registerProperties() {
    PropertyList& l = properties();
    // A filled list means an earlier call did the work; going on would list both properties twice.
    if (!l.empty()) return;
    l.add(plainProperty<bool, XCheck>(
        "selected", [](XCheck& w) { return w.selected(); },
        [](XCheck& w, bool s) { w.selected(s); }));
    l.add(linkedProperty<std::string, XCheck>("text", &XCheck::text_));
}

void XCheck::init() {
    CustomWidgetT::init();
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<MouseEnterEvent>([this](MouseEnterEvent& e) { return handleMouseEnter(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
}

int XCheck::iterProperties(const PropertyVisitor& visitor) {
    if (const int r = CustomWidgetT::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

XCheck& XCheck::applyPropsText(std::string_view text) {
    CustomWidgetT::applyPropsText(text);
    return *this;
}

bool XCheck::takeStamp() {
    if (!groupMember) return false;
    // Only the low 32 bits are kept: a clock value of 4294967297 is stored as 1.
    stamp = static_cast<std::uint32_t>(selectionClock().next());
    return true;
}

void XCheck::select(std::uint64_t s) {
    stamp = static_cast<std::uint32_t>(s);
    markSelected();
}

void XCheck::unselect() { markUnselected(); }

void XCheck::joinGroup(SelectionGroup& g) {
    // From here on clicks take stamps; this first settling uses the stamp already held, 0 if there
    // was none.
    groupMember = true;
    joinSelectionGroup(g, *this, stamp);
}

bool XCheck::handleClick(ClickEvent&) {
    takeStamp();
    return false;
}

bool XCheck::handleMouseEnter(MouseEnterEvent&) {
    enableStyle("hover");
    return false;
}

bool XCheck::handleMouseLeave(MouseLeaveEvent&) {
    disableStyle("hover");
    return false;
}

XCheck& XCheck::selected(bool s) {
    selected_ = s;
    return *this;
}

XCheck& XCheck::text(std::string t) {
    text_.set(*this, std::move(t));
    return *this;
}

bool XCheck::handleRender(RenderEvent& e) {
    if (selected_) {
        // The pointer may have entered since the last frame and enabled "hover" again, so it is
        // removed on each render.
        disableStyle("hover");
        enableStyle("active");
    } else {
        disableStyle("active");
    }
    return CustomWidgetT::handleRender(e);
}

}  // namespace qk::lumera
