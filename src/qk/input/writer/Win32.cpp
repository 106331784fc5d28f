/*
 * Translates a window's key and mouse messages into KeyboardInput and MouseInput records and
 * pushes them on an InputChannel. `handle` branches on the message: keys go through
 * keySymFromVirtualKey and then writeKey, buttons and wheel notches become button records, and
 * moves go through mouseMove, which keeps the position from one message to the next. Keyboard
 * state, layout, capture and cursor are reached through a virtual Win32InputSystem. The static
 * writers keep no state and take the channel as an argument, so they also work without a writer
 * object.
 */
#include "qk/input/writer/Win32.hpp"

#include "qk/platform/win32/Keyboard.hpp"
#include "qk/platform/win32/User.hpp"

namespace qk {

using namespace qk::win32;

Win32InputSystem::~Win32InputSystem() = default;

BOOL Win32InputSystem::getKeyboardState(BYTE* state) { return GetKeyboardState(state); }
HKL Win32InputSystem::getKeyboardLayout(DWORD threadId) { return GetKeyboardLayout(threadId); }
int Win32InputSystem::toUnicodeEx(UINT virtualKey, UINT scanCode, const BYTE* keyState,
                                  WCHAR* buffer, int bufferSize, UINT flags, HKL layout) {
    return ToUnicodeEx(virtualKey, scanCode, keyState, buffer, bufferSize, flags, layout);
}
UINT Win32InputSystem::mapVirtualKey(UINT code, UINT mapType) {
    return MapVirtualKeyA(code, mapType);
}
HWND Win32InputSystem::setCapture(HWND hwnd) { return SetCapture(hwnd); }
BOOL Win32InputSystem::releaseCapture() { return ReleaseCapture(); }
BOOL Win32InputSystem::getClientRect(HWND hwnd, RECT* rect) { return GetClientRect(hwnd, rect); }
BOOL Win32InputSystem::getCursorPos(POINT* point) { return GetCursorPos(point); }
BOOL Win32InputSystem::clientToScreen(HWND hwnd, POINT* point) {
    return ClientToScreen(hwnd, point);
}
BOOL Win32InputSystem::setCursorPos(int x, int y) { return SetCursorPos(x, y); }

// A function-local static: built on the first call and shared by every writer that was given no
// system. Callers get a reference and must not delete it.
Win32InputSystem& Win32InputSystem::native() {
    static Win32InputSystem system;
    return system;
}

namespace {

constexpr LPARAM bit(int n) { return LPARAM{1} << n; }

// Bit 24 of a key message's lParam marks an extended key, such as the right Ctrl, the right Alt or
// the keypad's Enter.
bool extended(LPARAM lParam) { return (lParam & bit(24)) != 0; }

KeySym sym(std::uint32_t value) { return static_cast<KeySym>(value); }

// The first character of what ToUnicodeEx wrote: a surrogate pair is joined, a lone
// surrogate is no character of its own and reads as U+FFFD.
std::uint32_t firstCharacter(const WCHAR* units, int count) {
    // The first unit is read without a look at `count`, so the caller must have at least one
    // written unit.
    const std::uint32_t u = units[0];
    if (u >= 0xD800 && u <= 0xDBFF) {
        // A high surrogate with nothing after it gets 0 as its partner, which fails the range test
        // and so ends as U+FFFD.
        const std::uint32_t low = count >= 2 ? units[1] : 0;
        // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (low >= 0xDC00 && low <= 0xDFFF) return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        return 0xFFFD;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) return 0xFFFD;
    return u;
}

}  // namespace

// A null system is replaced here, so the methods use system_ without a test. The position starts
// at (0, 0), so in absolute mode a first move at (30, 40) is reported with a movement of (30, 40).
Win32InputWriter::Win32InputWriter(InputChannel* channel_, bool relative_, Win32InputSystem* system)
    : channel(channel_),
      relative(relative_),
      position(0, 0),
      lastPosition(0, 0),
      system_(system != nullptr ? system : &Win32InputSystem::native()) {}

Win32InputWriter::~Win32InputWriter() = default;

bool Win32InputWriter::handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT& result) {
    KeySym symbol = KeySym::None;
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Filtering repeats makes a held key give one Down record. A key without a symbol is
            // still written, with KeySym::None, because the lookup returns true for it.
            if (keySymFromVirtualKey(wParam, lParam, true, symbol, *system_))
                writeKey(channel, symbol, true, wParam, lParam, *system_);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Releases must not be filtered: Windows sets bit 30 in every key-up message, so the
            // repeat test would drop them all. With the filter off the lookup returns true, so its
            // result is not tested.
            keySymFromVirtualKey(wParam, lParam, false, symbol, *system_);
            writeKey(channel, symbol, false, wParam, lParam, *system_);
            break;
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // With the capture held, the moves and the release reach this window even when the
            // pointer has left it.
            system_->setCapture(hwnd);
            writeMouseButtonDown(channel, message == WM_LBUTTONDOWN   ? MouseInput::Left
                                          : message == WM_MBUTTONDOWN ? MouseInput::Middle
                                                                      : MouseInput::Right);
            break;
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP:
            // Relative mode keeps the pointer to itself for good.
            if (!relative) system_->releaseCapture();
            writeMouseButtonUp(channel, message == WM_LBUTTONUP   ? MouseInput::Left
                                        : message == WM_MBUTTONUP ? MouseInput::Middle
                                                                  : MouseInput::Right);
            break;
        case WM_MOUSEMOVE:
            // Set before the call, because a false answer makes the window return `result` at
            // once.
            result = 0;
            return mouseMove(hwnd, lParam);
        case WM_MOUSEWHEEL:
            writeMouseWheel(channel, GET_WHEEL_DELTA_WPARAM(wParam), MouseInput::WheelUp,
                            MouseInput::WheelDown);
            break;
        default:
            // Other messages leave `result` as the caller set it and write no record.
            return true;
    }
    result = 0;
    return true;
}

