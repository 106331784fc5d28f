#pragma once
// The clickable base of every button: what it shows comes from its definition in the GUI
// configuration; the class tracks hover, press ("active") and click, switches the style states
// "hover" and "active" (and so those of every inner widget), and offers the three as read-only
// properties. "clicked" is true only during the frame in which the click arrived, which is how
// immediate-mode code asks whether the button was clicked.
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {

class GenericButton : public WithProperties<GenericButton, CustomWidgetT<Group>> {
public:
    std::string_view widgetTypeName() const override { return "GenericButton"; }

    // Counts a click on its way back up, unless a button nearer the back took it already.
    virtual bool handleClick(ClickEvent& e);
    // A left press makes the button active until the next left release anywhere; left
    // presses and releases go no further, other buttons pass on.
    virtual bool handleMouseButton(MouseButtonEvent& e);
    // Installed by a left press; done at the next left release.
    virtual bool handleGlobalMouseButton(MouseButtonEvent& e);
    virtual bool handleMouseEnter(MouseEnterEvent& e);
    virtual bool handleMouseLeave(MouseLeaveEvent& e);
    virtual bool clicked() const { return clicked_; }
    virtual bool active() const { return active_; }
    virtual bool hover() const { return hover_; }

    // A click counts for the frame it arrived in only.
    void onFrameEnd() override;

    // Registers "clicked", "active" and "hover", read-only.
    static void registerProperties();

protected:
    // The definition's inner widgets, then the four handlers.
    void init() override;

private:
    bool clicked_ = false;
    bool active_ = false;
    bool hover_ = false;
    // The release handler is installed; a second press before the release adds none.
    bool awaitingRelease_ = false;
};

}  // namespace qk::lumera
