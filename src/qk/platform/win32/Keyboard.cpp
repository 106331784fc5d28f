/*
 * Translates between X key codes and keysyms on one side and virtual keys, scan codes and
 * characters on the other, and keeps the table of key states. A table with one entry per X key
 * code is filled from the display on first need and serves until keymapChanged drops it.
 * applyInput folds queued key events into the session's keyState, which GetKeyState and
 * GetKeyboardState read, while GetAsyncKeyState looks at the separate keyDownX flags. ToUnicodeEx
 * goes the other way: from virtual key to key code, through Xkb to a keysym, then to UTF-16.
 * Without a display MapVirtualKeyA still answers from the US tables, but ToUnicodeEx gives
 * nothing.
 */
#include "qk/platform/win32/Keyboard.hpp"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstring>

#include "qk/platform/win32/Session.hpp"

namespace qk::win32 {

namespace detail {

namespace {

// What one X key code means. vk is the generic key (VK_SHIFT) and sideVk its left or right form
// (VK_LSHIFT), 0 for keys without sides. ext separates keys that share a scan code, such as Return
// and keypad Enter, both 0x1C. Keypad 7 typically holds vk VK_HOME, numpadVk VK_NUMPAD7, scan 0x47
// and ext false.
struct KeyEntry {
    KeySym sym0 = NoSymbol;
    BYTE vk = 0;
    BYTE sideVk = 0;
    BYTE numpadVk = 0;  // keypad keys: the key with Num Lock on
    BYTE scan = 0;
    bool ext = false;
};

// The keys are indexed by X key code and count only while built is true. xkb is owned here and
// freed by keymapChanged; it can be null even when built is true. level3Mask is the modifier bit
// that AltGr sets, 0 when the keymap has none.
struct Keymap {
    bool built = false;
    KeyEntry keys[256];
    XkbDescPtr xkb = nullptr;
    unsigned level3Mask = 0;
};

Keymap& keymap() {
    static Keymap k;
    return k;
}

struct ScanCode {
    BYTE scan;
    bool ext;
};

// Set-1 scan codes of the evdev key codes (X key code minus 8), which the X servers here use.
ScanCode scanOfEvdev(unsigned code) {
    // In this range the evdev code and the scan code are the same number: X key code 24 is evdev
    // 16, scan 0x10, the place of Q. Num Lock shares 0x45 with Pause (evdev 119), so the extended
    // flag is what keeps the two apart.
    if (code >= 1 && code <= 88) {
        return {static_cast<BYTE>(code), code == 69};  // Num Lock is an extended key
    }
    switch (code) {
        case 96:
            return {0x1C, true};  // keypad Enter
        case 97:
            return {0x1D, true};  // right Ctrl
        case 98:
            return {0x35, true};  // keypad /
        case 99:
            return {0x37, true};  // Print Screen
        case 100:
            return {0x38, true};  // right Alt
        case 102:
            return {0x47, true};  // Home
        case 103:
            return {0x48, true};  // Up
        case 104:
            return {0x49, true};  // Page Up
        case 105:
            return {0x4B, true};  // Left
        case 106:
            return {0x4D, true};  // Right
        case 107:
            return {0x4F, true};  // End
        case 108:
            return {0x50, true};  // Down
        case 109:
            return {0x51, true};  // Page Down
        case 110:
            return {0x52, true};  // Insert
        case 111:
            return {0x53, true};  // Delete
        case 117:
            return {0x59, false};  // keypad =
        case 119:
            return {0x45, false};  // Pause
        case 121:
            return {0x7E, false};  // keypad ,
        case 125:
            return {0x5B, true};  // left Windows
        case 126:
            return {0x5C, true};  // right Windows
        case 127:
            return {0x5D, true};  // Menu
        default:
            break;
    }
    // 183 gives 0x64 and 193 gives 0x6E. F24 does not follow on at 0x6F but sits at 0x76, hence
    // its own case.
    if (code >= 183 && code <= 193) {
        return {static_cast<BYTE>(0x64 + (code - 183)), false};  // F13 to F23
    }
    if (code == 194) {
        return {0x76, false};  // F24
    }
    // Scan code 0 means none; build() then looks for one by virtual key.
    return {0, false};
}

// The US layout's key at each set-1 scan code (non-extended); 0 where none.
constexpr BYTE usKeyOfScan[0x59] = {
    0,         VK_ESCAPE,  '1',          '2',           '3',         '4',          '5',
    '6',       '7',        '8',          '9',           '0',         VK_OEM_MINUS, VK_OEM_PLUS,
    VK_BACK,   VK_TAB,     'Q',          'W',           'E',         'R',          'T',
    'Y',       'U',        'I',          'O',           'P',         VK_OEM_4,     VK_OEM_6,
    VK_RETURN, VK_CONTROL, 'A',          'S',           'D',         'F',          'G',
    'H',       'J',        'K',          'L',           VK_OEM_1,    VK_OEM_7,     VK_OEM_3,
    VK_SHIFT,  VK_OEM_5,   'Z',          'X',           'C',         'V',          'B',
    'N',       'M',        VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2,    VK_SHIFT,     VK_MULTIPLY,
    VK_MENU,   VK_SPACE,   VK_CAPITAL,   VK_F1,         VK_F2,       VK_F3,        VK_F4,
    VK_F5,     VK_F6,      VK_F7,        VK_F8,         VK_F9,       VK_F10,       VK_NUMLOCK,
    VK_SCROLL, VK_HOME,    VK_UP,        VK_PRIOR,      VK_SUBTRACT, VK_LEFT,      VK_CLEAR,
    VK_RIGHT,  VK_ADD,     VK_END,       VK_DOWN,       VK_NEXT,     VK_INSERT,    VK_DELETE,
    0,         0,          VK_OEM_102,   VK_F11,        VK_F12};

// The US layout's unshifted character of a key, for MapVirtualKeyA without a keymap.
UINT usCharOfKey(UINT vk) {
    // Letters, digits and the keypad are not listed because charOfKey answers them before it comes
    // here.
    switch (vk) {
        case VK_OEM_1:
            return ';';
        case VK_OEM_PLUS:
            return '=';
        case VK_OEM_COMMA:
            return ',';
        case VK_OEM_MINUS:
            return '-';
        case VK_OEM_PERIOD:
            return '.';
        case VK_OEM_2:
            return '/';
        case VK_OEM_3:
            return '`';
        case VK_OEM_4:
            return '[';
        case VK_OEM_5:
            return '\\';
        case VK_OEM_6:
            return ']';
        case VK_OEM_7:
            return '\'';
        case VK_OEM_102:
            return '\\';
        default:
            return 0;
    }
}

struct KeysymKey {
    BYTE vk;
    BYTE side;
};

// Chooses the virtual key by the symbol the key carries, so a letter keeps its own key wherever
// the layout puts it. The scan code decides only where one symbol can sit on two keys, or where
// the symbol is not known here. A key with a diaeresis letter at scan 0x28, for instance, becomes
// VK_OEM_7, the US key of that place. The second member is the sided key, 0 where there are no
// sides.
KeysymKey keyOfKeysym(KeySym ks, BYTE scan) {
    if (ks >= XK_a && ks <= XK_z) return {static_cast<BYTE>('A' + (ks - XK_a)), 0};
    if (ks >= XK_A && ks <= XK_Z) return {static_cast<BYTE>('A' + (ks - XK_A)), 0};
    if (ks >= XK_0 && ks <= XK_9) return {static_cast<BYTE>('0' + (ks - XK_0)), 0};
    if (ks >= XK_F1 && ks <= XK_F24) return {static_cast<BYTE>(VK_F1 + (ks - XK_F1)), 0};
    if (ks >= XK_KP_0 && ks <= XK_KP_9) return {static_cast<BYTE>(VK_NUMPAD0 + (ks - XK_KP_0)), 0};
    switch (ks) {
        case XK_BackSpace:
            return {VK_BACK, 0};
        case XK_Tab:
        case XK_ISO_Left_Tab:
        case XK_KP_Tab:
            return {VK_TAB, 0};
        case XK_Clear:
        case XK_Begin:
        case XK_KP_Begin:
            return {VK_CLEAR, 0};
        case XK_Return:
        case XK_KP_Enter:
            return {VK_RETURN, 0};
        case XK_Pause:
            return {VK_PAUSE, 0};
        case XK_Break:
            return {VK_CANCEL, 0};
        case XK_Scroll_Lock:
            return {VK_SCROLL, 0};
        case XK_Sys_Req:
        case XK_Print:
            return {VK_SNAPSHOT, 0};
        case XK_Escape:
            return {VK_ESCAPE, 0};
        case XK_Delete:
        case XK_KP_Delete:
            return {VK_DELETE, 0};
        case XK_Home:
        case XK_KP_Home:
            return {VK_HOME, 0};
        case XK_Left:
        case XK_KP_Left:
            return {VK_LEFT, 0};
        case XK_Up:
        case XK_KP_Up:
            return {VK_UP, 0};
        case XK_Right:
        case XK_KP_Right:
            return {VK_RIGHT, 0};
        case XK_Down:
        case XK_KP_Down:
            return {VK_DOWN, 0};
        case XK_Prior:
        case XK_KP_Prior:
            return {VK_PRIOR, 0};
        case XK_Next:
        case XK_KP_Next:
            return {VK_NEXT, 0};
        case XK_End:
        case XK_KP_End:
            return {VK_END, 0};
        case XK_Insert:
        case XK_KP_Insert:
            return {VK_INSERT, 0};
        case XK_Select:
            return {VK_SELECT, 0};
        case XK_Help:
            return {VK_HELP, 0};
        case XK_Menu:
            return {VK_APPS, 0};
        case XK_Num_Lock:
            return {VK_NUMLOCK, 0};
        case XK_KP_Space:
        case XK_space:
            return {VK_SPACE, 0};
        case XK_KP_Multiply:
            return {VK_MULTIPLY, 0};
        case XK_KP_Add:
            return {VK_ADD, 0};
        case XK_KP_Separator:
            return {VK_SEPARATOR, 0};
        case XK_KP_Subtract:
            return {VK_SUBTRACT, 0};
        case XK_KP_Decimal:
            return {VK_DECIMAL, 0};
        case XK_KP_Divide:
            return {VK_DIVIDE, 0};
        case XK_KP_Equal:
            return {VK_OEM_PLUS, 0};
        case XK_Shift_L:
            return {VK_SHIFT, VK_LSHIFT};
        case XK_Shift_R:
            return {VK_SHIFT, VK_RSHIFT};
        case XK_Control_L:
            return {VK_CONTROL, VK_LCONTROL};
        case XK_Control_R:
            return {VK_CONTROL, VK_RCONTROL};
        case XK_Caps_Lock:
        case XK_Shift_Lock:
            return {VK_CAPITAL, 0};
        case XK_Alt_L:
        case XK_Meta_L:
            return {VK_MENU, VK_LMENU};
        // The keysyms that AltGr can carry count as the right Alt key, so AltGr reports VK_MENU
        // with the side VK_RMENU.
        case XK_Alt_R:
        case XK_Meta_R:
        case XK_ISO_Level3_Shift:
        case XK_Mode_switch:
            return {VK_MENU, VK_RMENU};
        case XK_Super_L:
            return {VK_LWIN, 0};
        case XK_Super_R:
            return {VK_RWIN, 0};
        case XK_semicolon:
        case XK_colon:
            return {VK_OEM_1, 0};
        case XK_equal:
        case XK_plus:
            return {VK_OEM_PLUS, 0};
        case XK_comma:
            return {VK_OEM_COMMA, 0};
        case XK_less:
        case XK_greater:
            // Scan 0x56 is the extra key that 102-key boards have beside the left Shift. There the
            // symbol means VK_OEM_102; anywhere else it is taken for the key that has it on the US
            // layout. Backslash and bar below follow the same rule.
            return {scan == 0x56 ? VK_OEM_102 : VK_OEM_COMMA, 0};
        case XK_minus:
        case XK_underscore:
            return {VK_OEM_MINUS, 0};
        case XK_period:
            return {VK_OEM_PERIOD, 0};
        case XK_slash:
        case XK_question:
            return {VK_OEM_2, 0};
        case XK_grave:
        case XK_asciitilde:
            return {VK_OEM_3, 0};
        case XK_bracketleft:
        case XK_braceleft:
            return {VK_OEM_4, 0};
        case XK_backslash:
        case XK_bar:
            return {scan == 0x56 ? VK_OEM_102 : VK_OEM_5, 0};
        case XK_bracketright:
        case XK_braceright:
            return {VK_OEM_6, 0};
        case XK_apostrophe:
        case XK_quotedbl:
            return {VK_OEM_7, 0};
        default:
            break;
    }
    // Other layouts' keys take the key of their place on the US layout.
    if (scan < sizeof(usKeyOfScan)) {
        return {usKeyOfScan[scan], 0};
    }
    return {0, 0};
}

// Fills the table once. With no display open it leaves built false, so a later call tries again
// once there is one.
void build() {
    Keymap& k = keymap();
    Session& s = session();
    if (k.built || s.dpy == nullptr) {
        return;
    }
    int minKc = 8;
    int maxKc = 255;
    XDisplayKeycodes(s.dpy, &minKc, &maxKc);
    // X key codes start at 8 by protocol, so kc - 8 is not negative. The upper test keeps kc
    // inside the 256 entries.
    for (int kc = minKc; kc <= maxKc && kc < 256; ++kc) {
        KeyEntry& e = k.keys[kc];
        // A rebuild after keymapChanged finds the old values still in the array, and the numpadVk
        // and scan steps below write only in some cases, so each entry starts from its defaults.
        e = KeyEntry{};
        const ScanCode sc = scanOfEvdev(static_cast<unsigned>(kc - 8));
        e.scan = sc.scan;
        e.ext = sc.ext;
        // Group 0 level 0 is the symbol of the plain key; level 1, read next, is the one with
        // Shift, or with Num Lock on the keypad.
        e.sym0 = XkbKeycodeToKeysym(s.dpy, static_cast<KeyCode>(kc), 0, 0);
        const KeySym sym1 = XkbKeycodeToKeysym(s.dpy, static_cast<KeyCode>(kc), 0, 1);
        // A key without a symbol keeps its scan code but has vk 0; keyInfoOf can still name it by
        // its place on the US layout.
        if (e.sym0 == NoSymbol) {
            continue;
        }
        const KeysymKey key = keyOfKeysym(e.sym0, e.scan);
        e.vk = key.vk;
        e.sideVk = key.side;
        // Keypad keys usually hold the navigation symbol at level 0 and the digit at level 1:
        // XK_KP_Home with XK_KP_7 gives VK_HOME and VK_NUMPAD7. Decimal and separator both become
        // VK_DECIMAL, so the key is the same whether the layout prints a point or a comma.
        if (sym1 >= XK_KP_0 && sym1 <= XK_KP_9) {
            e.numpadVk = static_cast<BYTE>(VK_NUMPAD0 + (sym1 - XK_KP_0));
        } else if (sym1 == XK_KP_Decimal || sym1 == XK_KP_Separator) {
            e.numpadVk = VK_DECIMAL;
        }
        // Keys that X reads without an evdev code still need a scan code.
        if (e.scan == 0 && e.vk != 0) {
            // The first US place with the same virtual key lends its scan code; a key that yields
            // VK_F1 gets 0x3B. The extended flag stays false.
            for (BYTE sc2 = 1; sc2 < sizeof(usKeyOfScan); ++sc2) {
                if (usKeyOfScan[sc2] == e.vk) {
                    e.scan = sc2;
                    break;
                }
            }
        }
    }
    // This client-side copy lets ToUnicodeEx translate keys with modifiers of its caller's
    // choosing. It may come back null, which ToUnicodeEx tests for.
    k.xkb = XkbGetMap(s.dpy, XkbAllClientInfoMask, XkbUseCoreKbd);
    k.level3Mask = XkbKeysymToModifiers(s.dpy, XK_ISO_Level3_Shift);
    // Keymaps differ in the symbol that leads to the AltGr level, so XK_Mode_switch is tried when
    // no modifier carries XK_ISO_Level3_Shift.
    if (k.level3Mask == 0) {
        k.level3Mask = XkbKeysymToModifiers(s.dpy, XK_Mode_switch);
    }
    // Set even if XkbGetMap gave null: the key entries are usable then, only characters are not,
    // until keymapChanged forces a new read.
    k.built = true;
}

// The way to the key entries for code that needs them filled, since it builds the table when
// necessary. Null means that no display is open, and callers then use the US tables or give up.
const KeyEntry* entries() {
    build();
    return keymap().built ? keymap().keys : nullptr;
}

// These keys exist twice on a full keyboard, extended on their own block and non-extended on the
// keypad. scanOfKey uses this to prefer the extended one.
bool isNavigationKey(UINT vk) {
    switch (vk) {
        case VK_INSERT:
        case VK_DELETE:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            return true;
        default:
            return false;
    }
}

// The key code of a virtual key, preferring the one with the given scan code.
int keycodeOf(UINT vk, UINT scan) {
    const KeyEntry* keys = entries();
    if (keys == nullptr) {
        return -1;
    }
    // A key that matches both virtual key and scan code wins at once; failing that, the first that
    // matches the virtual key. The extended flag is not compared, so for VK_RETURN with scan 0x1C
    // the lower of the key codes of Return and keypad Enter is taken.
    int byVk = -1;
    int byScan = -1;
    for (int kc = 8; kc < 256; ++kc) {
        const KeyEntry& e = keys[kc];
        if (e.vk == 0 && e.numpadVk == 0) {
            continue;
        }
        const bool vkMatch = e.vk == vk || e.numpadVk == vk || e.sideVk == vk;
        if (vkMatch && scan != 0 && e.scan == scan) {
            return kc;
        }
        if (vkMatch && byVk < 0) {
            byVk = kc;
        }
        if (scan != 0 && e.scan == scan && byScan < 0) {
            byScan = kc;
        }
    }
    if (byVk >= 0) {
        return byVk;
    }
    // A match by scan code alone is accepted only for virtual key 0xFF; otherwise an unmatched key
    // gives -1 rather than the key code of a different key.
    return vk == 0xFF ? byScan : -1;
}

// Gives the accent as a character of its own, such as 0xB4 for the dead acute. 0 means that none
// is known here, which does not make the key less dead.
std::uint32_t deadSpacing(KeySym ks) {
    switch (ks) {
        case XK_dead_grave:
            return '`';
        case XK_dead_acute:
            return 0xB4;
        case XK_dead_circumflex:
            return '^';
        case XK_dead_tilde:
            return '~';
        case XK_dead_macron:
            return 0xAF;
        case XK_dead_breve:
            return 0x2D8;
        case XK_dead_abovedot:
            return 0x2D9;
        case XK_dead_diaeresis:
            return 0xA8;
        case XK_dead_abovering:
            return 0x2DA;
        case XK_dead_doubleacute:
            return 0x2DD;
        case XK_dead_caron:
            return 0x2C7;
        case XK_dead_cedilla:
            return 0xB8;
        case XK_dead_ogonek:
            return 0x2DB;
        default:
            return 0;
    }
}

// The range is wider than the list in deadSpacing: XK_dead_belowdot (0xFE60) is dead but has no
// spacing form there.
bool isDead(KeySym ks) { return ks >= 0xFE50 && ks <= 0xFE8F; }

// The character of a keysym: Latin-1 and Unicode keysyms, the keypad and the keys that
// give a control character of their own.
std::uint32_t charOfKeysym(KeySym ks) {
    // Latin-1 keysyms have the value of their character. The gap from 0x7F to 0x9F holds control
    // codes and is left out.
    if ((ks >= 0x20 && ks <= 0x7E) || (ks >= 0xA0 && ks <= 0xFF)) {
        return static_cast<std::uint32_t>(ks);
    }
    // Unicode keysyms are the code point plus 0x01000000, so 0x01000416 gives U+0416.
    if ((ks & 0xFF000000UL) == 0x01000000UL) {
        return static_cast<std::uint32_t>(ks & 0x00FFFFFFUL);
    }
    if (ks >= XK_KP_0 && ks <= XK_KP_9) {
        return static_cast<std::uint32_t>('0' + (ks - XK_KP_0));
    }
    switch (ks) {
        case XK_BackSpace:
            return 0x08;
        case XK_Tab:
        case XK_ISO_Left_Tab:
        case XK_KP_Tab:
            return 0x09;
        case XK_Return:
        case XK_KP_Enter:
            return 0x0D;
        case XK_Escape:
            return 0x1B;
        case XK_KP_Space:
            return ' ';
        case XK_KP_Equal:
            return '=';
        case XK_KP_Multiply:
            return '*';
        case XK_KP_Add:
            return '+';
        case XK_KP_Separator:
            return ',';
        case XK_KP_Subtract:
            return '-';
        case XK_KP_Decimal:
            return '.';
        case XK_KP_Divide:
            return '/';
        case XK_EuroSign:
            return 0x20AC;
        default:
            return 0;
    }
}

// What Ctrl makes of a key, as on the platform: letters become 0x01 to 0x1A.
std::uint32_t controlCharOf(KeySym ks) {
    // Both cases give the same code, so Shift and Caps Lock do not matter: c and C become 0x03.
    // The keysym is used, not the virtual key, so the layout decides which letter it is.
    if (ks >= XK_a && ks <= XK_z) return static_cast<std::uint32_t>(ks - XK_a + 1);
    if (ks >= XK_A && ks <= XK_Z) return static_cast<std::uint32_t>(ks - XK_A + 1);
    switch (ks) {
        case XK_bracketleft:
            return 0x1B;
        case XK_backslash:
            return 0x1C;
        case XK_bracketright:
            return 0x1D;
        case XK_asciicircum:
            return 0x1E;
        case XK_underscore:
            return 0x1F;
        case XK_space:
            return ' ';
        // With Ctrl, Backspace and Enter give other codes than the plain 0x08 and 0x0D of
        // charOfKeysym.
        case XK_BackSpace:
            return 0x7F;
        case XK_Return:
        case XK_KP_Enter:
            return 0x0A;
        default:
            return 0;
    }
}

// Returns the number of units written and adds no terminating zero; the size must be at least 1.
// U+1F600 leaves v = 0xF600, which splits into 0xD83D and 0xDE00. With room for one unit only the
// first half is written and 1 is returned.
int writeUtf16(std::uint32_t c, LPWSTR buffer, int size) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
        const std::uint32_t v = c - 0x10000;
        buffer[0] = static_cast<WCHAR>(0xD800 + (v >> 10));
        if (size > 1) {
            buffer[1] = static_cast<WCHAR>(0xDC00 + (v & 0x3FF));
            return 2;
        }
        return 1;
    }
    buffer[0] = static_cast<WCHAR>(c);
    return 1;
}

// Callers may fill in the generic key, a sided key or both, so any of the three counts. Only the
// down bit 0x80 is looked at, not the toggle bit.
bool stateDown(const BYTE* state, BYTE generic, BYTE left, BYTE right) {
    return ((state[generic] | state[left] | state[right]) & 0x80) != 0;
}

}  // namespace

