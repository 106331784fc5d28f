#pragma once
// Spinners: one number edited with two buttons. A short click on a button changes the value by
// one base step; holding one changes it on every frame, by an amount that grows with the time
// held and with the value's magnitude. The Up and Down keys step once per press during the
// first repeatWait seconds of a hold and then hold like the buttons. An input spinner puts a
// text field beside a spinner, shows the value in it and reads typed numbers back.
//
// Both come for ubyte, int, float and double under the factory names "UbyteSpinner" ...
// "DoubleSpinner" and "UbyteInputSpinner" ... "DoubleInputSpinner"; all four share the
// definitions "Spinner" (its parts "button1", the decrement, and "button2", the increment:
// GenericButtons, usually SpinnerButtons) and "InputSpinner" (its parts "spinner", a child of
// the type "Spinner", which becomes the spinner of the input spinner's type, and "input", an
// InputArea; its "value" linked to the spinner's). A missing or mistyped part raises
// LumeraException naming it when the widget is made.
//
// Steps are refused when they would leave [min, max]; the value setter does not clamp. Integer
// steps are exact (64 bits), the changes listeners receive are wrapped into the type (see
// SpinnerValue.hpp).
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/GenericButton.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/lumera/widgets/SpinnerValue.hpp"

namespace qk::lumera {

class InputArea;

// The button kind the spinners' definitions use; a GenericButton built from the definition
// "SpinnerButton".
class SpinnerButton : public GenericButton {
public:
    std::string_view widgetTypeName() const override { return "SpinnerButton"; }
};

// The factory name of the spinner kind ("Spinner", "InputSpinner") for T: "IntSpinner".
template <class T>
std::string spinnerFactoryName(std::string_view kind) {
    std::string name(spinnerValueName<T>());
    name[0] = toUpperAscii(name[0]);
    name += kind;
    return name;
}

template <class T>
class Spinner : public CustomWidgetT<Group> {
public:
    using Delta = SpinnerDelta<T>;
    using Listener = std::function<void(T)>;

    // A button click counts as one step only when the press lasted less than this.
    static constexpr float clickTime = 0.3f;

    // Called after every change of the value with the change, in order; owners append to it.
    // A listener added while they run is called from the next change.
    std::vector<Listener> listeners;

    int iterProperties(const PropertyVisitor& visitor) override;
    Spinner& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override;
    // Every T shares the definition "Spinner".
    std::string typeSpecName() override { return "Spinner"; }
    // The hold: on the way down, the value changes while exactly one side stays held.
    bool handleTimeUpdate(TimeUpdateEvent& e) override;

    // On the way up: a press shorter than clickTime steps once.
    virtual bool handleDownClick(ClickEvent& e);
    virtual bool handleUpClick(ClickEvent& e);
    // Up and Down on the way up; every key stops there.
    virtual bool handleKeyboard(KeyboardEvent& e);
    // value + d unless that leaves [min, max]; then the listeners with d.
    virtual void step(Delta d);
    // Sets the value as it is, unclamped, and calls the listeners with the change.
    virtual Spinner& value(T v);
    virtual T value() const { return value_; }
    virtual T min() const { return min_; }
    virtual Spinner& min(T v);
    virtual T max() const { return max_; }
    virtual Spinner& max(T v);
    virtual float repeatWait() const { return repeatWait_; }
    virtual Spinner& repeatWait(float s);
    virtual float repeatFactor() const { return repeatFactor_; }
    virtual Spinner& repeatFactor(float f);
    virtual float repeatAccel() const { return repeatAccel_; }
    virtual Spinner& repeatAccel(float a);
    virtual T baseIncrement() const { return baseIncrement_; }
    virtual Spinner& baseIncrement(T v);
    virtual float scaleAccel() const { return scaleAccel_; }
    virtual Spinner& scaleAccel(float s);

    // Stores v without calling the listeners (what the input spinner does with a typed number).
    void storeValue(T v) { value_ = v; }
    GenericButton& button1() const { return *button1_; }
    GenericButton& button2() const { return *button2_; }
    // Seconds the current hold has lasted; 0 when idle.
    float holdTime() const noexcept { return holdTime_; }
    bool upKeyHeld() const noexcept { return upKeyHeld_; }
    bool downKeyHeld() const noexcept { return downKeyHeld_; }

    // The class's own properties, filled once by the widget library's start-up.
    static PropertyList& properties();
    static void registerProperties();

protected:
    // The definition's widgets, then the two buttons taken and the handlers entered.
    void init() override;

private:
    void notify(T change);

    GenericButton* button1_ = nullptr;
    GenericButton* button2_ = nullptr;
    bool upKeyHeld_ = false;
    bool downKeyHeld_ = false;
    bool decreasing = false;
    float holdTime_ = 0.0f;
    T value_{};
    T min_ = std::numeric_limits<T>::lowest();
    T max_ = std::numeric_limits<T>::max();
    float repeatWait_ = 0.1f;
    float repeatFactor_ = 3.0f;
    float repeatAccel_ = 1.5f;
    T baseIncrement_ = std::is_integral_v<T> ? T{1} : static_cast<T>(0.01);
    float scaleAccel_ = std::is_integral_v<T> ? 0.0002f : 0.02f;
};

template <class T>
class InputSpinner : public CustomWidgetT<Group> {
public:
    int iterProperties(const PropertyVisitor& visitor) override;
    InputSpinner& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override;
    // Every T shares the definition "InputSpinner".
    std::string typeSpecName() override { return "InputSpinner"; }
    // "Spinner" becomes the spinner of this T ("IntSpinner").
    std::string mapTypeName(std::string_view typeName) override;

    // Writes the spinner's value into the field (a listener of the spinner; the argument is
    // the change and is not used).
    virtual void updateInputText(T change);
    // Hands the key to the spinner first; on the way up reads the field back.
    virtual bool handleKeyboard(KeyboardEvent& e);
    // The linked "value"; unlinked, it raises PropertyException naming it.
    virtual T value() const { return value_.get(*this); }
    virtual InputSpinner& value(T v);

    Spinner<T>& spinner() const { return *spinner_; }
    InputArea& input() const { return *input_; }

    // The class's own properties, filled once by the widget library's start-up.
    static PropertyList& properties();
    static void registerProperties();

protected:
    // The definition's widgets, then the spinner and the field taken, the listener appended
    // and the key handler entered. The field stays empty until the value first changes.
    void init() override;

private:
    Spinner<T>* spinner_ = nullptr;
    InputArea* input_ = nullptr;
    PropertyLink<T> value_{"value"};
};

extern template class Spinner<ubyte>;
extern template class Spinner<std::int32_t>;
extern template class Spinner<float>;
extern template class Spinner<double>;
extern template class InputSpinner<ubyte>;
extern template class InputSpinner<std::int32_t>;
extern template class InputSpinner<float>;
extern template class InputSpinner<double>;

}  // namespace qk::lumera
