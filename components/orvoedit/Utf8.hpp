#pragma once
// UTF-8 as the editor sees it: a well-formed sequence is one character; any byte that does not
// begin or belong to one is a character of its own, so text from outside is kept as it came
// and every position still falls between characters.
#include <cstddef>
#include <cstdint>

namespace orvo::utf8 {

inline bool isContinuation(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

// The length a lead byte announces (2 to 4), or 0 for a byte that leads no sequence.
inline int leadLength(unsigned char b) noexcept {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// Whether b may stand at index i (1 to 3) of a sequence that lead begins: the second byte's
// range excludes overlong forms, surrogates and values past U+10FFFF.
inline bool fits(unsigned char lead, int i, unsigned char b) noexcept {
    if (i == 1) {
        switch (lead) {
            case 0xE0:
                return b >= 0xA0 && b <= 0xBF;
            case 0xED:
                return b >= 0x80 && b <= 0x9F;
            case 0xF0:
                return b >= 0x90 && b <= 0xBF;
            case 0xF4:
                return b >= 0x80 && b <= 0x8F;
            default:
                break;
        }
    }
    return isContinuation(b);
}

// The length of the character that starts at s (at most `available` bytes readable): 1 to 4.
inline int charLength(const unsigned char* s, std::size_t available) noexcept {
    if (available == 0) return 0;
    const int n = leadLength(s[0]);
    if (n == 0 || static_cast<std::size_t>(n) > available) return 1;
    for (int i = 1; i < n; ++i)
        if (!fits(s[0], i, s[i])) return 1;
    return n;
}

// Typed bytes, one at a time, gathered into whole characters. A byte that cannot go on the
// pending sequence drops it and is taken afresh; stray continuation bytes, bytes that lead
// nothing, and control bytes (below 0x20 and 0x7F) are dropped.
class Gatherer {
public:
    // The length of the character completed by b (its bytes in `character`), or 0.
    int feed(unsigned char b) noexcept {
        if (need_ > 0) {
            if (fits(character[0], have_, b)) {
                character[have_++] = b;
                if (have_ < need_) return 0;
                const int n = need_;
                need_ = have_ = 0;
                return n;
            }
            need_ = have_ = 0;
        }
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7F) return 0;
            character[0] = b;
            return 1;
        }
        const int n = leadLength(b);
        if (n == 0) return 0;
        character[0] = b;
        have_ = 1;
        need_ = n;
        return 0;
    }

    void reset() noexcept { need_ = have_ = 0; }

    unsigned char character[4] = {};

private:
    int have_ = 0;
    int need_ = 0;
};

}  // namespace orvo::utf8
