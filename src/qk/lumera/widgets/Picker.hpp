#pragma once
// A composite container whose items (the enabled children of its "children" sub-widget) the
// user picks with the mouse; two decorations of its definition, "background" behind the items
// and "foreground" in front of them, are laid over the item under the cursor.
//
// Frame timing: a click only records its position; the expand pass of the layout turns it into
// the picked index from the items' places in the previous layout, and does so again in every
// pass until resetPick. The picker draws itself after its items, so it comes before them in the
// hit order and hears the mouse events over them.
//
// The decorations and the items stay the definition's (the composite owns them); the picker
// only points at them.
#include <cstdint>
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {

class Picker : public WithProperties<Picker, CustomWidgetT<Group>> {
public:
    std::string_view widgetTypeName() const override { return "Picker"; }

    // Drawn after its items, hit-tested before them.
    bool renderBeforeChildren() const override { return false; }
    // The decorations are kept out of the picker's minimal size.
    bool handleMinimizeLayout(MinimizeLayoutEvent& e) override;
    // On the way back up: resolves a pending click and lays the decorations over the hovered
    // item.
    bool handleExpandLayout(ExpandLayoutEvent& e) override;

    // Each stops the event at the picker; a press of any button but the left passes on.
    virtual bool handleClick(ClickEvent& e);
    virtual bool handleMouseMove(MouseMoveEvent& e);
    virtual bool handleMouseLeave(MouseLeaveEvent& e);
    virtual bool handleMouseButton(MouseButtonEvent& e);
    // No pick and no pending click.
    virtual void resetPick();
    virtual bool hasPick() const { return pickedIdx_ != -1; }
    virtual std::int32_t pickedIdx() const { return pickedIdx_; }

    // Relative to the picker; NaN when unset.
    vec2 clickPos;
    vec2 hoverPos;

    // "pickedIdx", read-only.
    static void registerProperties();

protected:
    // The definition's inner widgets, then the handlers; a definition without "background",
    // "foreground" or "children" raises LumeraException naming the missing part.
    void init() override;

private:
    // The index of the first item containing the picker-relative point, or -1; with the item.
    std::int32_t itemAt(vec2 point, IWidget** item);
    void layOver(IWidget& highlight, IWidget& item);

    IWidget* background_ = nullptr;
    IWidget* foreground_ = nullptr;
    std::int32_t pickedIdx_ = -1;
};

}  // namespace qk::lumera
