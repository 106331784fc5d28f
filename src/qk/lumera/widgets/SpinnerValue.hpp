#pragma once
// The arithmetic and the text of the spinners' values, apart from the widgets: the four value
// types and their names, a step's candidate and its refusal, the change handed to listeners,
// the amount a held button adds per frame, and the text an input spinner shows and reads.
//
// Integer steps are computed in 64 bits, so no candidate overflows: a candidate outside the
// limits is refused, and the changes listeners receive are wrapped into the value type (for
// ubyte modulo 256).
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace qk::lumera {

using ubyte = std::uint8_t;

// The value types a spinner comes in: their names build the factory names ("UbyteSpinner").
template <class T>
constexpr std::string_view spinnerValueName() {
    if constexpr (std::is_same_v<T, ubyte>)
        return "ubyte";
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return "int";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else {
        static_assert(std::is_same_v<T, double>, "spinners hold ubyte, int, float or double");
        return "double";
    }
}

// A step: 64-bit signed for the integer types, the value type itself for the floating ones.
template <class T>
using SpinnerDelta = std::conditional_t<std::is_integral_v<T>, std::int64_t, T>;

// value + d when it lies within [min, max], else nothing. Integers are added exactly; for the
// floating types the sum is rounded in T, and a NaN sum is accepted.
template <class T>
std::optional<T> stepCandidate(T value, SpinnerDelta<T> d, T min, T max) {
    if constexpr (std::is_integral_v<T>) {
        const std::int64_t c = static_cast<std::int64_t>(value) + d;
        if (c < static_cast<std::int64_t>(min) || c > static_cast<std::int64_t>(max)) return {};
        return static_cast<T>(c);
    } else {
        const T c = value + d;
        if (c < min || c > max) return {};
        return c;
    }
}

// A step as listeners receive it: in T, integers wrapped.
template <class T>
T deltaAsValue(SpinnerDelta<T> d) {
    return static_cast<T>(d);
}

// The change from old to now as listeners receive it: computed in 64 bits for integers and
// wrapped into T (1000 - INT_MIN becomes 1000 - INT_MIN - 2^32).
template <class T>
T changeOf(T now, T old) {
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(static_cast<std::int64_t>(now) - static_cast<std::int64_t>(old));
    else
        return now - old;
}

// The per-frame amount of a hold, holdTime ^ accel * base * factor * (1 + |value| * scale),
// worked out in long double and rounded to a float (beyond the float range: infinite).
float holdAmount(float holdTime, float accel, long double base, float factor, long double value,
                 float scale);

// The step a hold makes in a frame: -amount when decreasing, else amount. For the integer
// types it is truncated toward zero and held within T's largest value either way (a NaN
// amount steps by 0); for the floating ones it is the amount in T.
template <class T>
SpinnerDelta<T> holdDelta(float amount, bool decreasing) {
    const float signedAmount = decreasing ? -amount : amount;
    if constexpr (std::is_integral_v<T>) {
        if (std::isnan(signedAmount)) return 0;
        const float top = static_cast<float>(std::numeric_limits<T>::max());
        // Clamped before the conversion, which is undefined beyond the target's range.
        if (signedAmount >= top) return std::numeric_limits<T>::max();
        if (signedAmount <= -top) return -static_cast<std::int64_t>(std::numeric_limits<T>::max());
        return static_cast<std::int64_t>(signedAmount);
    } else {
        return static_cast<T>(signedAmount);
    }
}

// The text of a value. Integers: decimal digits, a minus sign when negative. Floating types:
// two decimals, rounded half up on the exact value (0.125 gives "0.13", the float nearest
// 1.005 gives "1.00"); magnitudes from 1e10 on and non-zero ones up to 1e-10 as "1.50e+12";
// "nan", "-nan", "inf", "-inf"; a negative zero keeps its sign ("-0.00").
std::string formatSpinnerValue(ubyte v);
std::string formatSpinnerValue(std::int32_t v);
std::string formatSpinnerValue(float v);
std::string formatSpinnerValue(double v);

// Reads a whole text as a T, strictly: leading blanks (space, tab) and one sign; then decimal
// digits for the integer types (a lone sign reads as 0), a decimal number with optional
// fraction and exponent for the floating types; nothing after it. Nothing when the text
// does not read so or the number does not fit T (a float that would round to infinity or
// lose itself below the smallest float does not fit).
template <class T>
std::optional<T> parseSpinnerValue(std::string_view text);

extern template std::optional<ubyte> parseSpinnerValue<ubyte>(std::string_view);
extern template std::optional<std::int32_t> parseSpinnerValue<std::int32_t>(std::string_view);
extern template std::optional<float> parseSpinnerValue<float>(std::string_view);
extern template std::optional<double> parseSpinnerValue<double>(std::string_view);

}  // namespace qk::lumera
