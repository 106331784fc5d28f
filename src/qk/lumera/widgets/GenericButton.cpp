#include "qk/lumera/widgets/GenericButton.hpp"

#include "qk/lumera/Context.hpp"

namespace qk::lumera {

namespace {

constexpr std::int32_t leftButton = 1;

}  // namespace

void GenericButton::init() {
    CustomWidgetT::init();
    // Through the virtual operations, so a subclass's override is the handler that runs.
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<MouseEnterEvent>([this](MouseEnterEvent& e) { return handleMouseEnter(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
}

bool GenericButton::handleClick(ClickEvent& e) {
    if (e.goingDown || e.stopped) return true;
    // False marks the click handled, so no other button on its way counts it too.
    clicked_ = true;
    return false;
}

bool GenericButton::handleMouseButton(MouseButtonEvent& e) {
    if (e.button() != leftButton) return true;
    if (e.pressed) {
        if (!awaitingRelease_) {
            awaitingRelease_ = true;
            // The table keeps the button alive until the release, whatever becomes of the tree.
            gui().globalHandlers.add<MouseButtonEvent>(
                sharedWidget(*this),
                [this](MouseButtonEvent& g) { return handleGlobalMouseButton(g); });
        }
        enableStyle("active");
        active_ = true;
    }
    return false;
}

bool GenericButton::handleGlobalMouseButton(MouseButtonEvent& e) {
    if (e.button() != leftButton || e.pressed) return false;
    disableStyle("active");
    active_ = false;
    awaitingRelease_ = false;
    return true;
}

bool GenericButton::handleMouseEnter(MouseEnterEvent&) {
    hover_ = true;
    enableStyle("hover");
    return true;
}

bool GenericButton::handleMouseLeave(MouseLeaveEvent&) {
    hover_ = false;
    disableStyle("hover");
    return true;
}

void GenericButton::onFrameEnd() {
    clicked_ = false;
    CustomWidgetT::onFrameEnd();
}

void GenericButton::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(readOnlyProperty<bool, GenericButton>("clicked", &GenericButton::clicked));
    l.add(readOnlyProperty<bool, GenericButton>("active", &GenericButton::active));
    l.add(readOnlyProperty<bool, GenericButton>("hover", &GenericButton::hover));
}

}  // namespace qk::lumera