// A client rectangle starts at (0, 0), so right and bottom are its width and height. Adding 1
// rounds odd sizes up: 801 gives 401, 800 gives 400. mouseMove uses this both to measure and to
// re-centre; the two must agree, or the re-centring move would not come out as zero.
vec2i Win32InputWriter::clientCentre(HWND hwnd) const {
    RECT r{0, 0, 0, 0};
    system_->getClientRect(hwnd, &r);
    return vec2i((r.right + 1) / 2, (r.bottom + 1) / 2);
}

bool Win32InputWriter::mouseMove(HWND hwnd, LPARAM lParam) {
    // These macros keep the sign: during capture a pointer left of or above the client area has
    // negative coordinates, and -1 must not turn into 65535.
    const vec2i at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    vec2i delta;
    if (relative) {
        // The cursor was put back at the centre after the previous move, so the distance from the
        // centre is the movement. In an 800 by 600 client area the centre is (400, 300), and a
        // message at (405, 298) gives (5, -2).
        delta = at - clientCentre(hwnd);
        // Stopping here also skips the re-centring below. Without that, each setCursorPos would
        // cause a move that calls setCursorPos again.
        if (delta == vec2i(0, 0)) return false;
        position = lastPosition + delta;
    } else {
        delta = at - lastPosition;
        // Windows can send a move message although the pointer stands still; such a message writes
        // no record.
        if (delta == vec2i(0, 0)) return false;
        position = at;
    }
    // Asked before the re-centring below, so that the record has the screen position the user
    // reached and not the centre.
    POINT screen{0, 0};
    system_->getCursorPos(&screen);
    writeMouseMove(channel, position, delta, vec2i(screen.x, screen.y));
    lastPosition = position;
    if (relative) {
        // setCursorPos takes screen coordinates, so the client centre has to be converted first.
        const vec2i centre = clientCentre(hwnd);
        POINT p{centre.x, centre.y};
        system_->clientToScreen(hwnd, &p);
        system_->setCursorPos(p.x, p.y);
    }
    return true;
}

