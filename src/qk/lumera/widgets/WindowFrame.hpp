#pragma once
// The decoration of a framed top-level window: title, drag handle, and minimize, maximize and
// close buttons, all inner widgets of its definition. The class takes the drag handle (the
// definition's "handle", shown in its "active" look from the start), and offers the title and
// the three buttons' states as properties that the definition links: "text" to the title's
// text, "minimizeClicked", "maximizeClicked" and "closeClicked" to the buttons' "clicked", so
// each reads true for the one frame of its click. A state property left unlinked reads false.
// A close asked of the native window counts as a click of the close button: the framed window
// sets nativeCloseRequested, and "closeClicked" reads true until the end of that frame.
//
// The frame draws after its inner widgets, over them, and is hit-tested before them.
#include <string>
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {

class WindowFrame : public WithProperties<WindowFrame, CustomWidgetT<Group>> {
public:
    std::string_view widgetTypeName() const override { return "WindowFrame"; }

    // The inner widget by which the window is dragged.
    virtual Widget& handle() const { return *handle_; }
    virtual bool minimizeClicked() const { return minimizeClicked_.get(*this); }
    virtual bool maximizeClicked() const { return maximizeClicked_.get(*this); }
    virtual bool closeClicked() const { return nativeCloseRequested || closeClicked_.get(*this); }
    virtual std::string text() const { return text_.get(*this); }
    virtual WindowFrame& text(std::string t);

    bool renderBeforeChildren() const override { return false; }
    // Clears nativeCloseRequested, then the base behaviour.
    void onFrameEnd() override;

    // Registers "minimizeClicked", "maximizeClicked", "closeClicked" (read-only) and "text",
    // all linked.
    static void registerProperties();

    bool nativeCloseRequested = false;

protected:
    // The definition's inner widgets, then the handle: a definition without one raises.
    void init() override;

private:
    Widget* handle_ = nullptr;
    PropertyLink<bool> minimizeClicked_{"minimizeClicked", UnlinkedRead::ReadsDefault};
    PropertyLink<bool> maximizeClicked_{"maximizeClicked", UnlinkedRead::ReadsDefault};
    PropertyLink<bool> closeClicked_{"closeClicked", UnlinkedRead::ReadsDefault};
    PropertyLink<std::string> text_{"text"};
};

}  // namespace qk::lumera