// Resolves a key code under an X modifier state to its virtual key, side and scan code. Without a
// keymap, or for a key code above 255, the result is a default KeyInfo.
KeyInfo keyInfoOf(unsigned keycode, unsigned state) {
    const KeyEntry* keys = entries();
    if (keys == nullptr || keycode > 255) {
        return {};
    }
    const KeyEntry& e = keys[keycode];
    KeyInfo k{e.vk, e.sideVk, e.scan, e.ext};
    const unsigned numMask = session().numLockMask;
    // Shift undoes Num Lock on the keypad: with Num Lock on, keypad 7 is VK_NUMPAD7, but with
    // Shift held too it stays VK_HOME. A zero mask means that no modifier is known for Num Lock,
    // so the digits are not chosen.
    if (e.numpadVk != 0 && numMask != 0 && (state & numMask) != 0 && (state & ShiftMask) == 0) {
        k.vk = e.numpadVk;
    }
    // Covers keys whose symbol gave no virtual key. Scan code 0 reads entry 0 of the table, which
    // is 0, so a key without a scan code stays unnamed.
    if (k.vk == 0 && e.scan < 0x59) {
        k.vk = usKeyOfScan[e.scan];
    }
    return k;
}

// Only marks the table as stale; the next call of entries() reads the new keymap. The copy from
// XkbGetMap must be freed here, because build() overwrites the pointer.
void keymapChanged() {
    Keymap& k = keymap();
    if (k.xkb != nullptr) {
        XkbFreeKeyboard(k.xkb, 0, True);
        k.xkb = nullptr;
    }
    k.built = false;
}

