#pragma once
// A scroll bar: a widget slider between two arrow buttons. A short click on an arrow moves
// the slider by smallSkipSize; holding an arrow scrolls on, faster the longer it is held:
// each frame of the hold moves by skipSize x repeatFactor x heldTime ^ repeatAccel. The
// move is applied once per frame and not scaled by the frame's time, so its speed per
// second follows the frame rate.
//
// The composite's definition ("HScrollbar" or "VScrollbar") holds "button1" (towards 0) and
// "button2" (towards 1), both buttons, and "slider", the widget slider of the bar's axis; it
// links the bar's "handleSize", "position" and "skipSize" to the slider's. The bar moves the
// slider only through its position setter, which reports no slide: users read the position.
//
// ScrollbarButton is the arrow button: a button whose arrow direction, "arrowDir", lives in
// the widgets of its definition ("ScrollbarButton").
#include <cstdint>
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/GenericButton.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/lumera/widgets/WidgetSlider.hpp"

namespace qk::lumera {

class ScrollbarButton : public GenericButton {
public:
    int iterProperties(const PropertyVisitor& visitor) override;
    ScrollbarButton& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override { return "ScrollbarButton"; }

    // Through the definition's link.
    virtual std::int32_t arrowDir() const { return arrowDir_.get(*this); }
    virtual ScrollbarButton& arrowDir(std::int32_t d);

    static PropertyList& properties();
    // Run once from the widget library's start-up; running it again changes nothing.
    static void registerProperties();

private:
    PropertyLink<std::int32_t> arrowDir_{"arrowDir"};
};

template <bool horizontal>
class Scrollbar : public CustomWidgetT<Group> {
public:
    int iterProperties(const PropertyVisitor& visitor) override;
    Scrollbar& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override {
        return horizontal ? "HScrollbar" : "VScrollbar";
    }
    // The hold: started, kept up or ended at each time update on the way down.
    bool handleTimeUpdate(TimeUpdateEvent& e) override;

    // After the arrow buttons' own click handlers: one small step for a press held shorter
    // than repeatWait.
    virtual bool stepBackward(ClickEvent& e);
    virtual bool stepForward(ClickEvent& e);
    // The slider's, through the definition's links.
    virtual float handleSize() const { return handleSize_.get(*this); }
    virtual Scrollbar& handleSize(float v);
    virtual float position() const { return position_.get(*this); }
    virtual Scrollbar& position(float v);
    virtual float skipSize() const { return skipSize_.get(*this); }
    virtual Scrollbar& skipSize(float v);
    virtual float smallSkipSize() const { return smallSkipSize_; }
    virtual Scrollbar& smallSkipSize(float v);
    virtual float repeatWait() const { return repeatWait_; }
    virtual Scrollbar& repeatWait(float seconds);
    virtual float repeatFactor() const { return repeatFactor_; }
    virtual Scrollbar& repeatFactor(float v);
    virtual float repeatAccel() const { return repeatAccel_; }
    virtual Scrollbar& repeatAccel(float v);

    GenericButton& button1() const { return *button1_; }
    GenericButton& button2() const { return *button2_; }
    WidgetSlider<horizontal>& slider() const { return *slider_; }
    // Seconds the current arrow has been held; 0 when none is.
    float heldTime() const noexcept { return heldTime_; }

    static PropertyList& properties();
    // Run once from the widget library's start-up; running it again changes nothing.
    static void registerProperties();

protected:
    // Takes "button1", "button2" and "slider"; a missing or mistyped part raises.
    void init() override;

private:
    bool step(ClickEvent& e, float direction);

    GenericButton* button1_ = nullptr;
    GenericButton* button2_ = nullptr;
    WidgetSlider<horizontal>* slider_ = nullptr;
    bool repeatBackward = false;  // the held arrow is button1
    float heldTime_ = 0.0f;
    PropertyLink<float> handleSize_{"handleSize"};
    PropertyLink<float> position_{"position"};
    PropertyLink<float> skipSize_{"skipSize"};
    float smallSkipSize_ = 0.03f;
    float repeatWait_ = 0.1f;
    float repeatFactor_ = 2.0f;
    float repeatAccel_ = 2.0f;
};

using HScrollbar = Scrollbar<true>;
using VScrollbar = Scrollbar<false>;

extern template class Scrollbar<true>;
extern template class Scrollbar<false>;

}  // namespace qk::lumera
