#include "varnel/common/vrChecks.hpp"

#include <cmath>

#include "qk/core/Format.hpp"

namespace varnel {

void checkFinite(const char* operation, const char* name, float value) {
    if (!std::isfinite(value)) {
        throw vrInvalidValueException(
            qk::format("{}: {} must be finite, not {}", operation, name, value));
    }
}

void checkFinite(const char* operation, const char* name, vrVec2 value) {
    if (!value.isValid()) {
        throw vrInvalidValueException(
            qk::format("{}: {} must be finite, not ({}, {})", operation, name, value.x, value.y));
    }
}

void checkPositive(const char* operation, const char* name, float value) {
    if (!(std::isfinite(value) && value > 0.0f)) {
        throw vrInvalidValueException(
            qk::format("{}: {} must be finite and above 0, not {}", operation, name, value));
    }
}

void checkNotNegative(const char* operation, const char* name, float value) {
    if (!(std::isfinite(value) && value >= 0.0f)) {
        throw vrInvalidValueException(
            qk::format("{}: {} must be finite and not negative, not {}", operation, name, value));
    }
}

}  // namespace varnel
