#pragma once
// A labelled exclusive check (a radio button). It takes part in selection groups: once it has
// joined one, a click of any button takes a stamp from the selection clock, and whoever owns
// the group settles it by handing a fresh SelectionGroup to every member's joinGroup, which
// leaves the member clicked last the only one selected. An exclusive check that never joined
// a group ignores clicks; its "selected" then changes only through the property or
// ISelectable. Nothing in the toolkit forms groups.
//
// Its caption lives in an inner widget of its definition "XCheck", which links "text" to it;
// unlinked, "text" raises PropertyException naming it. A selected check shows "active" and
// never "hover".
#include <cstdint>
#include <string>
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/Selectable.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {

class XCheck : public CustomWidgetT<Group>, public ISelectable {
public:
    int iterProperties(const PropertyVisitor& visitor) override;
    XCheck& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override { return "XCheck"; }
    // Selected: "hover" off and "active" on; else "active" off. Then the base handling.
    bool handleRender(RenderEvent& e) override;
    bool hasCompletedFrame() const override { return CustomWidgetT::hasCompletedFrame(); }

    // A group member takes the next stamp of the selection clock (its low 32 bits); false,
    // and nothing taken, outside any group.
    virtual bool takeStamp();
    // Selected with the stamp it won by.
    void select(std::uint64_t s) override;
    void unselect() override;
    // One step of a group's settling, by the member's stamp.
    virtual void joinGroup(SelectionGroup& g);
    virtual void markSelected() { selected_ = true; }
    virtual void markUnselected() { selected_ = false; }
    // Any button takes a stamp; the click stops here, on its first delivery.
    virtual bool handleClick(ClickEvent& e);
    virtual bool handleMouseEnter(MouseEnterEvent& e);
    virtual bool handleMouseLeave(MouseLeaveEvent& e);
    virtual bool selected() const { return selected_; }
    virtual XCheck& selected(bool s);
    virtual std::string text() const { return text_.get(*this); }
    virtual XCheck& text(std::string t);

    // Set once the check joined a group; never cleared.
    bool isGroupMember() const noexcept { return groupMember; }
    // When it was last clicked, as the clock's low 32 bits; 0 for never.
    std::uint32_t lastStamp() const noexcept { return stamp; }

    // The class's own properties, filled once by the widget library's start-up.
    static PropertyList& properties();
    static void registerProperties();

protected:
    // The definition's widgets, then the handlers.
    void init() override;

private:
    bool groupMember = false;
    std::uint32_t stamp = 0;
    bool selected_ = false;
    PropertyLink<std::string> text_{"text"};
};

}  // namespace qk::lumera
