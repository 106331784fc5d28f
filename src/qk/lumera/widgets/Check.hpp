#pragma once
// A labelled check box. Its state and caption live in inner widgets of its definition
// "Check", which links the properties "checked" (bool) and "text" to them (a tick box's
// "checked" and a label's "text", say); the class keeps no state of its own. A left click
// anywhere on it that no inner widget takes itself flips "checked" once.
//
// A property the definition did not link raises PropertyException naming it when it is read
// or written (drawing reads "checked").
#include <string>
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {

class Check : public CustomWidgetT<Group> {
public:
    int iterProperties(const PropertyVisitor& visitor) override;
    Check& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override { return "Check"; }
    // "active" follows "checked" at every delivery, then the base render handling.
    bool handleRender(RenderEvent& e) override;

    // A left click flips "checked" and stops there, on the click's first delivery; other
    // buttons pass.
    virtual bool handleClick(ClickEvent& e);
    virtual bool handleMouseEnter(MouseEnterEvent& e);
    virtual bool handleMouseLeave(MouseLeaveEvent& e);
    virtual bool checked() const { return checked_.get(*this); }
    virtual Check& checked(bool c);
    virtual std::string text() const { return text_.get(*this); }
    virtual Check& text(std::string t);

    // The class's own properties, filled once by the widget library's start-up.
    static PropertyList& properties();
    static void registerProperties();

protected:
    // The definition's widgets, then the handlers.
    void init() override;

private:
    PropertyLink<bool> checked_{"checked"};
    PropertyLink<std::string> text_{"text"};
};

}  // namespace qk::lumera
