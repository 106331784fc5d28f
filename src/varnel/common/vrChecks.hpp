#pragma once
// The checks the engine's interface makes on the numbers it is given. One non-finite number
// taken into a world spreads through every contact and joint; a refused one leaves the world
// as it was. Each check raises vrInvalidValueException naming the operation and the value.
#include <string>

#include "qk/core/Exception.hpp"
#include "varnel/common/vrMath.hpp"

namespace varnel {

QK_DECLARE_EXCEPTION(vrInvalidValueException, qk::Exception,
                     "varnel.common.vrChecks.vrInvalidValueException");

// A number as the checks' messages show it: small ones in exponent form.
std::string valueText(float value);

void checkFinite(const char* operation, const char* name, float value);
void checkFinite(const char* operation, const char* name, vrVec2 value);
// Finite and above 0.
void checkPositive(const char* operation, const char* name, float value);
// Finite and 0 or more.
void checkNotNegative(const char* operation, const char* name, float value);

}  // namespace varnel
