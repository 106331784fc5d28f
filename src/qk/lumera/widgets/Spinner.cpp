/*
 * Implements a number stepped by buttons, arrow keys and holds, and a composite that pairs it with
 * a text field. In the spinner, clicks, key presses and the repeats of handleTimeUpdate() meet in
 * step(), which changes the value and tells the listeners; holdTime_ decides which of them may
 * step. The composite registers such a listener to rewrite its text after a change, and in the
 * other direction its keyboard handler parses the text and stores it in the spinner. Parts must be
 * taken by init() before events arrive.
 */
#include "qk/lumera/widgets/Spinner.hpp"

#include <memory>
#include <utility>

#include "qk/lumera/widgets/InputArea.hpp"

namespace qk::lumera {

namespace {

// A handler of widget w's that runs only while w lives: the part that calls it (a button, an
// inner spinner) may be kept by the input state after w is gone.
template <class E, class F>
auto whileAlive(Widget& w, F f) {
    // The weak reference is tested before f runs, since f may hold a bare pointer to w. The widget
    // must already be owned by a shared_ptr when this is called: in a constructor the reference
    // would be empty, and the handler would answer true without ever acting.
    return [alive = w.weak_from_this(), f](E& e) {
        if (alive.expired()) return true;
        return f(e);
    };
}

}  // namespace

// Spinner ----------------------------------------------------------------------------------

template <class T>
PropertyList& Spinner<T>::properties() {
    static PropertyList list;
    return list;
}

template <class T>
void Spinner<T>::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    using S = Spinner<T>;
    // Getter and setter share one name; the parameter types here pick the right overload, which is
    // why the calls below can pass the same expression twice.
    const auto plainT = [&](const char* name, T (S::*get)() const, S& (S::*set)(T)) {
        l.add(plainProperty<T, S>(name, get, set));
    };
    const auto plainFloat = [&](const char* name, float (S::*get)() const, S& (S::*set)(float)) {
        l.add(plainProperty<float, S>(name, get, set));
    };
    plainT("value", &S::value, &S::value);
    plainT("min", &S::min, &S::min);
    plainT("max", &S::max, &S::max);
    plainFloat("repeatWait", &S::repeatWait, &S::repeatWait);
    plainFloat("repeatFactor", &S::repeatFactor, &S::repeatFactor);
    plainFloat("repeatAccel", &S::repeatAccel, &S::repeatAccel);
    plainT("baseIncrement", &S::baseIncrement, &S::baseIncrement);
    plainFloat("scaleAccel", &S::scaleAccel, &S::scaleAccel);
}

template <class T>
void Spinner<T>::init() {
    CustomWidgetT::init();
    button1_ = &takeSub<GenericButton>("button1");
    button2_ = &takeSub<GenericButton>("button2");
    addHandler<KeyboardEvent>([this](KeyboardEvent& e) { return handleKeyboard(e); });
    // button1 lowers the value and button2 raises it, the pairing handleTimeUpdate() uses as well.
    button1_->addHandler<ClickEvent>(
        whileAlive<ClickEvent>(*this, [this](ClickEvent& e) { return handleDownClick(e); }));
    button2_->addHandler<ClickEvent>(
        whileAlive<ClickEvent>(*this, [this](ClickEvent& e) { return handleUpClick(e); }));
}

