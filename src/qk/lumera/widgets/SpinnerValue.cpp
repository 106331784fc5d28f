#include "qk/lumera/widgets/SpinnerValue.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace qk::lumera {

float holdAmount(float holdTime, float accel, long double base, float factor, long double value,
                 float scale) {
    const long double amount = std::pow(static_cast<long double>(holdTime), accel) * base * factor *
                               (1.0L + std::fabs(value) * scale);
    // A long double beyond the float range does not convert (undefined), so it is the
    // infinity it rounds to.
    constexpr long double top = std::numeric_limits<float>::max();
    if (amount > top) return std::numeric_limits<float>::infinity();
    if (amount < -top) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(amount);
}

namespace {

// Adds one unit in the last place of a string of decimal digits; answers whether it grew a
// digit in front ("999" becomes "1000").
bool incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

template <class F>
std::string formatFloating(F v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    std::string out = std::signbit(v) ? "-" : "";
    const double magnitude = std::fabs(static_cast<double>(v));  // exact for a float too

    // The exact decimal expansion: a double has at most 1074 binary, so as many decimal,
    // places after the point, and at most 309 digits before it.
    std::array<char, 1400> buf{};
    const auto printed = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                                       std::chars_format::fixed, 1074);
    const std::string_view expansion(buf.data(),
                                     static_cast<std::size_t>(printed.ptr - buf.data()));
    const std::size_t point = expansion.find('.');
    std::string digits(expansion.substr(0, point));
    digits += expansion.substr(point + 1);
    // Half up on the exact value: the first digit dropped decides.
    const auto rounded = [&](std::size_t keep) {
        std::string kept = digits.substr(0, keep);
        const bool up = keep < digits.size() && digits[keep] >= '5';
        const bool grew = up && incrementDigits(kept);
        return std::pair{kept, grew};
    };

    // The bounds as T has them: the float nearest 1e-10 counts as 1e-10.
    const auto big = static_cast<double>(static_cast<F>(1e10));
    const auto tiny = static_cast<double>(static_cast<F>(1e-10));
    const bool exponentForm = magnitude >= big || (magnitude != 0 && magnitude <= tiny);
    if (!exponentForm) {
        auto [kept, grew] = rounded(point + 2);
        const std::size_t whole = point + (grew ? 1 : 0);
        std::string_view intPart = std::string_view(kept).substr(0, whole);
        while (intPart.size() > 1 && intPart.front() == '0') intPart.remove_prefix(1);
        out += intPart;
        out += '.';
        out += kept.substr(whole);
        return out;
    }
    const std::size_t first = digits.find_first_not_of('0');
    int exponent = static_cast<int>(point) - 1 - static_cast<int>(first);
    digits.erase(0, first);
    auto [kept, grew] = rounded(3);
    if (grew) {
        kept.pop_back();  // 9.995 became 10.00: 1.00 of the next power
        ++exponent;
    }
    out += kept[0];
    out += '.';
    out += kept.substr(1, 2);
    out += exponent < 0 ? "e-" : "e+";
    const int e = exponent < 0 ? -exponent : exponent;
    if (e < 10) out += '0';
    out += std::to_string(e);
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of digits at the start of s.
std::size_t digitRun(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && isDigit(s[n])) ++n;
    return n;
}

// Whether s is a decimal number without sign: digits with an optional fraction (at least one
// digit in all), then an optional exponent with its own sign.
bool isDecimalNumber(std::string_view s) {
    std::size_t i = digitRun(s);
    std::size_t mantissa = i;
    if (i < s.size() && s[i] == '.') {
        const std::size_t fraction = digitRun(s.substr(i + 1));
        mantissa += fraction;
        i += 1 + fraction;
    }
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const std::size_t exponent = digitRun(s.substr(i));
        if (exponent == 0) return false;
        i += exponent;
    }
    return i == s.size();
}

}  // namespace

std::string formatSpinnerValue(ubyte v) { return std::to_string(static_cast<unsigned>(v)); }
std::string formatSpinnerValue(std::int32_t v) { return std::to_string(v); }
std::string formatSpinnerValue(float v) { return formatFloating(v); }
std::string formatSpinnerValue(double v) { return formatFloating(v); }

template <class T>
std::optional<T> parseSpinnerValue(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    bool negative = false;
    bool signed_ = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        signed_ = true;
        text.remove_prefix(1);
    }
    if constexpr (std::is_integral_v<T>) {
        if (text.empty()) return signed_ ? std::optional<T>(T{0}) : std::nullopt;
        if (digitRun(text) != text.size()) return {};
        std::uint64_t magnitude = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
        if (ec != std::errc() || end != text.data() + text.size()) return {};
        constexpr auto top = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        constexpr auto bottom =
            static_cast<std::uint64_t>(-static_cast<std::int64_t>(std::numeric_limits<T>::min()));
        if (negative ? magnitude > bottom : magnitude > top) return {};
        const auto n = static_cast<std::int64_t>(magnitude);
        return static_cast<T>(negative ? -n : n);
    } else {
        if (!isDecimalNumber(text)) return {};
        T value{};
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) return {};
        return negative ? -value : value;
    }
}

template std::optional<ubyte> parseSpinnerValue<ubyte>(std::string_view);
template std::optional<std::int32_t> parseSpinnerValue<std::int32_t>(std::string_view);
template std::optional<float> parseSpinnerValue<float>(std::string_view);
template std::optional<double> parseSpinnerValue<double>(std::string_view);

}  // namespace qk::lumera
