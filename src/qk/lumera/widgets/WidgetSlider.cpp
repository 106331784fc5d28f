/*
 * Turns mouse events into a normalised position, and that position into the place of a single
 * handle. Layout measures the share of the track the handle takes, and the hit test, the grab and
 * the clamping all work with that share. A left press leads to a jump, a skip or a drag and
 * installs a global handler; mouse moves then carry on the drag, and time updates the skip, until
 * that handler sees the button released. Changes made by the user are reported through the
 * callback, those made through the position setter alone are not.
 */
#include "qk/lumera/widgets/WidgetSlider.hpp"

#include <memory>
#include <utility>

#include "qk/lumera/Context.hpp"

namespace qk::lumera {

template <bool horizontal>
WidgetSlider<horizontal>::WidgetSlider() {
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<MouseMoveEvent>([this](MouseMoveEvent& e) { return handleMouseMove(e); });
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
}

template <bool horizontal>
WidgetSlider<horizontal>::~WidgetSlider() {
    // A handle that has since been given another parent keeps it.
    if (handle_ != nullptr && handle_->parent() == this) handle_->parent(nullptr);
}

template <bool horizontal>
int WidgetSlider<horizontal>::iterProperties(const PropertyVisitor& visitor) {
    if (const int r = Widget::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

template <bool horizontal>
WidgetSlider<horizontal>& WidgetSlider<horizontal>::applyPropsText(std::string_view text) {
    Widget::applyPropsText(text);
    return *this;
}

// Children -------------------------------------------------------------------------------

template <bool horizontal>
int WidgetSlider<horizontal>::iterChildren(const ChildVisitor& visitor) {
    // A disabled handle is left out of the walk but stays attached, so enabling it is enough to
    // bring it back.
    if (handle_ == nullptr || !handle_->widgetEnabled()) return 0;
    return visitor(*handle_);
}

template <bool horizontal>
IWidget& WidgetSlider<horizontal>::removeChildren() {
    detachHandle();
    return *this;
}

template <bool horizontal>
void WidgetSlider<horizontal>::removeChild(IWidget&) {
    detachHandle();
}

template <bool horizontal>
void WidgetSlider<horizontal>::detachHandle() {
    // handle_ is emptied before the parent is cleared, so a call back into removeChild during that
    // step finds nothing left to detach.
    if (IWidget* h = std::exchange(handle_, nullptr)) h->parent(nullptr);
}

template <bool horizontal>
void WidgetSlider<horizontal>::addChild(IWidget& w) {
    // A replaced handle that kept this as its parent would call back into a slider that may
    // be gone by the time it goes.
    if (handle_ != nullptr && handle_ != &w && handle_->parent() == this) handle_->parent(nullptr);
    handle_ = &w;
    w.parent(this);
}

// Layout ---------------------------------------------------------------------------------

template <bool horizontal>
bool WidgetSlider<horizontal>::handleMinimizeLayout(MinimizeLayoutEvent&) {
    // As long as the user size asks, exactly as thick as the handle wants.
    vec2 s = userSize();
    if (handle_ != nullptr) s[cross] = handle_->desiredSize()[cross];
    overrideSizeForFrame(s);
    return true;
}

template <bool horizontal>
bool WidgetSlider<horizontal>::handleExpandLayout(ExpandLayoutEvent& e) {
    // Without a handle nothing is measured, and handleSize_ keeps its last value.
    if (!e.goingDown || handle_ == nullptr) return true;
    const float l = length();
    vec2 at(0, 0);
    at[axis] = position_ * l;
    handle_->parentOffset(at);
    const vec2 d = handle_->desiredSize();
    const float requested = requestedHandleSize_ * l;
    vec2 s = d;
    // The larger of wish and request wins. On a length of 200 with a request of 0.2, a handle
    // wanting 30 gets 40 and a share of 0.2; one wanting 60 gets 60 and a share of 0.3.
    s[axis] = d[axis] > requested ? d[axis] : requested;
    handle_->overrideSizeForFrame(s);
    handleSize_ = l == 0.0f ? 0.0f : s[axis] / l;
    return true;
}

// Input ----------------------------------------------------------------------------------

template <bool horizontal>
void WidgetSlider<horizontal>::installGlobalHandler() {
    // Bound weakly: a slider dropped from the tree while the button is held is done with.
    std::weak_ptr<Widget> self = weak_from_this();
    gui().globalHandlers.add<MouseButtonEvent>([self](MouseButtonEvent& e) {
        const std::shared_ptr<Widget> w = self.lock();
        // A slider that is gone answers true without being touched; otherwise w keeps it alive for
        // the length of the call.
        return w == nullptr || static_cast<WidgetSlider&>(*w).handleGlobalMouseButton(e);
    });
}

template <bool horizontal>
bool WidgetSlider<horizontal>::handleGlobalMouseButton(MouseButtonEvent& e) {
    if (e.button() != 1) return false;
    // Any left press or release stops the repeated skip, but only a release ends the drag and, by
    // answering true, this handler.
    repeatTimer = 0;
    skipping_ = false;
    if (e.pressed) return false;
    dragging_ = false;
    return true;
}

template <bool horizontal>
bool WidgetSlider<horizontal>::handleMouseButton(MouseButtonEvent& e) {
    if (e.button() != 1) return true;  // on to the handle
    const float l = length();
    // Without a length there is no fraction to compute, so the event ends here and no global
    // handler is installed.
    if (l <= 0) return false;
    const float f = e.pos[axis] / l;
    if (!e.pressed) return false;  // the global handler sees releases
    installGlobalHandler();
    // A handle at 0.4 with size 0.2 covers 0.4 to 0.6. A press at 0.9 lies beyond it: a jump
    // centres the handle there, at 0.8, while a skip of 0.1 moves it to 0.5.
    if (position_ > f || position_ + handleSize_ < f) {
        const bool backward = position_ > f;
        if (skip_) {
            position(f - handleSize_ / 2);
        } else {
            position(backward ? position_ - skipSize_ : position_ + skipSize_);
            // The direction is fixed at the press, and the repeats in handleTimeUpdate follow it
            // wherever the mouse goes.
            skipBackward = backward;
            skipping_ = true;
        }
    } else {
        // On the handle, its ends included. A handle of no length has no inside to grab.
        dragging_ = true;
        // Pressing at 0.55 on a handle at 0.4 with size 0.2 gives 0.75, three quarters along it.
        // Being relative to the handle, the grip stays at the same spot even if the handle's size
        // changes during the drag.
        grabOffset = handleSize_ == 0.0f ? 0.0f : (f - position_) / handleSize_;
    }
    // Reported after a plain grab too, although the position has not changed.
    slid();
    return false;
}

template <bool horizontal>
bool WidgetSlider<horizontal>::handleMouseMove(MouseMoveEvent& e) {
    // A slider that has shrunk to nothing during a drag keeps its position.
    const float l = length();
    if (!dragging_ || l <= 0) return true;
    // With a grip of 0.75 on a handle of size 0.2, a mouse at 0.7 puts the start at 0.7 - 0.15 =
    // 0.55.
    position_ = clamped(e.pos[axis] / l - handleSize_ * grabOffset);
    slid();
    return true;
}

template <bool horizontal>
bool WidgetSlider<horizontal>::handleClick(ClickEvent&) {
    return false;
}

template <bool horizontal>
bool WidgetSlider<horizontal>::handleTimeUpdate(TimeUpdateEvent& e) {
    if (!skip_ && skipping_ && e.goingDown) {
        repeatTimer += e.seconds;
        // With an interval of 0.2 and a step of 0.1, a timer at 0.3 skips 0.15. The surplus time
        // is spent in that amount, which is why the timer restarts from 0.
        if (repeatTimer >= repeatInterval_) {
            // A slow frame skips proportionally further.
            const float amount = repeatTimer / repeatInterval_ * skipSize_;
            repeatTimer = 0;
            if (skipBackward)
                position_ = position_ - amount < 0 ? 0.0f : position_ - amount;
            else
                position_ =
                    position_ + amount + handleSize_ > 1 ? 1 - handleSize_ : position_ + amount;
            // Called at every repeat, even when the handle already rests at the end of the track.
            slid();
        }
    }
    return Widget::handleTimeUpdate(e);
}

// Accessors ------------------------------------------------------------------------------

template <bool horizontal>
float WidgetSlider<horizontal>::clamped(float v) const {
    // With a handle of 0.2, a value of 0.9 becomes 0.8; with one of 1.25, a value of 0 becomes
    // -0.25.
    if (v < 0) v = 0;
    // Applied last, so a handle longer than the track leaves the position negative.
    if (v + handleSize_ > 1) v = 1 - handleSize_;
    return v;
}

template <bool horizontal>
void WidgetSlider<horizontal>::slid() const {
    // Calling an empty std::function would throw, so a slider without a callback skips the report.
    if (onSlide_) onSlide_(position_);
}

template <bool horizontal>
WidgetSlider<horizontal>& WidgetSlider<horizontal>::position(float v) {
    position_ = clamped(v);
    return *this;
}

template <bool horizontal>
WidgetSlider<horizontal>& WidgetSlider<horizontal>::handleSize(float requested) {
    requestedHandleSize_ = requested;
    return *this;
}

template <bool horizontal>
WidgetSlider<horizontal>& WidgetSlider<horizontal>::skipSize(float s) {
    skipSize_ = s;
    return *this;
}

template <bool horizontal>
WidgetSlider<horizontal>& WidgetSlider<horizontal>::repeatInterval(float seconds) {
    repeatInterval_ = seconds;
    return *this;
}

template <bool horizontal>
WidgetSlider<horizontal>& WidgetSlider<horizontal>::skip(bool jump) {
    skip_ = jump;
    return *this;
}

template <bool horizontal>
WidgetSlider<horizontal>& WidgetSlider<horizontal>::onSlide(SlideFn fn) {
    onSlide_ = std::move(fn);
    return *this;
}

// Properties -----------------------------------------------------------------------------

template <bool horizontal>
PropertyList& WidgetSlider<horizontal>::properties() {
    // Each instantiation has its own list, so the horizontal and the vertical slider are
    // registered separately.
    static PropertyList list;
    return list;
}

template <bool horizontal>
void WidgetSlider<horizontal>::registerProperties() {
    using S = WidgetSlider;
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<float, S>(
        "handleSize", [](S& w) { return w.handleSize(); }, [](S& w, float v) { w.handleSize(v); }));
    l.add(plainProperty<float, S>(
        "position", [](S& w) { return w.position(); }, [](S& w, float v) { w.position(v); }));
    l.add(plainProperty<float, S>(
        "skipSize", [](S& w) { return w.skipSize(); }, [](S& w, float v) { w.skipSize(v); }));
    l.add(plainProperty<float, S>(
        "repeatInterval", [](S& w) { return w.repeatInterval(); },
        [](S& w, float v) { w.repeatInterval(v); }));
    l.add(plainProperty<bool, S>(
        "skip", [](S& w) { return w.skip(); }, [](S& w, bool v) { w.skip(v); }));
    l.add(plainProperty<SlideFn, S>(
        "onSlide", [](S& w) { return w.onSlide(); },
        [](S& w, SlideFn fn) { w.onSlide(std::move(fn)); }));
}

// The member templates are defined in this source file, so these two instantiations supply the
// code that the header's extern declarations promise.
template class WidgetSlider<true>;
template class WidgetSlider<false>;

}  // namespace qk::lumera
