#pragma once
// Key symbols in the X Window System's keysym numbering: a printable key is its character code
// (0x20 to 0x7F, letters in lower case), a special key its X11 value.
#include <cstdint>

namespace qk {

enum class KeySym : std::uint32_t {
    space = 0x20,
    BackSpace = 0xFF08,
    Tab = 0xFF09,
    Return = 0xFF0D,
    Escape = 0xFF1B,
    Home = 0xFF50,
    Left = 0xFF51,
    Up = 0xFF52,
    Right = 0xFF53,
    Down = 0xFF54,
    Prior = 0xFF55,
    Next = 0xFF56,
    End = 0xFF57,
    Insert = 0xFF63,
    KP_Enter = 0xFF8D,
    KP_Multiply = 0xFFAA,
    KP_Add = 0xFFAB,
    KP_Subtract = 0xFFAD,
    KP_Decimal = 0xFFAE,
    KP_Divide = 0xFFAF,
    KP_0 = 0xFFB0,  // KP_0 + n is the keypad's digit n
    KP_9 = 0xFFB9,
    F1 = 0xFFBE,  // F1 + n - 1 is function key n, up to F15
    F15 = 0xFFCC,
    Shift_L = 0xFFE1,
    Shift_R = 0xFFE2,
    Control_L = 0xFFE3,
    Control_R = 0xFFE4,
    Alt_L = 0xFFE9,
    Alt_R = 0xFFEA,
    Delete = 0xFFFF,
    None = 0xFFFFFF,  // no symbol
};

// The symbol of a printable key from its character ('a', '1', ' ').
constexpr KeySym keySymOf(char c) noexcept {
    return static_cast<KeySym>(static_cast<unsigned char>(c));
}

}  // namespace qk
