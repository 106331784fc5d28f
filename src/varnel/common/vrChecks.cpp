/*
 * Rejects unusable numbers by throwing vrInvalidValueException with the operation, the argument's
 * name and the value in the message. Accepted values return without effect, so callers can run the
 * checks in sequence and the first bad value decides the error.
 */
#include "varnel/common/vrChecks.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "qk/core/Format.hpp"

namespace varnel {

namespace {

// The value as given: small ones in exponent form, which two decimals would show as 0.
std::string text(float value) {
    const float size = std::fabs(value);
    // The negated range sends 0, NaN and infinities to the plain format. 0.5 goes there too, while
    // 0.004 becomes 4.00e-03.
    if (!(size > 0.0f && size < 0.01f)) return qk::format("{}", value);
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                   std::chars_format::scientific, 2);
    // to_chars writes no terminating null, so the end pointer sets the length.
    return std::string(digits, end.ptr);
}

}  // namespace

std::string valueText(float value) { return text(value); }

void checkFinite(const char* operation, const char* name, float value) {
    if (!std::isfinite(value)) {
        throw vrInvalidValueException(
            qk::format("{}: {} must be finite, not {}", operation, name, text(value)));
    }
}

void checkFinite(const char* operation, const char* name, vrVec2 value) {
    if (!value.isValid()) {
        throw vrInvalidValueException(
            qk::format("{}: {} must be finite, not ({}, {})", operation, name, value.x, value.y));
    }
}

void checkPositive(const char* operation, const char* name, float value) {
    // Infinity would pass the comparison alone, hence isfinite.
    if (!(std::isfinite(value) && value > 0.0f)) {
        throw vrInvalidValueException(
            qk::format("{}: {} must be finite and above 0, not {}", operation, name, text(value)));
    }
}

void checkNotNegative(const char* operation, const char* name, float value) {
    // Unlike checkPositive, this accepts 0.
    if (!(std::isfinite(value) && value >= 0.0f)) {
        throw vrInvalidValueException(qk::format("{}: {} must be finite and not negative, not {}",
                                                 operation, name, text(value)));
    }
}

}  // namespace varnel
