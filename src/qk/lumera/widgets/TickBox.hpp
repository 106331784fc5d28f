#pragma once
// A box that a left click ticks and unticks. Its look comes from its definition "TickBox":
// the box shows its "active" style while ticked and "hover" while the mouse is over it, and,
// being a composite, hands both on to every inner widget of the definition.
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {

class TickBox : public CustomWidgetT<Group> {
public:
    int iterProperties(const PropertyVisitor& visitor) override;
    TickBox& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override { return "TickBox"; }
    // "active" follows the state at every delivery, then the base render handling.
    bool handleRender(RenderEvent& e) override;

    // A left click flips the box and stops there, on the click's first delivery; other
    // buttons pass.
    virtual bool handleClick(ClickEvent& e);
    virtual bool handleMouseEnter(MouseEnterEvent& e);
    virtual bool handleMouseLeave(MouseLeaveEvent& e);
    virtual bool checked() const { return checked_; }
    virtual TickBox& checked(bool c);

    // The class's own properties, filled once by the widget library's start-up.
    static PropertyList& properties();
    static void registerProperties();

protected:
    // The definition's widgets, then the handlers.
    void init() override;

private:
    bool checked_ = false;
};

}  // namespace qk::lumera
