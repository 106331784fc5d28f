/*
 * Draws a button whose optional end pieces come after it. Setters only store state or enable an
 * edge, and handleRender acts on both at the next draw: it switches the styles on the way down and
 * up, hides the edges while the button draws, then sends each enabled edge its own render pass.
 */
#include "qk/lumera/widgets/TabButton.hpp"

namespace qk::lumera {

void TabButton::init() {
    Button::init();
    // An edge the definition lacks leaves its pointer null, which the code below tests for.
    if (subWidgetEntry("leftEdge") != nullptr) leftEdge_ = &takeSub<Widget>("leftEdge");
    if (subWidgetEntry("rightEdge") != nullptr) rightEdge_ = &takeSub<Widget>("rightEdge");
}

TabButton& TabButton::edgeType(std::int32_t type) {
    // Between matches neither comparison, so both edges go off.
    if (leftEdge_ != nullptr) leftEdge_->widgetEnabled(type == First);
    if (rightEdge_ != nullptr) rightEdge_->widgetEnabled(type == Last);
    edgeType_ = type;
    return *this;
}

TabButton& TabButton::active(bool a) {
    active_ = a;
    return *this;
}

bool TabButton::handleRender(RenderEvent& e) {
    if (!widgetVisible()) return Button::handleRender(e);
    if (active_) {
        disableStyle("hover");
        // Switched on again at every draw, its fade-in would start over every frame.
        if (!showsActive_) enableStyle("active");
        showsActive_ = true;
    } else {
        disableStyle("active");
        showsActive_ = false;
    }
    Widget* const edges[] = {leftEdge_, rightEdge_};
    // Hidden on the way down, the edges are skipped while the button's own children are drawn.
    if (e.goingDown)
        for (Widget* edge : edges)
            if (edge != nullptr) edge->widgetVisible(false);
    Button::handleRender(e);
    if (!e.goingDown)
        for (Widget* edge : edges) {
            if (edge == nullptr || !edge->widgetEnabled()) continue;
            // The button's clip is gone already: the edge may reach beyond the button.
            edge->widgetVisible(true);
            edge->treeHandleEvent(e);
            // The edge's pass used the same event, so its direction is put back to up.
            e.goingDown = false;
        }
    return true;
}

void TabButton::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<std::int32_t, TabButton>(
        "edgeType", [](TabButton& b) { return b.edgeType(); },
        [](TabButton& b, std::int32_t t) { b.edgeType(t); }));
    l.add(plainProperty<bool, TabButton>(
        "active", [](TabButton& b) { return b.active(); },
        [](TabButton& b, bool a) { b.active(a); }));
}

}  // namespace qk::lumera
