/*
 * Turns clicks and hover into property writes and style switches: init lets the base set itself up
 * and then adds the handlers, a left click writes through the "checked" link, and the next render
 * event turns the value into the "active" style.
 */
#include "qk/lumera/widgets/Check.hpp"

#include <utility>

namespace qk::lumera {

PropertyList& Check::properties() {
    static PropertyList list;
    return list;
}

void Check::registerProperties() {
    PropertyList& l = properties();
    // The list is one static shared by the whole class, so a second call must not add both entries
    // again.
    if (!l.empty()) return;
    l.add(linkedProperty<bool, Check>("checked", &Check::checked_));
    l.add(linkedProperty<std::string, Check>("text", &Check::text_));
}

void Check::init() {
    CustomWidgetT::init();
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<MouseEnterEvent>([this](MouseEnterEvent& e) { return handleMouseEnter(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
}

int Check::iterProperties(const PropertyVisitor& visitor) {
    // A non-zero answer ends the walk at once, so inherited properties come first and can stop it.
    if (const int r = CustomWidgetT::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

Check& Check::applyPropsText(std::string_view text) {
    CustomWidgetT::applyPropsText(text);
    return *this;
}

bool Check::handleClick(ClickEvent& e) {
    if (e.button() != 1) return true;
    checked(!checked());
    return false;
}

bool Check::handleMouseEnter(MouseEnterEvent&) {
    enableStyle("hover");
    return false;
}

bool Check::handleMouseLeave(MouseLeaveEvent&) {
    disableStyle("hover");
    return false;
}

Check& Check::checked(bool c) {
    checked_.set(*this, c);
    return *this;
}

Check& Check::text(std::string t) {
    text_.set(*this, std::move(t));
    return *this;
}

bool Check::handleRender(RenderEvent& e) {
    checked() ? enableStyle("active") : disableStyle("active");
    return CustomWidgetT::handleRender(e);
}

}  // namespace qk::lumera
