#pragma once
// A signed 32-bit fixed-point number with 16 fraction bits.
#include <cstdint>

namespace qk {

struct Fixed {
    static constexpr std::int32_t one = 1 << 16;

    std::int32_t value = 0;  // the number times 65536

    constexpr Fixed() = default;
    // value x 65536 rounded to the nearest integer, halves to even. Floats beyond the range
    // saturate to its ends and NaN gives 0, rather than an undefined conversion.
    explicit Fixed(float f);
    static constexpr Fixed fromRaw(std::int32_t raw) {
        Fixed x;
        x.value = raw;
        return x;
    }

    float toFloat() const { return static_cast<float>(value) * (1.0f / 65536.0f); }

    friend constexpr bool operator==(Fixed a, Fixed b) = default;
    // Sums and differences wrap at 32 bits like the integer they are.
    friend constexpr Fixed operator+(Fixed a, Fixed b) {
        return fromRaw(static_cast<std::int32_t>(static_cast<std::uint32_t>(a.value) +
                                                 static_cast<std::uint32_t>(b.value)));
    }
    friend constexpr Fixed operator-(Fixed a, Fixed b) {
        return fromRaw(static_cast<std::int32_t>(static_cast<std::uint32_t>(a.value) -
                                                 static_cast<std::uint32_t>(b.value)));
    }
};

}  // namespace qk