// Brings the key states in line with what the X server reports as held. It only takes keys up: a
// key pressed elsewhere is not set down, because no press was received for it.
void syncKeyboardState() {
    Session& s = session();
    const KeyEntry* keys = entries();
    if (s.dpy == nullptr || keys == nullptr) {
        return;
    }
    char bits[32] = {};
    XQueryKeymap(s.dpy, bits);
    bool vkDown[256] = {};
    for (unsigned kc = 8; kc < 256; ++kc) {
        // The server sends one bit per key code, lowest bit first: key code 38 is bit 6 of byte 4.
        const bool down = (bits[kc / 8] >> (kc % 8)) & 1;
        if (!down) {
            s.keyDownX[kc] = false;
            continue;
        }
        // The key may have been pressed with Num Lock on or off, so all its virtual keys count as
        // held. Members that are 0 mark slot 0, which the loop below does not read.
        vkDown[keys[kc].vk] = vkDown[keys[kc].sideVk] = vkDown[keys[kc].numpadVk] = true;
    }
    // Keys released while another window had the keyboard are up again; none is set down.
    for (unsigned vk = 8; vk < 256; ++vk) {
        // Starting at 8 passes over the mouse buttons (1 to 6), which XQueryKeymap does not report
        // and which would otherwise be released here. The mask clears only the down bit, so Caps
        // Lock and Num Lock keep their toggle.
        if (!vkDown[vk]) {
            s.keyState[vk] = static_cast<BYTE>(s.keyState[vk] & ~0x80);
        }
    }
}

