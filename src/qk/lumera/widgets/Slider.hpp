#pragma once
// A control for a number, built on the widget slider of the same axis: the composite's
// definition ("HSlider" or "VSlider") holds that slider as "wslider". It translates between
// the handle's position (a fraction of the free track) and a value through two replaceable
// maps, by default linear onto minValue .. maxValue. The value is worked out from the handle
// whenever "position" is read, so it follows the user's drags without being told.
//
// A vertical slider reads 0 at the far end of its track. The slider lights its "hover" style
// while the mouse is over it.
#include <functional>
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/lumera/widgets/WidgetSlider.hpp"

namespace qk::lumera {

template <bool horizontal>
class Slider : public CustomWidgetT<Group> {
public:
    using MapFn = std::function<float(float)>;

    Slider();

    int iterProperties(const PropertyVisitor& visitor) override;
    Slider& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override { return horizontal ? "HSlider" : "VSlider"; }

    // The widget slider's own report of a move: the value is read back on demand instead.
    virtual void handleSlide(float position);
    // The value through inputMap, clamped to 0 .. 1, onto the free track; no slide is reported.
    virtual Slider& position(float value);
    // The handle's place on the free track through outputMap.
    virtual float position();
    virtual bool handleMouseEnter(MouseEnterEvent& e);
    virtual bool handleMouseLeave(MouseLeaveEvent& e);
    virtual float minValue() const { return minValue_; }
    virtual Slider& minValue(float v);
    virtual float maxValue() const { return maxValue_; }
    virtual Slider& maxValue(float v);
    // Kept and reported only: nothing rounds by it.
    virtual float snapIncrement() const { return snapIncrement_; }
    virtual Slider& snapIncrement(float v);
    // Normalised position to value, and back; empty maps pass values through.
    virtual MapFn outputMap() const { return outputMap_; }
    virtual Slider& outputMap(MapFn f);
    virtual MapFn inputMap() const { return inputMap_; }
    virtual Slider& inputMap(MapFn f);

    WidgetSlider<horizontal>& wslider() const { return *wslider_; }
    float normalizedPosition() const noexcept { return normalizedPosition_; }

    static PropertyList& properties();
    // Run once from the widget library's start-up; running it again changes nothing.
    static void registerProperties();

protected:
    // Takes "wslider" from the definition; a missing one, or one of the other axis, raises.
    void init() override;

private:
    WidgetSlider<horizontal>* wslider_ = nullptr;
    float normalizedPosition_ = 0.0f;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    float snapIncrement_ = 0.0f;
    MapFn outputMap_;
    MapFn inputMap_;
};

using HSlider = Slider<true>;
using VSlider = Slider<false>;

extern template class Slider<true>;
extern template class Slider<false>;

}  // namespace qk::lumera