template <class T>
int Spinner<T>::iterProperties(const PropertyVisitor& visitor) {
    if (const int r = CustomWidgetT::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

template <class T>
Spinner<T>& Spinner<T>::applyPropsText(std::string_view text) {
    CustomWidgetT::applyPropsText(text);
    return *this;
}

template <class T>
std::string_view Spinner<T>::widgetTypeName() const {
    // Static because the returned view needs a string that outlives the call; each T has its own.
    static const std::string name = spinnerFactoryName<T>("Spinner");
    return name;
}

template <class T>
void Spinner<T>::notify(T change) {
    // A copy: a listener may append listeners.
    const std::vector<Listener> current = listeners;
    for (const Listener& l : current) l(change);
}

// Without a candidate nothing changes and no listener is called. Otherwise the value is stored
// first, as listeners read it back through value(), and they are handed the requested step
// converted to T.
template <class T>
void Spinner<T>::step(Delta d) {
    const std::optional<T> candidate = stepCandidate<T>(value_, d, min_, max_);
    if (!candidate) return;
    value_ = *candidate;
    notify(deltaAsValue<T>(d));
}

// Stores v as given: the limits are applied to steps and typed text, not here. The change is
// worked out before the assignment because it needs the old value, and listeners are told even
// when v equals it.
template <class T>
Spinner<T>& Spinner<T>::value(T v) {
    const T change = changeOf<T>(v, value_);
    value_ = v;
    notify(change);
    return *this;
}

template <class T>
bool Spinner<T>::handleDownClick(ClickEvent& e) {
    if (e.goingDown || e.stopped) return true;
    // The click comes before the frame's time update, so holdTime is the press's length.
    if (!(holdTime_ < clickTime)) return true;
    step(-static_cast<Delta>(baseIncrement_));
    // Ends the press here, so the time update that follows does not continue its hold.
    holdTime_ = 0;
    return false;
}

template <class T>
bool Spinner<T>::handleUpClick(ClickEvent& e) {
    if (e.goingDown || e.stopped) return true;
    if (!(holdTime_ < clickTime)) return true;
    step(static_cast<Delta>(baseIncrement_));
    holdTime_ = 0;
    return false;
}

// Records which arrow key is down for handleTimeUpdate() and makes the first step at once. The
// key-up has to arrive here too, as it clears the flag that keeps the hold going. Once holdTime_
// has reached repeatWait_, further key-downs add nothing, because the time update is stepping by
// then. Any key is answered false on the way up.
template <class T>
bool Spinner<T>::handleKeyboard(KeyboardEvent& e) {
    if (e.goingDown) return true;
    if (e.keySym == KeySym::Up) {
        upKeyHeld_ = e.keyDown;
        if (e.keyDown && holdTime_ < repeatWait_) step(static_cast<Delta>(baseIncrement_));
    } else if (e.keySym == KeySym::Down) {
        downKeyHeld_ = e.keyDown;
        if (e.keyDown && holdTime_ < repeatWait_) step(-static_cast<Delta>(baseIncrement_));
    }
    return false;
}

template <class T>
bool Spinner<T>::handleTimeUpdate(TimeUpdateEvent& e) {
    if (e.goingDown) {
        // A button and its key count as the same side, so moving from one to the other without a
        // gap keeps the hold.
        const bool decHeld = button1_->active() || downKeyHeld_;
        const bool incHeld = button2_->active() || upKeyHeld_;
        bool holding = true;
        // A new hold picks its direction here, decreasing first if both sides are held. The branch
        // for a running hold then requires that side alone, so with both held the time falls back
        // to 0 at every second update instead of building up.
        if (holdTime_ == 0) {
            if (decHeld)
                decreasing = true;
            else if (incHeld)
                decreasing = false;
            else
                holding = false;
        } else if (decHeld != decreasing || incHeld == decreasing) {
            holding = false;  // released, the other side pressed too, or the direction changed
        }
        if (!holding) {
            holdTime_ = 0;
        } else {
            holdTime_ += e.seconds;
            // With repeatWait_ at 0.5 and frames of 0.2 s, holdTime_ runs 0.2, 0.4, 0.6, and the
            // third frame makes the first repeat step.
            if (holdTime_ >= repeatWait_) {
                const float amount =
                    holdAmount(holdTime_, repeatAccel_, static_cast<long double>(baseIncrement_),
                               repeatFactor_, static_cast<long double>(value_), scaleAccel_);
                // Not reset: the next frame steps again, by a larger amount.
                step(holdDelta<T>(amount, decreasing));
            }
        }
    }
    return CustomWidgetT::handleTimeUpdate(e);
}

// Only stores the limit. A value now outside it stays until a step or a new value replaces it.
template <class T>
Spinner<T>& Spinner<T>::min(T v) {
    min_ = v;
    return *this;
}
template <class T>
Spinner<T>& Spinner<T>::max(T v) {
    max_ = v;
    return *this;
}
// Used twice: as the delay before a hold repeats, and as the point after which key-downs stop
// stepping.
template <class T>
Spinner<T>& Spinner<T>::repeatWait(float s) {
    repeatWait_ = s;
    return *this;
}
template <class T>
Spinner<T>& Spinner<T>::repeatFactor(float f) {
    repeatFactor_ = f;
    return *this;
}
template <class T>
Spinner<T>& Spinner<T>::repeatAccel(float a) {
    repeatAccel_ = a;
    return *this;
}
template <class T>
Spinner<T>& Spinner<T>::baseIncrement(T v) {
    baseIncrement_ = v;
    return *this;
}
template <class T>
Spinner<T>& Spinner<T>::scaleAccel(float s) {
    scaleAccel_ = s;
    return *this;
}

// Input spinner ----------------------------------------------------------------------------

template <class T>
PropertyList& InputSpinner<T>::properties() {
    static PropertyList list;
    return list;
}

template <class T>
void InputSpinner<T>::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(linkedProperty<T, InputSpinner<T>>("value", &InputSpinner<T>::value_));
}

template <class T>
void InputSpinner<T>::init() {
    CustomWidgetT::init();
    spinner_ = &takeSub<Spinner<T>>("spinner");
    input_ = &takeSub<InputArea>("input");
    // The spinner may outlive this composite, so the listener tests the weak reference before it
    // touches the text field.
    spinner_->listeners.push_back([alive = weak_from_this(), this](T change) {
        if (!alive.expired()) updateInputText(change);
    });
    addHandler<KeyboardEvent>([this](KeyboardEvent& e) { return handleKeyboard(e); });
}

template <class T>
int InputSpinner<T>::iterProperties(const PropertyVisitor& visitor) {
    if (const int r = CustomWidgetT::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

template <class T>
InputSpinner<T>& InputSpinner<T>::applyPropsText(std::string_view text) {
    CustomWidgetT::applyPropsText(text);
    return *this;
}

template <class T>
std::string_view InputSpinner<T>::widgetTypeName() const {
    static const std::string name = spinnerFactoryName<T>("InputSpinner");
    return name;
}

// Lets the definition say plain "Spinner" and still get the spinner of this T, which is the type
// init() takes. Other names are left to the base.
template <class T>
std::string InputSpinner<T>::mapTypeName(std::string_view typeName) {
    if (typeName == "Spinner") return spinnerFactoryName<T>("Spinner");
    return CustomWidgetT::mapTypeName(typeName);
}

template <class T>
InputSpinner<T>& InputSpinner<T>::value(T v) {
    value_.set(*this, v);
    return *this;
}

// Ignores the change it is given and formats the spinner's current value, so callers with no
// change at hand can pass anything.
template <class T>
void InputSpinner<T>::updateInputText(T) {
    input_->setTextFromUtf8(formatSpinnerValue(spinner_->value()));
}

// The spinner sees the event first: if an arrow key steps it, its listener has already rewritten
// the field when the text is read below, and the new value is what gets parsed.
template <class T>
bool InputSpinner<T>::handleKeyboard(KeyboardEvent& e) {
    // Up and Down work while the field has the focus; the spinner's answer does not count.
    spinner_->handleEvent(e);
    // Stopped here on the way down, so that the field never inserts it.
    if (e.keySym == KeySym::Return) return false;
    if (e.goingDown) return true;
    // Read on the way up, after the field has had its turn with the key. While the text is empty
    // the spinner keeps its last value.
    const std::string text = input_->textAsUtf8();
    if (text.empty()) return false;  // the field may be cleared
    // No result is treated like a number outside the limits: the spinner's value is written back
    // over the text. With limits 0 and 10 and a value of 7, typing 12 brings back 7, while typing
    // 9 stores 9.
    const std::optional<T> typed = parseSpinnerValue<T>(text);
    // Within the limits (which a NaN never is): the value follows the text as it stands.
    if (typed && *typed >= spinner_->min() && *typed <= spinner_->max())
        spinner_->storeValue(*typed);
    else
        updateInputText(T{});
    return false;
}

// The member bodies are in this file, so another number type needs its own line here for both
// templates, or its users will not link.
template class Spinner<ubyte>;
template class Spinner<std::int32_t>;
template class Spinner<float>;
template class Spinner<double>;
template class InputSpinner<ubyte>;
template class InputSpinner<std::int32_t>;
template class InputSpinner<float>;
template class InputSpinner<double>;

}  // namespace qk::lumera