// Applies one queued event to the key states, where 0x80 means down and bit 0 is the toggle. An
// event with vk 0 skips the key part but can still carry the lock states.
void applyInput(const Queued& q) {
    BYTE* ks = session().keyState;
    if (q.vk != 0) {
        if (q.down) {
            // The toggle flips once per press; if repeats flipped it too, holding a key would
            // leave it at random.
            if (!q.repeat) {
                ks[q.vk] ^= 1;
            }
            ks[q.vk] |= 0x80;
            if (q.sideVk != 0) {
                ks[q.sideVk] = static_cast<BYTE>(ks[q.sideVk] | 0x80);
            }
        } else if (q.sideVk != 0) {
            ks[q.sideVk] = static_cast<BYTE>(ks[q.sideVk] & ~0x80);
            // The left and right codes are pairs with the left one even, so clearing bit 0 finds
            // the left. On release of VK_RSHIFT (0xA1), left is 0xA0; if VK_LSHIFT is still down,
            // VK_SHIFT stays down as well.
            const BYTE left = static_cast<BYTE>(q.sideVk & ~1);
            const bool either = ((ks[left] | ks[left + 1]) & 0x80) != 0;
            ks[q.vk] = static_cast<BYTE>(either ? (ks[q.vk] | 0x80) : (ks[q.vk] & ~0x80));
        } else {
            ks[q.vk] = static_cast<BYTE>(ks[q.vk] & ~0x80);
        }
    }
    // A negative toggle means that the event says nothing about the lock. This comes after the
    // flip above on purpose of order: the reported lock state replaces what the key press made of
    // the toggle, so the two cannot drift apart.
    if (q.capsToggle >= 0) {
        ks[VK_CAPITAL] = static_cast<BYTE>((ks[VK_CAPITAL] & 0x80) | q.capsToggle);
    }
    if (q.numToggle >= 0) {
        ks[VK_NUMLOCK] = static_cast<BYTE>((ks[VK_NUMLOCK] & 0x80) | q.numToggle);
    }
}

}  // namespace detail

