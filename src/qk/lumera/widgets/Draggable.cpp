/*
 * Turns a left press into a drag: the press handler calls startDrag, which installs a global
 * release handler and sets the dragging flag, the move handler shifts the offset while that flag
 * is set, and the release handler clears it.
 */
#include "qk/lumera/widgets/Draggable.hpp"

#include "qk/core/Output.hpp"
#include "qk/lumera/widgets/WeakGlobalHandler.hpp"

namespace qk::lumera {

namespace {

constexpr std::int32_t leftButton = 1;

}  // namespace

Draggable::Draggable() {
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<MouseMoveEvent>([this](MouseMoveEvent& e) { return handleMouseMove(e); });
}

Draggable& Draggable::applyPropsText(std::string_view text) {
    Widget::applyPropsText(text);
    return *this;
}

void Draggable::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<bool, Draggable>(
        "alwaysDrag", [](Draggable& d) { return d.alwaysDrag(); },
        [](Draggable& d, bool on) { d.alwaysDrag(on); }));
}

bool Draggable::handleMouseButton(MouseButtonEvent& e) {
    if (e.button() != leftButton || !e.pressed) return true;
    if (e.goingDown) {
        if (alwaysDrag_) startDrag();
        // True lets the press travel on to the children, even when the drag has just begun.
        return true;
    }
    if (e.stopped) return true;
    // With "alwaysDrag" the way down started it already.
    startDrag();
    return false;
}

bool Draggable::handleGlobalMouseButton(MouseButtonEvent& e) {
    if (e.button() != leftButton || e.pressed) return false;
    dragging = false;
    qk::errorLine("drag end");
    return true;
}

bool Draggable::handleMouseMove(MouseMoveEvent& e) {
    if (dragging) parentOffset(parentOffset() + e.delta);
    return true;
}

Draggable& Draggable::alwaysDrag(bool on) {
    alwaysDrag_ = on;
    return *this;
}

void Draggable::startDrag() {
    // The flag also tells that a release handler is waiting, so the same press on its way back up,
    // or another one before the release, adds no second handler.
    if (dragging) return;
    addWeakGlobalHandler<MouseButtonEvent>(
        *this, [](Draggable& d, MouseButtonEvent& g) { return d.handleGlobalMouseButton(g); });
    dragging = true;
    qk::errorLine("drag start");
}

}  // namespace qk::lumera
