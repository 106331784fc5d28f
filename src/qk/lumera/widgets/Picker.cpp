/*
 * Mouse events become two stored points, and the layout turns those into a picked index and the
 * place of the two decorations. The mouse handlers just write clickPos and hoverPos;
 * handleExpandLayout reads them once the base has sized the items, with NaN meaning no point. init
 * has to run before the first layout, because the layout handlers use the decoration pointers
 * unchecked.
 */
#include "qk/lumera/widgets/Picker.hpp"

namespace qk::lumera {

namespace {

constexpr std::int32_t leftButton = 1;

}  // namespace

void Picker::init() {
    CustomWidgetT::init();
    background_ = &requireSub<Widget>("background");
    foreground_ = &requireSub<Widget>("foreground");
    requireSub<Widget>("children");
    resetPick();
    // Through the virtual operations, so a subclass's override is the handler that runs.
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<MouseMoveEvent>([this](MouseMoveEvent& e) { return handleMouseMove(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
}

bool Picker::handleMinimizeLayout(MinimizeLayoutEvent& e) {
    // layOver left the hovered item's size and offset on the decorations; without this reset they
    // would count in the new minimal size.
    if (e.goingDown)
        for (IWidget* h : {background_, foreground_}) {
            h->userSize(vec2(0, 0));
            h->parentOffset(vec2(0, 0));
        }
    return CustomWidgetT::handleMinimizeLayout(e);
}

bool Picker::handleExpandLayout(ExpandLayoutEvent& e) {
    const bool result = CustomWidgetT::handleExpandLayout(e);
    // On the way back up: the items have their sizes of this layout (an item that fills its
    // row is as wide as the row only now), and still stand where the previous layout put them.
    if (e.goingDown) return result;
    if (clickPos.isValid()) {
        IWidget* item = nullptr;
        // A click that hits no item leaves the earlier pick in place.
        if (const std::int32_t i = itemAt(clickPos, &item); i != -1) pickedIdx_ = i;
    }
    IWidget* hovered = nullptr;
    if (hoverPos.isValid()) itemAt(hoverPos, &hovered);
    if (hovered == nullptr) return result;
    layOver(*background_, *hovered);
    layOver(*foreground_, *hovered);
    // The base's pass is already over when layOver changes size and offset, so each decoration's
    // subtree gets its own minimize, expand and offsets pass to show the change in this frame.
    for (IWidget* h : {background_, foreground_}) {
        MinimizeLayoutEvent minimize;
        h->treeHandleEvent(minimize);
        ExpandLayoutEvent expand;
        h->treeHandleEvent(expand);
        CalcOffsetsEvent offsets;
        h->treeHandleEvent(offsets);
    }
    return result;
}

std::int32_t Picker::itemAt(vec2 point, IWidget** item) {
    IWidget* items = getSub("");
    if (items == nullptr) return -1;
    const vec2 global = point + globalOffset();
    std::int32_t index = 0;
    std::int32_t found = -1;
    items->iterChildren([&](IWidget& c) {
        if (c.containsGlobal(global)) {
            found = index;
            *item = &c;
            return 1;
        }
        ++index;
        return 0;
    });
    return found;
}

void Picker::layOver(IWidget& highlight, IWidget& item) {
    highlight.userSize(item.size());
    const IWidget* p = highlight.parent();
    // The offset counts from the highlight's parent: an item at global x 130 under a parent at 100
    // gives 30.
    highlight.parentOffset(item.globalOffset() - (p != nullptr ? p->globalOffset() : vec2(0, 0)));
}

bool Picker::handleClick(ClickEvent& e) {
    clickPos = e.pos;
    return false;
}

bool Picker::handleMouseMove(MouseMoveEvent& e) {
    hoverPos = e.pos;
    return false;
}

bool Picker::handleMouseLeave(MouseLeaveEvent&) {
    hoverPos = vec2();
    return false;
}

bool Picker::handleMouseButton(MouseButtonEvent& e) { return e.button() != leftButton; }

void Picker::resetPick() {
    pickedIdx_ = -1;
    clickPos = vec2();
}

void Picker::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(readOnlyProperty<std::int32_t, Picker>("pickedIdx", &Picker::pickedIdx));
}

}  // namespace qk::lumera