using detail::session;

BOOL WINAPI GetKeyboardState(PBYTE state) {
    if (state == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(state, session().keyState, 256);
    return TRUE;
}

BOOL WINAPI SetKeyboardState(const BYTE* state) {
    if (state == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Replaces the table only. The keyDownX flags and the X server's locks stay as they are, so
    // GetAsyncKeyState does not see the change.
    std::memcpy(session().keyState, state, 256);
    return TRUE;
}

SHORT WINAPI GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) {
        return 0;
    }
    const BYTE v = session().keyState[virtualKey];
    // 0xFF80 sets the sign bit, so a key that is down gives a negative number, and bit 0 is the
    // toggle: Caps Lock held and on gives 0xFF81.
    return static_cast<SHORT>(((v & 0x80) ? 0xFF80 : 0) | (v & 1));
}

SHORT WINAPI GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) {
        return 0;
    }
    auto& s = session();
    for (unsigned kc = 8; kc < 256; ++kc) {
        if (s.keyDownX[kc]) {
            const detail::KeyInfo k = detail::keyInfoOf(kc, 0);
            // A sided key answers to both its names: the right Ctrl key is down for VK_CONTROL and
            // for VK_RCONTROL. The result has only the high bit; bit 0 is not used to tell of
            // presses since the last call.
            if (k.vk == virtualKey || k.sideVk == virtualKey) {
                return static_cast<SHORT>(0x8000);
            }
        }
    }
    return 0;
}