void Win32InputWriter::writeKey(InputChannel* channel, KeySym symbol, bool down, WPARAM wParam,
                                LPARAM lParam, Win32InputSystem& system) {
    if (channel == nullptr) return;
    KeyboardInput k;
    // readModifiers fetches the keyboard state itself and gives 0 on failure. The state is read
    // again below as an array, because ToUnicodeEx needs all 256 keys.
    k.modifiers = readModifiers(system);
    k.type = down ? KeyboardInput::Down : KeyboardInput::Up;
    k.keySym = symbol;

    BYTE state[256] = {};
    // A state that cannot be read stays all up.
    system.getKeyboardState(state);
    // Thread 0 means the layout of the calling thread.
    const HKL layout = system.getKeyboardLayout(0);
    WCHAR units[2] = {0xFFFF, 0xFFFF};
    // Releases too, so that a key's release carries the character of its press.
    const int n = system.toUnicodeEx(LOWORD(wParam), (static_cast<ULONG_PTR>(lParam) >> 16) & 0xFF,
                                     state, units, 2, 0, layout);
    // A result of 0 means no character and a negative one a dead key; both leave k.unicode at its
    // default.
    if (n >= 1) k.unicode = firstCharacter(units, n);
    channel->push(k);
}

void Win32InputWriter::writeMouseMove(InputChannel* channel, vec2i position_, vec2i movement,
                                      vec2i screenPosition) {
    if (channel == nullptr) return;
    MouseInput m;
    m.type = MouseInput::Move;
    m.position = position_;
    m.move = movement;
    m.global = screenPosition;
    channel->push(m);
}

namespace {

// A press or release: the positions stay at zero.
void writeButton(InputChannel* channel, MouseInput::Type type, std::uint32_t button) {
    if (channel == nullptr) return;
    MouseInput m;
    m.type = type;
    m.button = button;
    channel->push(m);
}

}  // namespace

void Win32InputWriter::writeMouseButtonDown(InputChannel* channel, std::uint32_t button) {
    writeButton(channel, MouseInput::Down, button);
}

void Win32InputWriter::writeMouseButtonUp(InputChannel* channel, std::uint32_t button) {
    writeButton(channel, MouseInput::Up, button);
}

void Win32InputWriter::writeMouseWheel(InputChannel* channel, int delta, std::uint32_t up,
                                       std::uint32_t down) {
    if (channel == nullptr) return;
    // A delta of 300 gives two `up` presses and leaves 60, which neither loop takes; -240 gives
    // two `down` presses. A notch has no Up record to match its press.
    for (; delta >= WHEEL_DELTA; delta -= WHEEL_DELTA) writeMouseButtonDown(channel, up);
    for (; delta <= -WHEEL_DELTA; delta += WHEEL_DELTA) writeMouseButtonDown(channel, down);
}

std::uint32_t Win32InputWriter::readModifiers(Win32InputSystem& system) {
    BYTE state[256] = {};
    if (!system.getKeyboardState(state)) return 0;
    struct Held {
        BYTE key;
        std::uint32_t modifier;
    };
    // The left and right codes are used because VK_SHIFT, VK_CONTROL and VK_MENU do not say which
    // side is held.
    static constexpr Held held[] = {
        {VK_LSHIFT, KeyboardInput::LShift},  {VK_RSHIFT, KeyboardInput::RShift},
        {VK_LCONTROL, KeyboardInput::LCtrl}, {VK_RCONTROL, KeyboardInput::RCtrl},
        {VK_LMENU, KeyboardInput::LAlt},     {VK_RMENU, KeyboardInput::RAlt},
    };
    std::uint32_t bits = 0;
    // The high bit of a state byte says that the key is down.
    for (const Held& h : held)
        if (state[h.key] & 0x80) bits |= h.modifier;
    // For the lock keys the low bit counts: it is the toggle, set while the lock is on whether or
    // not the key is held.
    if (state[VK_NUMLOCK] & 1) bits |= KeyboardInput::NumLock;
    if (state[VK_CAPITAL] & 1) bits |= KeyboardInput::CapsLock;
    return bits;
}

