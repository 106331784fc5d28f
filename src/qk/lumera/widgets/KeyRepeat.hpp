#pragma once
// The auto-repeat of a held key in the text widgets (the input area, the code editor): the
// key acts once on its press, and again every 1/20 s once it has been held for 0.5 s, driven
// by the GUI's time updates, several times in one long frame if need be.
//
// The widget tells the timer of every key press and release it handles, and of focus loss;
// the timer remembers the last key pressed and answers, when time passes, how often that key
// is due again. Idle while delay() is NaN.
#include <cmath>
#include <cstdint>
#include <limits>

#include "qk/input/KeySym.hpp"

namespace qk::lumera {

// A key as it repeats: its symbol, character and modifier bits, as the keyboard record has
// them (the defaults are the record's).
struct RepeatKey {
    KeySym keySym = KeySym::None;
    std::uint32_t unicode = 0xFFFF;
    std::uint32_t modifiers = 0;
};

class KeyRepeat {
public:
    static constexpr float firstDelay = 0.5f;        // seconds held before the first repeat
    static constexpr float interval = 1.0f / 20.0f;  // seconds between repeats

    // A key went down: it becomes the repeat key, held from now.
    void press(const RepeatKey& k) noexcept;
    // A key went up. The repeat stops when it is the repeat key (symbol and character) or
    // when the modifiers differ from the repeat key's; releasing another key with the same
    // modifiers keeps it going.
    void release(const RepeatKey& k) noexcept;
    void stop() noexcept;
    bool repeating() const noexcept { return !std::isnan(delay_); }

    // Lets dt seconds pass and calls fire(key()) once for every repeat that fell due. fire
    // may stop the repeat; no further repeats are then made.
    template <class Fire>
    void advance(float dt, Fire&& fire) {
        if (!repeating()) return;
        delay_ += dt;
        if (!(delay_ >= firstDelay)) return;
        accum_ += delay_ - firstDelay;
        delay_ = firstDelay;
        while (repeating() && accum_ >= interval) {
            accum_ -= interval;
            fire(key_);
        }
    }

    const RepeatKey& key() const noexcept { return key_; }
    // How long the key has been held, capped at firstDelay; NaN when idle.
    float delay() const noexcept { return delay_; }
    // Time gathered towards the next repeat; NaN when idle.
    float accum() const noexcept { return accum_; }

private:
    RepeatKey key_;
    float delay_ = std::numeric_limits<float>::quiet_NaN();
    float accum_ = std::numeric_limits<float>::quiet_NaN();
};

}  // namespace qk::lumera