HKL WINAPI GetKeyboardLayout(DWORD) {
    // US English, the only tag handed out.
    return reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04090409));
}

// Returns the number of UTF-16 units written, 0 when the key gives no character and -1 for a dead
// key. The modifiers come from the caller's keyState, not from the session, while the flags and
// the layout are ignored. No dead key is remembered between calls, so the letter after an accent
// comes out plain.
int WINAPI ToUnicodeEx(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWSTR buffer,
                       int bufferSize, UINT, HKL) {
    if (keyState == nullptr || buffer == nullptr || bufferSize <= 0 || virtualKey == 0 ||
        virtualKey > 255) {
        return 0;
    }
    if (detail::display() == nullptr) {
        return 0;
    }
    // The mask drops an extended prefix such as 0xE0. This call also builds the keymap when
    // needed, so km.xkb must not be tested before it.
    const int kc = detail::keycodeOf(virtualKey, scanCode & 0xFF);
    detail::Keymap& km = detail::keymap();
    if (kc < 0 || km.xkb == nullptr) {
        return 0;
    }
    const bool shift = detail::stateDown(keyState, VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    const bool ctrl = detail::stateDown(keyState, VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    const bool alt = detail::stateDown(keyState, VK_MENU, VK_LMENU, VK_RMENU);
    const bool caps = (keyState[VK_CAPITAL] & 1) != 0;
    const bool num = (keyState[VK_NUMLOCK] & 1) != 0;
    // Ctrl+Alt is AltGr; Alt alone changes no character.
    const bool altGr = ctrl && alt;
    // Turns the Win32 states into an X modifier mask. Ctrl is left out, since it takes no part in
    // finding the symbol; controlCharOf deals with it afterwards.
    unsigned mods = 0;
    if (shift) mods |= ShiftMask;
    if (caps) mods |= LockMask;
    if (num) mods |= session().numLockMask;
    if (altGr) mods |= km.level3Mask;
    unsigned consumed = 0;
    KeySym ks = NoSymbol;
    // consumed receives the modifiers that the key's type takes into account when choosing a
    // level. The two tests below rely on it.
    if (!XkbTranslateKeyCode(km.xkb, static_cast<KeyCode>(kc), mods, &consumed, &ks) ||
        ks == NoSymbol) {
        return 0;
    }
    // Without this test a key with no AltGr level would give its plain symbol, and a Ctrl+Alt
    // shortcut would type a letter.
    if (altGr && (km.level3Mask == 0 || (consumed & km.level3Mask) == 0)) {
        return 0;  // the key has no AltGr character
    }
    if (caps && (consumed & LockMask) == 0 && !shift) {
        // Keys whose type ignores Lock still give capitals for letters.
        KeySym lower = NoSymbol;
        KeySym upper = NoSymbol;
        // For a symbol without case both results equal the input, so digits and punctuation pass
        // unchanged.
        XConvertCase(ks, &lower, &upper);
        ks = upper;
    }
    if (detail::isDead(ks)) {
        // The spacing accent is put in the buffer, but the result is -1 and not a count. If no
        // spacing form is known, the buffer is left untouched.
        const std::uint32_t spacing = detail::deadSpacing(ks);
        if (spacing != 0) {
            detail::writeUtf16(spacing, buffer, bufferSize);
        }
        return -1;
    }
    std::uint32_t c = 0;
    // AltGr also has Ctrl down, yet it must give the printed character, such as @ on a German Q
    // key, and not a control code.
    if (ctrl && !altGr) {
        c = detail::controlCharOf(ks);
    } else {
        c = detail::charOfKeysym(ks);
    }
    // VK_DELETE can resolve to the keypad key, which shares scan code 0x53 with Delete; with Num
    // Lock on its symbol would then give a decimal point.
    if (c == 0 || virtualKey == VK_DELETE) {
        return 0;
    }
    return detail::writeUtf16(c, buffer, bufferSize);
}

int WINAPI ToUnicode(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWSTR buffer,
                     int bufferSize, UINT flags) {
    return ToUnicodeEx(virtualKey, scanCode, keyState, buffer, bufferSize, flags,
                       GetKeyboardLayout(0));
}

namespace {

// Scan codes of the keys whose side or place the key table alone cannot tell.
bool fixedScan(UINT vk, detail::KeyInfo& out) {
    // A generic key stands for its left side, so VK_SHIFT and VK_LSHIFT both give 0x2A. Left and
    // right Ctrl share 0x1D and differ in the extended flag alone. On false, out is untouched and
    // scanOfKey searches on.
    switch (vk) {
        case VK_SHIFT:
        case VK_LSHIFT:
            out = {VK_SHIFT, VK_LSHIFT, 0x2A, false};
            return true;
        case VK_RSHIFT:
            out = {VK_SHIFT, VK_RSHIFT, 0x36, false};
            return true;
        case VK_CONTROL:
        case VK_LCONTROL:
            out = {VK_CONTROL, VK_LCONTROL, 0x1D, false};
            return true;
        case VK_RCONTROL:
            out = {VK_CONTROL, VK_RCONTROL, 0x1D, true};
            return true;
        case VK_MENU:
        case VK_LMENU:
            out = {VK_MENU, VK_LMENU, 0x38, false};
            return true;
        case VK_RMENU:
            out = {VK_MENU, VK_RMENU, 0x38, true};
            return true;
        case VK_DIVIDE:
            out = {VK_DIVIDE, 0, 0x35, true};
            return true;
        case VK_SNAPSHOT:
            out = {VK_SNAPSHOT, 0, 0x37, true};
            return true;
        case VK_LWIN:
            out = {VK_LWIN, 0, 0x5B, true};
            return true;
        case VK_RWIN:
            out = {VK_RWIN, 0, 0x5C, true};
            return true;
        case VK_APPS:
            out = {VK_APPS, 0, 0x5D, true};
            return true;
        case VK_PAUSE:
            out = {VK_PAUSE, 0, 0x45, false};
            return true;
        case VK_NUMLOCK:
            out = {VK_NUMLOCK, 0, 0x45, true};
            return true;
        default:
            return false;
    }
}

// Looks in turn at the fixed keys, the keymap, the US table and the keypad digits, and returns 0
// when none has the key. The prefix is added only on request: VK_RCONTROL gives 0xE01D with it and
// 0x1D without.
UINT scanOfKey(UINT vk, bool withPrefix) {
    detail::KeyInfo k;
    if (!fixedScan(vk, k)) {
        const detail::KeyEntry* keys = detail::entries();
        bool found = false;
        if (keys != nullptr) {
            // Navigation keys exist twice (the keypad's and their own): the extended one wins.
            for (int kc = 8; kc < 256 && !found; ++kc) {
                const detail::KeyEntry& e = keys[kc];
                if (e.vk == vk && (!detail::isNavigationKey(vk) || e.ext) && e.scan != 0) {
                    k = {e.vk, e.sideVk, e.scan, e.ext};
                    found = true;
                }
            }
            // The second pass takes what the first refused: a navigation key found only on the
            // keypad, or a key known only by its Num Lock meaning, such as VK_NUMPAD7.
            for (int kc = 8; kc < 256 && !found; ++kc) {
                const detail::KeyEntry& e = keys[kc];
                if ((e.vk == vk || e.numpadVk == vk) && e.scan != 0) {
                    k = {e.vk, e.sideVk, e.scan, e.ext};
                    found = true;
                }
            }
        }
        if (!found) {
            for (BYTE sc = 1; sc < sizeof(detail::usKeyOfScan); ++sc) {
                if (detail::usKeyOfScan[sc] == vk) {
                    // The US table has the navigation keys at their keypad places, so the extended
                    // flag is added to mean the separate key: VK_HOME is found at 0x47 and gives
                    // 0xE047 with the prefix.
                    k = {static_cast<BYTE>(vk), 0, sc, detail::isNavigationKey(vk)};
                    found = true;
                    break;
                }
            }
            if (!found && vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
                // Indexed by digit, because the US table holds the navigation keys at these
                // places: 0 is at 0x52 and 7 at 0x47.
                static constexpr BYTE numpad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                    0x4C, 0x4D, 0x47, 0x48, 0x49};
                k = {static_cast<BYTE>(vk), 0, numpad[vk - VK_NUMPAD0], false};
                found = true;
            } else if (!found && vk == VK_DECIMAL) {
                k = {VK_DECIMAL, 0, 0x53, false};
                found = true;
            }
        }
        if (!found) {
            return 0;
        }
    }
    return (withPrefix && k.extended) ? (0xE000u | k.scan) : k.scan;
}

UINT keyOfScan(UINT code, bool sides) {
    // Both prefixes, 0xE0 and 0xE1, count as extended.
    const bool ext = (code & 0xFF00) == 0xE000 || (code & 0xFF00) == 0xE100;
    const BYTE sc = static_cast<BYTE>(code & 0xFF);
    if (sc == 0) {
        return 0;
    }
    // The keymap entries hold only the generic key in vk, so sides are settled here by scan code
    // and prefix: 0xE038 gives VK_RMENU. When no side is asked for, Ctrl and Alt go on to the
    // search below, which finds the generic key.
    if (sides) {
        if (sc == 0x2A) return VK_LSHIFT;
        if (sc == 0x36) return VK_RSHIFT;
        if (sc == 0x1D) return ext ? VK_RCONTROL : VK_LCONTROL;
        if (sc == 0x38) return ext ? VK_RMENU : VK_LMENU;
    } else if (sc == 0x2A || sc == 0x36) {
        return VK_SHIFT;
    }
    if (const detail::KeyEntry* keys = detail::entries()) {
        for (int kc = 8; kc < 256; ++kc) {
            if (keys[kc].scan == sc && keys[kc].ext == ext && keys[kc].vk != 0) {
                return keys[kc].vk;
            }
        }
    }
    // The US table describes non-extended codes only, so an extended code that the keymap does not
    // know gives 0.
    if (!ext && sc < sizeof(detail::usKeyOfScan)) {
        return detail::usKeyOfScan[sc];
    }
    return 0;
}

// Gives the character of the key without modifiers, except that letters come back as capitals.
// Keys whose character is the same on every layout are answered first, before the keymap is asked.
UINT charOfKey(UINT vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        return vk;
    }
    switch (vk) {
        case VK_BACK:
            return 0x08;
        case VK_TAB:
            return 0x09;
        case VK_RETURN:
            return 0x0D;
        case VK_ESCAPE:
            return 0x1B;
        case VK_SPACE:
            return ' ';
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        case VK_DECIMAL:
            return '.';
        case VK_DIVIDE:
            return '/';
        default:
            break;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        return '0' + (vk - VK_NUMPAD0);
    }
    if (const detail::KeyEntry* keys = detail::entries()) {
        for (int kc = 8; kc < 256; ++kc) {
            if (keys[kc].vk != vk) {
                continue;
            }
            const KeySym ks = keys[kc].sym0;
            if (detail::isDead(ks)) {
                // The top bit marks a dead key, with its spacing accent below: the dead circumflex
                // gives 0x8000005E.
                return 0x80000000u | detail::deadSpacing(ks);
            }
            const std::uint32_t c = detail::charOfKeysym(ks);
            // A key without a printable character does not end the search, as another key code may
            // hold the same virtual key.
            if (c >= 0x20) {
                return c;
            }
        }
        // When a keymap is present its answer is final; the US characters below serve only when
        // there is none.
        return 0;
    }
    return detail::usCharOfKey(vk);
}

}  // namespace