bool Win32InputWriter::keySymFromVirtualKey(WPARAM wParam, LPARAM lParam, bool filterRepeats,
                                            KeySym& symbol, Win32InputSystem& system) {
    symbol = KeySym::None;
    // Bit 30 says that the key was already down before this message, which on a press means
    // auto-repeat. The symbol has been cleared by then, so a filtered repeat leaves None.
    if (filterRepeats && (lParam & bit(30)) != 0) return false;
    const UINT key = LOWORD(wParam);
    switch (key) {
        case VK_BACK:
            symbol = KeySym::BackSpace;
            break;
        case VK_TAB:
            symbol = KeySym::Tab;
            break;
        case VK_RETURN:
            // The keypad's Enter shares VK_RETURN and differs only by the extended bit.
            symbol = extended(lParam) ? KeySym::KP_Enter : KeySym::Return;
            break;
        case VK_SHIFT: {
            // Both Shift keys are the same virtual key and neither is extended: the scan code
            // (with the extended bit) tells them apart.
            const UINT scan = (static_cast<ULONG_PTR>(lParam) >> 16) & 0x1FF;
            // On a usual PC keyboard the right Shift has scan code 0x36 and the left 0x2A. Any
            // code that does not match the right one is taken as the left.
            symbol = scan == system.mapVirtualKey(VK_RSHIFT, MAPVK_VK_TO_VSC) ? KeySym::Shift_R
                                                                              : KeySym::Shift_L;
            break;
        }
        case VK_CONTROL:
            symbol = extended(lParam) ? KeySym::Control_R : KeySym::Control_L;
            break;
        case VK_MENU:
            symbol = extended(lParam) ? KeySym::Alt_R : KeySym::Alt_L;
            break;
        case VK_ESCAPE:
            symbol = KeySym::Escape;
            break;
        case VK_SPACE:
            symbol = KeySym::space;
            break;
        case VK_PRIOR:
            symbol = KeySym::Prior;
            break;
        case VK_NEXT:
            symbol = KeySym::Next;
            break;
        case VK_END:
            symbol = KeySym::End;
            break;
        case VK_HOME:
            symbol = KeySym::Home;
            break;
        case VK_LEFT:
            symbol = KeySym::Left;
            break;
        case VK_UP:
            symbol = KeySym::Up;
            break;
        case VK_RIGHT:
            symbol = KeySym::Right;
            break;
        case VK_DOWN:
            symbol = KeySym::Down;
            break;
        case VK_INSERT:
            symbol = KeySym::Insert;
            break;
        case VK_DELETE:
            symbol = KeySym::Delete;
            break;
        case VK_MULTIPLY:
            symbol = KeySym::KP_Multiply;
            break;
        case VK_ADD:
            symbol = KeySym::KP_Add;
            break;
        case VK_SUBTRACT:
            symbol = KeySym::KP_Subtract;
            break;
        case VK_DECIMAL:
            symbol = KeySym::KP_Decimal;
            break;
        case VK_DIVIDE:
            symbol = KeySym::KP_Divide;
            break;
        default:
            if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
                // Relies on KP_0 to KP_9 being consecutive, as the virtual keys are: VK_NUMPAD7
                // gives KP_0 + 7. The function keys below rely on the same.
                symbol = sym(static_cast<std::uint32_t>(KeySym::KP_0) + (key - VK_NUMPAD0));
            } else if (key >= VK_F1 && key <= VK_F15) {
                symbol = sym(static_cast<std::uint32_t>(KeySym::F1) + (key - VK_F1));
            } else {
                // The layout's unshifted character, lowered: letters give 'a' to 'z' whatever
                // the Shift state.
                const UINT c = LOWORD(system.mapVirtualKey(key, MAPVK_VK_TO_CHAR));
                // CharLowerA takes a pointer whose upper part is zero as a single character and
                // returns the lowered character in the same form, hence the casts. A larger value
                // would be read as the address of a string.
                const auto lowered = static_cast<UINT>(
                    reinterpret_cast<ULONG_PTR>(CharLowerA(reinterpret_cast<LPSTR>(ULONG_PTR{c}))));
                const UINT l = LOWORD(lowered);
                // In this range a KeySym equals its character code: key A maps to 0x41, is lowered
                // to 0x61 and becomes 'a'. A key without a character maps to 0 and stays None.
                if (l >= 0x20 && l <= 0x7F) symbol = sym(l);
            }
            break;
    }
    return true;
}

}  // namespace qk
