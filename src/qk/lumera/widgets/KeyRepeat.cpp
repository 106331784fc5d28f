/*
 * Starts and ends the repeat through its two timers: zero begins the wait of a pressed key, NaN
 * makes advance() do nothing.
 */
#include "qk/lumera/widgets/KeyRepeat.hpp"

namespace qk::lumera {

void KeyRepeat::press(const RepeatKey& k) noexcept {
    key_ = k;
    delay_ = 0.0f;
    accum_ = 0.0f;
}

void KeyRepeat::release(const RepeatKey& k) noexcept {
    const bool sameKey = k.keySym == key_.keySym && k.unicode == key_.unicode;
    if (sameKey || k.modifiers != key_.modifiers) stop();
}

void KeyRepeat::stop() noexcept {
    delay_ = std::numeric_limits<float>::quiet_NaN();
    accum_ = std::numeric_limits<float>::quiet_NaN();
}

}  // namespace qk::lumera
