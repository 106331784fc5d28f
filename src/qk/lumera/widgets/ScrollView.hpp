#pragma once
// A larger content seen through a clip view, with a horizontal and a vertical scroll bar and
// a corner piece where they meet. Each layout shows a bar only along an axis where the
// content is larger than the view, sizes its handle to the visible share and turns the bar
// positions into the clip view's offset. The wheel scrolls vertically; the arrow keys by the
// bars' small steps, Page Up and Page Down by their skips.
//
// The definition ("ScrollView") holds "hscroll", "vscroll", "clipView" and "corner", and
// links "useChildSize" to the clip view's; the view's children go into the clip view. The
// sizes used are those of the previous layout, so the bars trail a change of the content by
// one frame. The view draws its own style after its children, over them.
#include <cstdint>
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/ClipView.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/lumera/widgets/Scrollbar.hpp"

namespace qk::lumera {

class ScrollView : public CustomWidgetT<Group> {
public:
    int iterProperties(const PropertyVisitor& visitor) override;
    ScrollView& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override { return "ScrollView"; }
    bool renderBeforeChildren() const override { return false; }
    // Shows or hides the bars and sets the clip view's offset, before the content is measured.
    bool handleMinimizeLayout(MinimizeLayoutEvent& e) override;

    virtual ScrollView& setHScroll(HScrollbar& bar);
    virtual ScrollView& setVScroll(VScrollbar& bar);
    // The wheel, on the way up, unless the content stopped it.
    virtual bool handleMouseButton(MouseButtonEvent& e);
    // The six scroll keys, on the way up, unless stopped; answered false, pressed or not.
    virtual bool handleKeyboard(KeyboardEvent& e);
    // Through the definition's link to the clip view.
    virtual std::int32_t useChildSize() const { return useChildSize_.get(*this); }
    virtual ScrollView& useChildSize(std::int32_t bits);

    HScrollbar& hscroll() const { return *hscroll_; }
    VScrollbar& vscroll() const { return *vscroll_; }
    ClipView& clipView() const { return *clipView_; }
    Widget& corner() const { return *corner_; }

    static PropertyList& properties();
    // Run once from the widget library's start-up; running it again changes nothing.
    static void registerProperties();

protected:
    // Takes the four parts (a missing or mistyped one raises) and hides bars and corner.
    void init() override;

private:
    HScrollbar* hscroll_ = nullptr;
    VScrollbar* vscroll_ = nullptr;
    ClipView* clipView_ = nullptr;
    Widget* corner_ = nullptr;
    PropertyLink<std::int32_t> useChildSize_{"useChildSize"};
};

}  // namespace qk::lumera
