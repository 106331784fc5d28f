/*
 * Converts between a number and the place of a slider's handle. Writing runs the value through
 * inputMap_, clamps it to 0 .. 1 and scales it to the track the handle leaves free; reading undoes
 * this and ends with outputMap_. Both directions go through the inner widget slider, so init() has
 * to run before either. normalizedPosition_ holds the fraction last written or read, and stands in
 * when the handle fills the track.
 */
#include "qk/lumera/widgets/Slider.hpp"

#include <utility>

namespace qk::lumera {

template <bool horizontal>
Slider<horizontal>::Slider() {
    // Bound to this slider, so that they read the limits of the moment.
    outputMap_ = [this](float x) { return minValue_ + (maxValue_ - minValue_) * x; };
    // With limits 10 and 30, a value of 15 becomes 0.25, and the output map turns 0.25 back into
    // 15. Limits in descending order work too: from 30 down to 10, 15 becomes 0.75.
    inputMap_ = [this](float v) { return (v - minValue_) / (maxValue_ - minValue_); };
    addHandler<MouseEnterEvent>([this](MouseEnterEvent& e) { return handleMouseEnter(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
}

template <bool horizontal>
void Slider<horizontal>::init() {
    CustomWidgetT<Group>::init();
    // Out of the table, so that the frame's clearing of named sub-widgets keeps its handle.
    wslider_ = &takeSub<WidgetSlider<horizontal>>("wslider");
    // The call is virtual, so a derived class that overrides handleSlide() receives the moves.
    wslider_->onSlide([this](float p) { handleSlide(p); });
}

template <bool horizontal>
int Slider<horizontal>::iterProperties(const PropertyVisitor& visitor) {
    if (const int r = CustomWidgetT<Group>::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

template <bool horizontal>
Slider<horizontal>& Slider<horizontal>::applyPropsText(std::string_view text) {
    CustomWidgetT<Group>::applyPropsText(text);
    return *this;
}

template <bool horizontal>
void Slider<horizontal>::handleSlide(float) {}

// The handle's start can only travel over 1 - handleSize, hence the scaling by the free part. With
// a handle of 0.2 on a vertical slider, a fraction of 0.25 puts it at 0.75 x 0.8 = 0.6.
template <bool horizontal>
Slider<horizontal>& Slider<horizontal>::position(float value) {
    if (inputMap_) value = inputMap_(value);
    // NaN fails both tests: it clamps to 1.
    float p = value < 1 ? value : 1.0f;
    p = p > 0 ? p : 0.0f;
    normalizedPosition_ = p;
    const float free = 1 - wslider_->handleSize();
    wslider_->position((horizontal ? p : 1 - p) * free);
    return *this;
}

template <bool horizontal>
float Slider<horizontal>::position() {
    const float free = 1 - wslider_->handleSize();
    // With no free track the handle says nothing new.
    if (free > 0) {
        const float q = wslider_->position() / free;
        normalizedPosition_ = horizontal ? q : 1 - q;
    }
    return outputMap_ ? outputMap_(normalizedPosition_) : normalizedPosition_;
}

template <bool horizontal>
bool Slider<horizontal>::handleMouseEnter(MouseEnterEvent&) {
    enableStyle("hover");
    return true;
}

template <bool horizontal>
bool Slider<horizontal>::handleMouseLeave(MouseLeaveEvent&) {
    disableStyle("hover");
    return true;
}

// Changing a limit leaves the handle where it is, so the value read changes instead: halfway along
// 0 .. 1, a new maximum of 10 reads 5. Set the limits before the position, which is clamped by the
// limits of that moment.
template <bool horizontal>
Slider<horizontal>& Slider<horizontal>::minValue(float v) {
    minValue_ = v;
    return *this;
}

template <bool horizontal>
Slider<horizontal>& Slider<horizontal>::maxValue(float v) {
    maxValue_ = v;
    return *this;
}

template <bool horizontal>
Slider<horizontal>& Slider<horizontal>::snapIncrement(float v) {
    snapIncrement_ = v;
    return *this;
}

// Replace both maps together, as inverses of each other; otherwise a value written does not read
// back the same. A replacement follows minValue_ and maxValue_ only if it reads them itself.
template <bool horizontal>
Slider<horizontal>& Slider<horizontal>::outputMap(MapFn f) {
    outputMap_ = std::move(f);
    return *this;
}

template <bool horizontal>
Slider<horizontal>& Slider<horizontal>::inputMap(MapFn f) {
    inputMap_ = std::move(f);
    return *this;
}

template <bool horizontal>
PropertyList& Slider<horizontal>::properties() {
    static PropertyList list;
    return list;
}

template <bool horizontal>
void Slider<horizontal>::registerProperties() {
    using S = Slider;
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<float, S>(
        "position", [](S& w) { return w.position(); }, [](S& w, float v) { w.position(v); }));
    l.add(plainProperty<float, S>(
        "minValue", [](S& w) { return w.minValue(); }, [](S& w, float v) { w.minValue(v); }));
    l.add(plainProperty<float, S>(
        "maxValue", [](S& w) { return w.maxValue(); }, [](S& w, float v) { w.maxValue(v); }));
    l.add(plainProperty<float, S>(
        "snapIncrement", [](S& w) { return w.snapIncrement(); },
        [](S& w, float v) { w.snapIncrement(v); }));
    l.add(plainProperty<MapFn, S>(
        "outputMap", [](S& w) { return w.outputMap(); },
        [](S& w, MapFn f) { w.outputMap(std::move(f)); }));
    l.add(plainProperty<MapFn, S>(
        "inputMap", [](S& w) { return w.inputMap(); },
        [](S& w, MapFn f) { w.inputMap(std::move(f)); }));
}

template class Slider<true>;
template class Slider<false>;

}  // namespace qk::lumera