UINT WINAPI MapVirtualKeyA(UINT code, UINT mapType) {
    // The keymap is read when a display is open; without one the US layout answers.
    switch (mapType) {
        case MAPVK_VK_TO_VSC:
            return scanOfKey(code, false);
        case MAPVK_VK_TO_VSC_EX:
            return scanOfKey(code, true);
        case MAPVK_VSC_TO_VK:
            return keyOfScan(code, false);
        case MAPVK_VSC_TO_VK_EX:
            return keyOfScan(code, true);
        case MAPVK_VK_TO_CHAR:
            return charOfKey(code);
        default:
            return 0;
    }
}

namespace {

// Works on Latin-1 whatever the locale: capitals and small letters lie 0x20 apart, so 0xC4 becomes
// 0xE4. 0xD7 lies among the capitals but is the multiplication sign.
unsigned char lowerChar(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<unsigned char>(c + 0x20);
    }
    return c;
}

// The mirror of lowerChar, leaving out 0xF7, the division sign. 0xDF and 0xFF are outside the
// range because Latin-1 has no capital for them.
unsigned char upperChar(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return static_cast<unsigned char>(c - 0x20);
    }
    return c;
}

// The argument is either a string or a single character passed as a pointer value, told apart by
// the bits above the low 16. A string is changed in place and returned, so it must be writable and
// end in a zero.
template <typename F>
LPSTR mapChars(LPSTR text, F f) {
    const auto v = reinterpret_cast<ULONG_PTR>(text);
    if ((v >> 16) == 0) {
        // One character in the pointer's low word: only its low byte is a character here.
        const ULONG_PTR c = v & 0xFFFF;
        // Codes above 0xFF come back unchanged. A null pointer also takes this branch, as
        // character 0, and returns null without being read.
        const ULONG_PTR mapped = c <= 0xFF ? f(static_cast<unsigned char>(c)) : c;
        return reinterpret_cast<LPSTR>(mapped);
    }
    for (char* p = text; *p != '\0'; ++p) {
        *p = static_cast<char>(f(static_cast<unsigned char>(*p)));
    }
    return text;
}

}  // namespace

LPSTR WINAPI CharLowerA(LPSTR text) { return mapChars(text, lowerChar); }
LPSTR WINAPI CharUpperA(LPSTR text) { return mapChars(text, upperChar); }

}  // namespace qk::win32
