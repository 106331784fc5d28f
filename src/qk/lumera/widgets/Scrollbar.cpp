/*
 * Turns presses on a scroll bar's two arrow buttons into moves of its slider, and registers the
 * properties of the bar and of the arrow button. init() takes the parts and hooks the clicks; from
 * then on handleTimeUpdate() counts a hold in heldTime_ and moves the slider every frame of it,
 * while the click handlers add one fixed step after a short press. Both paths share heldTime_: the
 * click reads it to tell a short press from a hold, and either path can set it back to 0.
 */
#include "qk/lumera/widgets/Scrollbar.hpp"

#include <cmath>

namespace qk::lumera {

// ScrollbarButton ------------------------------------------------------------------------

int ScrollbarButton::iterProperties(const PropertyVisitor& visitor) {
    // Inherited properties come first, and a nonzero answer from them ends the walk before the
    // button's own list.
    if (const int r = GenericButton::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

ScrollbarButton& ScrollbarButton::applyPropsText(std::string_view text) {
    GenericButton::applyPropsText(text);
    return *this;
}

ScrollbarButton& ScrollbarButton::arrowDir(std::int32_t d) {
    arrowDir_.set(*this, d);
    return *this;
}

PropertyList& ScrollbarButton::properties() {
    static PropertyList list;
    return list;
}

void ScrollbarButton::registerProperties() {
    PropertyList& l = properties();
    // One list serves all arrow buttons; without this test a second run would add the property
    // twice.
    if (!l.empty()) return;
    l.add(linkedProperty<std::int32_t, ScrollbarButton>("arrowDir", &ScrollbarButton::arrowDir_));
}

// Scrollbar ------------------------------------------------------------------------------

template <bool horizontal>
void Scrollbar<horizontal>::init() {
    CustomWidgetT<Group>::init();
    // Out of the table, so that the frame's clearing of named sub-widgets leaves them whole.
    button1_ = &takeSub<GenericButton>("button1");
    button2_ = &takeSub<GenericButton>("button2");
    slider_ = &takeSub<WidgetSlider<horizontal>>("slider");
    // button1 moves towards 0 and button2 towards 1. handleTimeUpdate() relies on the same
    // pairing, so swapping them here alone would make clicks and holds go opposite ways.
    button1_->addHandler<ClickEvent>([this](ClickEvent& e) { return stepBackward(e); });
    button2_->addHandler<ClickEvent>([this](ClickEvent& e) { return stepForward(e); });
}

template <bool horizontal>
int Scrollbar<horizontal>::iterProperties(const PropertyVisitor& visitor) {
    if (const int r = CustomWidgetT<Group>::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

template <bool horizontal>
Scrollbar<horizontal>& Scrollbar<horizontal>::applyPropsText(std::string_view text) {
    CustomWidgetT<Group>::applyPropsText(text);
    return *this;
}

// Moves the slider by one small step, with direction -1 or 1, on the event's way up. At the
// default smallSkipSize_ of 0.03, a forward click at 0.5 leads to 0.53.
template <bool horizontal>
bool Scrollbar<horizontal>::step(ClickEvent& e, float direction) {
    // A press held long enough has scrolled already.
    if (e.goingDown || e.stopped || !(heldTime_ < repeatWait_)) return true;
    slider_->position(slider_->position() + direction * smallSkipSize_);
    // Cleared so that the next time update can start a new hold instead of carrying on with this
    // press.
    heldTime_ = 0;
    return false;
}

template <bool horizontal>
bool Scrollbar<horizontal>::stepBackward(ClickEvent& e) {
    return step(e, -1);
}

template <bool horizontal>
bool Scrollbar<horizontal>::stepForward(ClickEvent& e) {
    return step(e, 1);
}

// A heldTime_ of 0 means no hold is in progress; above 0, the arrow recorded in repeatBackward is
// being held. Scrolling begins with the first frame of a press. repeatWait_ does not delay it, but
// decides whether the release still counts as a click.
template <bool horizontal>
bool Scrollbar<horizontal>::handleTimeUpdate(TimeUpdateEvent& e) {
    if (e.goingDown) {
        bool holding = false;
        if (heldTime_ == 0) {
            // button1 wins when both arrows are active at the start. If button1 joins while
            // button2 scrolls, the hold is dropped and starts again backward; if button2 joins
            // while button1 scrolls, the hold goes on unchanged.
            if (button1_->active()) {
                repeatBackward = true;
                holding = true;
            } else if (button2_->active()) {
                repeatBackward = false;
                holding = true;
            }
        } else if ((!button1_->active() && !button2_->active()) ||
                   button1_->active() != repeatBackward) {
            // Released, or the other arrow is held now: that one starts at the next update.
            heldTime_ = 0;
        } else {
            holding = true;
        }
        if (holding) {
            // Added before the move, so the first frame already counts. With a skipSize of 0.1 and
            // factor and power both 2, the frame that brings the hold to 0.5 s moves by 0.1 x 2 x
            // 0.25 = 0.05.
            heldTime_ += e.seconds;
            // The power in extended precision, the position kept as a float.
            const long double move = static_cast<long double>(skipSize()) * repeatFactor_ *
                                     std::pow(static_cast<long double>(heldTime_),
                                              static_cast<long double>(repeatAccel_));
            const long double p = slider_->position();
            slider_->position(static_cast<float>(repeatBackward ? p - move : p + move));
        }
    }
    return CustomWidgetT<Group>::handleTimeUpdate(e);
}

template <bool horizontal>
Scrollbar<horizontal>& Scrollbar<horizontal>::handleSize(float v) {
    handleSize_.set(*this, v);
    return *this;
}

// Goes through the link, whereas step() and the hold call the slider directly.
template <bool horizontal>
Scrollbar<horizontal>& Scrollbar<horizontal>::position(float v) {
    position_.set(*this, v);
    return *this;
}

template <bool horizontal>
Scrollbar<horizontal>& Scrollbar<horizontal>::skipSize(float v) {
    skipSize_.set(*this, v);
    return *this;
}

template <bool horizontal>
Scrollbar<horizontal>& Scrollbar<horizontal>::smallSkipSize(float v) {
    smallSkipSize_ = v;
    return *this;
}

template <bool horizontal>
Scrollbar<horizontal>& Scrollbar<horizontal>::repeatWait(float seconds) {
    repeatWait_ = seconds;
    return *this;
}

template <bool horizontal>
Scrollbar<horizontal>& Scrollbar<horizontal>::repeatFactor(float v) {
    repeatFactor_ = v;
    return *this;
}

template <bool horizontal>
Scrollbar<horizontal>& Scrollbar<horizontal>::repeatAccel(float v) {
    repeatAccel_ = v;
    return *this;
}

template <bool horizontal>
PropertyList& Scrollbar<horizontal>::properties() {
    static PropertyList list;
    return list;
}

template <bool horizontal>
void Scrollbar<horizontal>::registerProperties() {
    using S = Scrollbar;
    PropertyList& l = properties();
    // The static list exists once per axis, so the horizontal and the vertical bar each have to be
    // registered.
    if (!l.empty()) return;
    l.add(linkedProperty<float, S>("handleSize", &S::handleSize_));
    l.add(linkedProperty<float, S>("position", &S::position_));
    l.add(linkedProperty<float, S>("skipSize", &S::skipSize_));
    l.add(plainProperty<float, S>(
        "smallSkipSize", [](S& w) { return w.smallSkipSize(); },
        [](S& w, float v) { w.smallSkipSize(v); }));
    l.add(plainProperty<float, S>(
        "repeatWait", [](S& w) { return w.repeatWait(); }, [](S& w, float v) { w.repeatWait(v); }));
    l.add(plainProperty<float, S>(
        "repeatFactor", [](S& w) { return w.repeatFactor(); },
        [](S& w, float v) { w.repeatFactor(v); }));
    l.add(plainProperty<float, S>(
        "repeatAccel", [](S& w) { return w.repeatAccel(); },
        [](S& w, float v) { w.repeatAccel(v); }));
}

// The member bodies stand in this file, so these two lines emit the code that users of the
// header's extern declarations link to.
template class Scrollbar<true>;
template class Scrollbar<false>;

}  // namespace qk::lumera
