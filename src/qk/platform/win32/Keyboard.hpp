#pragma once
// Keyboard of our Win32 layer: virtual keys, the keyboard state, characters from the X keymap.
//
// Key messages carry in lParam the repeat count (bits 0-15), the set-1 scan code (16-23),
// the extended-key flag (24), the context code (29, Alt held), the previous state (30, set
// for an auto-repeat and for every release) and the transition state (31, set on release).
// Auto-repeat is X's detectable auto-repeat: repeated presses without releases between.
#include "qk/platform/win32/Types.hpp"

namespace qk::win32 {

// Virtual keys.
inline constexpr BYTE VK_LBUTTON = 0x01;
inline constexpr BYTE VK_RBUTTON = 0x02;
inline constexpr BYTE VK_CANCEL = 0x03;
inline constexpr BYTE VK_MBUTTON = 0x04;
inline constexpr BYTE VK_XBUTTON1 = 0x05;
inline constexpr BYTE VK_XBUTTON2 = 0x06;
inline constexpr BYTE VK_BACK = 0x08;
inline constexpr BYTE VK_TAB = 0x09;
inline constexpr BYTE VK_CLEAR = 0x0C;
inline constexpr BYTE VK_RETURN = 0x0D;
inline constexpr BYTE VK_SHIFT = 0x10;
inline constexpr BYTE VK_CONTROL = 0x11;
inline constexpr BYTE VK_MENU = 0x12;
inline constexpr BYTE VK_PAUSE = 0x13;
inline constexpr BYTE VK_CAPITAL = 0x14;
inline constexpr BYTE VK_ESCAPE = 0x1B;
inline constexpr BYTE VK_SPACE = 0x20;
inline constexpr BYTE VK_PRIOR = 0x21;
inline constexpr BYTE VK_NEXT = 0x22;
inline constexpr BYTE VK_END = 0x23;
inline constexpr BYTE VK_HOME = 0x24;
inline constexpr BYTE VK_LEFT = 0x25;
inline constexpr BYTE VK_UP = 0x26;
inline constexpr BYTE VK_RIGHT = 0x27;
inline constexpr BYTE VK_DOWN = 0x28;
inline constexpr BYTE VK_SELECT = 0x29;
inline constexpr BYTE VK_PRINT = 0x2A;
inline constexpr BYTE VK_SNAPSHOT = 0x2C;
inline constexpr BYTE VK_INSERT = 0x2D;
inline constexpr BYTE VK_DELETE = 0x2E;
inline constexpr BYTE VK_HELP = 0x2F;
// '0' to '9' and 'A' to 'Z' are their own virtual keys.
inline constexpr BYTE VK_LWIN = 0x5B;
inline constexpr BYTE VK_RWIN = 0x5C;
inline constexpr BYTE VK_APPS = 0x5D;
inline constexpr BYTE VK_NUMPAD0 = 0x60;
inline constexpr BYTE VK_NUMPAD1 = 0x61;
inline constexpr BYTE VK_NUMPAD2 = 0x62;
inline constexpr BYTE VK_NUMPAD3 = 0x63;
inline constexpr BYTE VK_NUMPAD4 = 0x64;
inline constexpr BYTE VK_NUMPAD5 = 0x65;
inline constexpr BYTE VK_NUMPAD6 = 0x66;
inline constexpr BYTE VK_NUMPAD7 = 0x67;
inline constexpr BYTE VK_NUMPAD8 = 0x68;
inline constexpr BYTE VK_NUMPAD9 = 0x69;
inline constexpr BYTE VK_MULTIPLY = 0x6A;
inline constexpr BYTE VK_ADD = 0x6B;
inline constexpr BYTE VK_SEPARATOR = 0x6C;
inline constexpr BYTE VK_SUBTRACT = 0x6D;
inline constexpr BYTE VK_DECIMAL = 0x6E;
inline constexpr BYTE VK_DIVIDE = 0x6F;
inline constexpr BYTE VK_F1 = 0x70;
inline constexpr BYTE VK_F2 = 0x71;
inline constexpr BYTE VK_F3 = 0x72;
inline constexpr BYTE VK_F4 = 0x73;
inline constexpr BYTE VK_F5 = 0x74;
inline constexpr BYTE VK_F6 = 0x75;
inline constexpr BYTE VK_F7 = 0x76;
inline constexpr BYTE VK_F8 = 0x77;
inline constexpr BYTE VK_F9 = 0x78;
inline constexpr BYTE VK_F10 = 0x79;
inline constexpr BYTE VK_F11 = 0x7A;
inline constexpr BYTE VK_F12 = 0x7B;
inline constexpr BYTE VK_F13 = 0x7C;
inline constexpr BYTE VK_F14 = 0x7D;
inline constexpr BYTE VK_F15 = 0x7E;
inline constexpr BYTE VK_F16 = 0x7F;
inline constexpr BYTE VK_F24 = 0x87;
inline constexpr BYTE VK_NUMLOCK = 0x90;
inline constexpr BYTE VK_SCROLL = 0x91;
inline constexpr BYTE VK_LSHIFT = 0xA0;
inline constexpr BYTE VK_RSHIFT = 0xA1;
inline constexpr BYTE VK_LCONTROL = 0xA2;
inline constexpr BYTE VK_RCONTROL = 0xA3;
inline constexpr BYTE VK_LMENU = 0xA4;
inline constexpr BYTE VK_RMENU = 0xA5;
inline constexpr BYTE VK_OEM_1 = 0xBA;
inline constexpr BYTE VK_OEM_PLUS = 0xBB;
inline constexpr BYTE VK_OEM_COMMA = 0xBC;
inline constexpr BYTE VK_OEM_MINUS = 0xBD;
inline constexpr BYTE VK_OEM_PERIOD = 0xBE;
inline constexpr BYTE VK_OEM_2 = 0xBF;
inline constexpr BYTE VK_OEM_3 = 0xC0;
inline constexpr BYTE VK_OEM_4 = 0xDB;
inline constexpr BYTE VK_OEM_5 = 0xDC;
inline constexpr BYTE VK_OEM_6 = 0xDD;
inline constexpr BYTE VK_OEM_7 = 0xDE;
inline constexpr BYTE VK_OEM_102 = 0xE2;

// MapVirtualKeyA modes.
inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VSC_TO_VK = 1;
inline constexpr UINT MAPVK_VK_TO_CHAR = 2;
inline constexpr UINT MAPVK_VSC_TO_VK_EX = 3;
inline constexpr UINT MAPVK_VK_TO_VSC_EX = 4;

// The 256 key states: bit 0x80 down, bit 0x01 toggled. Updated as input messages are taken
// from the queue, with the generic VK_SHIFT, VK_CONTROL and VK_MENU and their left and right
// entries (0xA0 to 0xA5); the toggles of VK_CAPITAL and VK_NUMLOCK follow X's lock state.
BOOL WINAPI GetKeyboardState(PBYTE state);
BOOL WINAPI SetKeyboardState(const BYTE* state);
SHORT WINAPI GetKeyState(int virtualKey);
SHORT WINAPI GetAsyncKeyState(int virtualKey);

// The one layout: the X keymap's current group. The value is a plain tag.
HKL WINAPI GetKeyboardLayout(DWORD threadId);

// The characters a key gives from the X keymap under a keyboard state: Shift levels, Caps
// Lock on letters, Num Lock on the keypad, Ctrl+Alt as AltGr, control codes with Ctrl
// (Ctrl+A is 0x01). Returns the UTF-16 units written, 0 for none, -1 for a dead key (the
// spacing form of its accent is written; no composition with the next key is done). The
// scan code's bit 15 marks a release, which changes nothing here. Needs the display for the
// keymap; without one every key gives 0.
int WINAPI ToUnicodeEx(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWSTR buffer,
                       int bufferSize, UINT flags, HKL layout);
int WINAPI ToUnicode(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWSTR buffer,
                     int bufferSize, UINT flags);

// Mode 0: set-1 scan code (right Shift 0x36, no E0 prefix); 1 and 3: scan code to key (3 keeps
// left and right apart); 2: the unshifted character (letters in upper case, as the platform
// gives them; a dead key has bit 31 set); 4: scan code with 0xE000 on extended keys.
UINT WINAPI MapVirtualKeyA(UINT code, UINT mapType);

// One-character form when the pointer's high bits are zero (the character is in its low
// 16 bits, lowered and returned the same way); else lowers the string in place. ASCII and
// the Latin-1 letters.
LPSTR WINAPI CharLowerA(LPSTR text);
LPSTR WINAPI CharUpperA(LPSTR text);

}  // namespace qk::win32
