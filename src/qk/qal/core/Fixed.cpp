#include "qk/qal/core/Fixed.hpp"

#include <cmath>

namespace qk {

Fixed::Fixed(float f) {
    // Scaling by a power of two is exact, so the only rounding is the one below.
    const double scaled = static_cast<double>(f) * 65536.0;
    if (std::isnan(scaled)) {
        value = 0;
        return;
    }
    double r = std::floor(scaled);
    const double rest = scaled - r;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
    if (r >= 2147483647.0)
        value = 2147483647;
    else if (r <= -2147483648.0)
        value = -2147483647 - 1;
    else
        value = static_cast<std::int32_t>(r);
}

}  // namespace qk
