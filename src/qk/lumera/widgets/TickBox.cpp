/*
 * Keeps one flag that clicks and the "checked" property change without touching the look; render
 * handling then brings the "active" style in line with it. The hover style needs no flag and is
 * switched directly as the mouse enters and leaves.
 */
#include "qk/lumera/widgets/TickBox.hpp"

namespace qk::lumera {

PropertyList& TickBox::properties() {
    static PropertyList list;
    return list;
}

void TickBox::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<bool, TickBox>(
        "checked", [](TickBox& w) { return w.checked(); },
        [](TickBox& w, bool c) { w.checked(c); }));
}

void TickBox::init() {
    CustomWidgetT::init();
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<MouseEnterEvent>([this](MouseEnterEvent& e) { return handleMouseEnter(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
}

int TickBox::iterProperties(const PropertyVisitor& visitor) {
    // Inherited properties are visited first; a non-zero result ends the walk and is handed back,
    // so the box's own list is then not visited.
    if (const int r = CustomWidgetT::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

TickBox& TickBox::applyPropsText(std::string_view text) {
    CustomWidgetT::applyPropsText(text);
    return *this;
}

bool TickBox::handleClick(ClickEvent& e) {
    if (e.button() != 1) return true;
    checked_ = !checked_;
    return false;
}

bool TickBox::handleMouseEnter(MouseEnterEvent&) {
    enableStyle("hover");
    return true;
}

bool TickBox::handleMouseLeave(MouseLeaveEvent&) {
    disableStyle("hover");
    return true;
}

TickBox& TickBox::checked(bool c) {
    checked_ = c;
    return *this;
}

bool TickBox::handleRender(RenderEvent& e) {
    // Set ahead of the base handling, so that the same event already meets the right style.
    checked_ ? enableStyle("active") : disableStyle("active");
    return CustomWidgetT::handleRender(e);
}

}  // namespace qk::lumera
