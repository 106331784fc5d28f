// Keys and the mouse, injected with XTest, as they come out of PeekMessageA and DispatchMessageA.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "Recorder.hpp"
#include "qk/platform/win32/Win32.hpp"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "support/XTestInput.hpp"

namespace qk::win32 {
namespace {

using test::Recorder;
using test::Seen;

// Alt turns key messages into their WM_SYS forms, so both pairs have to count here or keys() and
// ups() would miss them.
bool isKeyMessage(UINT m) {
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

// lParam packs the repeat count in bits 0 to 15, the scan code in 16 to 23, and flags above. A
// first press of 'a' is 0x001E0001, which gives 0x1E here. The cast keeps the shift unsigned, as a
// key-up has bit 31 set.
unsigned scanOf(const Seen& s) { return (static_cast<ULONG_PTR>(s.lParam) >> 16) & 0xFF; }
bool extendedOf(const Seen& s) { return (static_cast<ULONG_PTR>(s.lParam) >> 24) & 1; }
// Bit 30 tells whether the key was already down before this message: clear on a first press, set
// on repeats and on the release.
bool previousOf(const Seen& s) { return (static_cast<ULONG_PTR>(s.lParam) >> 30) & 1; }
bool releasedOf(const Seen& s) { return (static_cast<ULONG_PTR>(s.lParam) >> 31) & 1; }

// Each test injects input, pumps until the recorder holds the last message it expects, then checks
// what was recorded. Coordinates given to moveTo() are relative to the window's client area once
// setOrigin() has been called.
class InputTest : public ::testing::Test, protected qk::test::XTestInput {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "needs an X display";
        }
        // A fatal failure inside open() would only leave open() itself. The macro makes SetUp
        // return too, so no window is created without a display connection.
        ASSERT_NO_FATAL_FAILURE(open());
        // The recorder is one shared instance, so what an earlier test left in it has to go before
        // this window gets its first messages.
        Recorder::instance() = Recorder{};
        RECT r{0, 0, 300, 200};
        // Grows the rectangle by the frame so that the client area comes out as 300 by 200. Left
        // and top may turn negative, which is why the size below is taken as differences.
        AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
        hwnd_ =
            CreateWindowExA(0, Recorder::className(), "input", WS_OVERLAPPEDWINDOW, 50, 40,
                            r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd_, nullptr);
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        origin_ = POINT{0, 0};
        // Maps client (0, 0) to the screen. The window has to exist and be placed first, and
        // moveTo() relies on the result.
        ClientToScreen(hwnd_, &origin_);
        setOrigin(origin_.x, origin_.y);
        // The pointer over the window, so that focus and clicks go there.
        moveTo(150, 100);
        // Takes in the messages from creating and showing the window and from the pointer move, so
        // that the clear below leaves tests an empty record.
        pump();
        Recorder::instance().clear();
    }
    // Runs after a skipped or failed SetUp as well, so the window may be null. It is destroyed
    // before close() ends the display connection it was used with.
    void TearDown() override {
        if (hwnd_ != nullptr && IsWindow(hwnd_)) {
            DestroyWindow(hwnd_);
        }
        close();
    }

    // XSync makes the server process the injected requests before the queue is drained, and the 2
    // ms sleep leaves time for events still on their way. TranslateMessage is left out on purpose,
    // so key presses yield no WM_CHAR here.
    void pump(int rounds = 10) {
        for (int i = 0; i < rounds; ++i) {
            XSync(display(), False);
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&m);
            }
            usleep(2000);
        }
    }
    // Pumps until the condition holds, for a bounded number of rounds.
    bool pumpUntil(const std::function<bool()>& done) {
        return qk::test::pumpUntil([&] { pump(1); }, done);
    }

    // Returns copies in order of arrival, so a test can index them by the order it injected the
    // keys, and they outlive a later clear().
    std::vector<Seen> keys() const {
        std::vector<Seen> out;
        for (const Seen& s : Recorder::instance().seen) {
            if (isKeyMessage(s.message)) {
                out.push_back(s);
            }
        }
        return out;
    }
    // Tests wait on releases because a release is the last event of a tap: once it is counted, the
    // key-down before it has been recorded too.
    std::size_t ups() const {
        std::size_t n = 0;
        for (const Seen& s : keys()) {
            n += (s.message == WM_KEYUP || s.message == WM_SYSKEYUP) ? 1 : 0;
        }
        return n;
    }

    HWND hwnd_ = nullptr;
    // Screen position of the client area's top left corner, needed to check messages that carry
    // screen coordinates, such as the wheel's.
    POINT origin_{};
};

// One key and the message fields it should produce. Left and right keys share the generic virtual
// key, so the scan code or the extended flag has to tell them apart: right Shift by 0x36 against
// 0x2A, right Control by the flag.
struct KeyCase {
    const char* name;
    KeySym keysym;
    BYTE vk;
    unsigned scan;
    bool extended;
    bool system;  // WM_SYSKEYDOWN / WM_SYSKEYUP
};

TEST_F(InputTest, KeysArriveWithVirtualKeyScanCodeAndFlags) {
    const KeyCase cases[] = {
        {"a", XK_a, 'A', 0x1E, false, false},
        {"Shift_L", XK_Shift_L, VK_SHIFT, 0x2A, false, false},
        {"Shift_R", XK_Shift_R, VK_SHIFT, 0x36, false, false},
        {"Control_R", XK_Control_R, VK_CONTROL, 0x1D, true, false},
        {"Alt_L", XK_Alt_L, VK_MENU, 0x38, false, true},
        {"Alt_R", XK_Alt_R, VK_MENU, 0x38, true, true},
        {"KP_Enter", XK_KP_Enter, VK_RETURN, 0x1C, true, false},
        {"Return", XK_Return, VK_RETURN, 0x1C, false, false},
        {"Up", XK_Up, VK_UP, 0x48, true, false},
        {"F5", XK_F5, VK_F5, 0x3F, false, false},
        {"Escape", XK_Escape, VK_ESCAPE, 0x01, false, false},
        {"space", XK_space, VK_SPACE, 0x39, false, false},
        {"Delete", XK_Delete, VK_DELETE, 0x53, true, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(keycode(c.keysym), 0u) << "the server's keymap lacks the key";
        // The wait below expects exactly one release, so the previous key's messages must not be
        // counted.
        Recorder::instance().clear();
        tap(c.keysym);
        ASSERT_TRUE(pumpUntil([&] { return ups() == 1; }));
        const auto k = keys();
        // Exactly one press and one release. This also guards the indexing of k[0] and k[1] below.
        ASSERT_EQ(k.size(), 2u);
        EXPECT_EQ(k[0].message, c.system ? WM_SYSKEYDOWN : WM_KEYDOWN);
        EXPECT_EQ(k[1].message, c.system ? WM_SYSKEYUP : WM_KEYUP);
        for (const Seen& s : k) {
            EXPECT_EQ(s.wParam, c.vk);
            EXPECT_EQ(scanOf(s), c.scan);
            EXPECT_EQ(extendedOf(s), c.extended);
            EXPECT_EQ(static_cast<ULONG_PTR>(s.lParam) & 0xFFFF, 1u);  // repeat count
        }
        EXPECT_FALSE(previousOf(k[0]));
        EXPECT_FALSE(releasedOf(k[0]));
        EXPECT_TRUE(previousOf(k[1]));
        EXPECT_TRUE(releasedOf(k[1]));
    }
    // The right Shift is told apart by its scan code, as the input writer does it.
    EXPECT_EQ(MapVirtualKeyA(VK_RSHIFT, MAPVK_VK_TO_VSC), 0x36u);
    EXPECT_EQ(MapVirtualKeyA(VK_LSHIFT, MAPVK_VK_TO_VSC), 0x2Au);
}

TEST_F(InputTest, ShiftIsDownInItsOwnKeyDownAndGivesCapitals) {
    key(XK_Shift_L, true);
    key(XK_a, true);
    key(XK_a, false);
    key(XK_Shift_L, false);
    // Two keys are released, 'a' first and Shift last, so the second release means all four
    // messages are in.
    ASSERT_TRUE(pumpUntil([&] { return ups() == 2; }));
    const auto k = keys();
    ASSERT_EQ(k.size(), 4u);
    // Shift's own key-down already sees Shift down, both generic and left.
    EXPECT_EQ(k[0].wParam, VK_SHIFT);
    // In a key state table, bit 0x80 means the key is down and bit 0x01 is the toggle of a lock
    // key.
    EXPECT_TRUE(k[0].keyState[VK_SHIFT] & 0x80);
    EXPECT_TRUE(k[0].keyState[VK_LSHIFT] & 0x80);
    EXPECT_FALSE(k[0].keyState[VK_RSHIFT] & 0x80);
    // 'a' with Shift: the key is 'A', its character too.
    EXPECT_EQ(k[1].wParam, 'A');
    // Filled with a value neither call should produce, so a buffer left unwritten cannot pass for
    // a result.
    WCHAR out[2] = {0xFFFF, 0xFFFF};
    EXPECT_EQ(ToUnicodeEx('A', scanOf(k[1]), k[1].keyState, out, 2, 0, GetKeyboardLayout(0)), 1);
    EXPECT_EQ(out[0], u'A');
    // Without Shift, after its release.
    EXPECT_FALSE(k[3].keyState[VK_SHIFT] & 0x80);
    EXPECT_FALSE(k[3].keyState[VK_LSHIFT] & 0x80);
    // k[3] is Shift's own release. The state recorded with it must already have Shift up, so the
    // same key now gives the small letter.
    EXPECT_EQ(ToUnicodeEx('A', 0x1E, k[3].keyState, out, 2, 0, GetKeyboardLayout(0)), 1);
    EXPECT_EQ(out[0], u'a');
    BYTE now[256];
    GetKeyboardState(now);
    EXPECT_FALSE(now[VK_SHIFT] & 0x80);
}

TEST_F(InputTest, RightShiftSetsItsOwnEntry) {
    key(XK_Shift_R, true);
    key(XK_Shift_R, false);
    ASSERT_TRUE(pumpUntil([&] { return ups() == 1; }));
    const auto k = keys();
    EXPECT_TRUE(k[0].keyState[VK_SHIFT] & 0x80);
    EXPECT_TRUE(k[0].keyState[VK_RSHIFT] & 0x80);
    EXPECT_FALSE(k[0].keyState[VK_LSHIFT] & 0x80);
    EXPECT_FALSE(k[1].keyState[VK_RSHIFT] & 0x80);
}

TEST_F(InputTest, ControlLettersGiveControlCodes) {
    key(XK_Control_L, true);
    key(XK_a, true);
    key(XK_a, false);
    key(XK_Control_L, false);
    ASSERT_TRUE(pumpUntil([&] { return ups() == 2; }));
    const auto k = keys();
    ASSERT_EQ(k.size(), 4u);
    EXPECT_TRUE(k[1].keyState[VK_CONTROL] & 0x80);
    EXPECT_TRUE(k[1].keyState[VK_LCONTROL] & 0x80);
    WCHAR out[2] = {0xFFFF, 0xFFFF};
    EXPECT_EQ(ToUnicodeEx('A', scanOf(k[1]), k[1].keyState, out, 2, 0, GetKeyboardLayout(0)), 1);
    // Ctrl keeps the low five bits of the letter: 'A' is 0x41, and 0x41 & 0x1F is 0x01.
    EXPECT_EQ(out[0], 0x01);
    // Ctrl+Alt is AltGr, which gives this layout's letters nothing; Alt alone changes nothing.
    BYTE state[256] = {};
    // The state is built by hand from here on, so these cases need no injected keys. Both the
    // generic and the left entries are set, as a real key press would do.
    state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_MENU] = state[VK_LMENU] = 0x80;
    EXPECT_EQ(ToUnicodeEx('A', 0x1E, state, out, 2, 0, GetKeyboardLayout(0)), 0);
    state[VK_CONTROL] = state[VK_LCONTROL] = 0;
    EXPECT_EQ(ToUnicodeEx('A', 0x1E, state, out, 2, 0, GetKeyboardLayout(0)), 1);
    EXPECT_EQ(out[0], u'a');
    // Ctrl with the keys that have control codes of their own.
    std::memset(state, 0, sizeof(state));
    state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
    struct Case {
        UINT vk;
        UINT scan;
        WCHAR code;
    };
    // '[' (0x5B) and 'Z' (0x5A) follow the five-bit rule and give 0x1B and 0x1A. Backspace, Return
    // and Space do not: they give 0x7F, 0x0A and an unchanged 0x20.
    for (const Case& c :
         {Case{VK_OEM_4, 0x1A, 0x1B}, Case{VK_BACK, 0x0E, 0x7F}, Case{VK_RETURN, 0x1C, 0x0A},
          Case{VK_SPACE, 0x39, 0x20}, Case{'Z', 0x2C, 0x1A}}) {
        EXPECT_EQ(ToUnicodeEx(c.vk, c.scan, state, out, 2, 0, GetKeyboardLayout(0)), 1) << c.vk;
        EXPECT_EQ(out[0], c.code) << c.vk;
    }
    // A digit has no control code, so the call reports zero characters, and the buffer is not
    // looked at.
    EXPECT_EQ(ToUnicodeEx('1', 0x02, state, out, 2, 0, GetKeyboardLayout(0)), 0);
}

TEST_F(InputTest, AltHeldMakesSystemKeysWithTheContextBit) {
    key(XK_Alt_L, true);
    key(XK_x, true);
    key(XK_x, false);
    key(XK_Alt_L, false);
    ASSERT_TRUE(pumpUntil([&] { return ups() == 2; }));
    const auto k = keys();
    ASSERT_EQ(k.size(), 4u);
    for (const Seen& s : k) {
        EXPECT_TRUE(s.message == WM_SYSKEYDOWN || s.message == WM_SYSKEYUP) << s.message;
    }
    // Bit 29 is the context code, set while Alt is held during the key press.
    EXPECT_TRUE((static_cast<ULONG_PTR>(k[1].lParam) >> 29) & 1);
    EXPECT_TRUE(k[1].keyState[VK_MENU] & 0x80);
    EXPECT_TRUE(k[1].keyState[VK_LMENU] & 0x80);
    // Alt's own release no longer has Alt down.
    EXPECT_FALSE((static_cast<ULONG_PTR>(k[3].lParam) >> 29) & 1);
}

TEST_F(InputTest, HeldKeyRepeatsWithThePreviousStateBit) {
    // The server's own auto-repeat, made quick for the test and put back afterwards.
    unsigned delay = 0;
    unsigned interval = 0;
    // The present rate is read first, as it belongs to the server and would otherwise stay changed
    // for other clients.
    ASSERT_TRUE(XkbGetAutoRepeatRate(display(), XkbUseCoreKbd, &delay, &interval));
    XkbSetAutoRepeatRate(display(), XkbUseCoreKbd, 30, 10);
    XSync(display(), False);
    key(XK_b, true);
    // The outcome is kept and asserted only after the key is released and the rate restored. An
    // ASSERT here would return at once and leave the key held. With a 30 ms delay and a 10 ms
    // interval, the third key-down is due after about 40 ms.
    const bool repeated = pumpUntil([&] { return Recorder::instance().count(WM_KEYDOWN) >= 3; });
    key(XK_b, false);
    XkbSetAutoRepeatRate(display(), XkbUseCoreKbd, delay, interval);
    XSync(display(), False);
    ASSERT_TRUE(repeated);
    ASSERT_TRUE(pumpUntil([&] { return ups() == 1; }));
    const auto k = keys();
    ASSERT_GE(k.size(), 4u);
    EXPECT_EQ(k[0].message, WM_KEYDOWN);
    EXPECT_FALSE(previousOf(k[0]));
    // Skips the first press and the final release. With four messages, it checks indexes 1 and 2,
    // the repeats.
    for (std::size_t i = 1; i + 1 < k.size(); ++i) {
        EXPECT_EQ(k[i].message, WM_KEYDOWN) << i;  // no release between the repeats
        EXPECT_TRUE(previousOf(k[i])) << i;
        EXPECT_FALSE(releasedOf(k[i])) << i;
    }
    EXPECT_EQ(k.back().message, WM_KEYUP);
    EXPECT_TRUE(previousOf(k.back()));
}

TEST_F(InputTest, LocksReadAsToggles) {
    BYTE before[256];
    GetKeyboardState(before);
    // Lock keys are judged against the state found at the start, since the server's locks may be
    // on or off when the test begins.
    const bool capsWas = before[VK_CAPITAL] & 1;
    const bool numWas = before[VK_NUMLOCK] & 1;
    tap(XK_Caps_Lock);
    ASSERT_TRUE(pumpUntil([&] { return ups() == 1; }));
    auto k = keys();
    EXPECT_EQ(k[0].wParam, VK_CAPITAL);
    // The toggle has already flipped in the key's own key-down, not just after its release.
    EXPECT_EQ(static_cast<bool>(k[0].keyState[VK_CAPITAL] & 1), !capsWas);
    BYTE now[256];
    GetKeyboardState(now);
    EXPECT_EQ(static_cast<bool>(now[VK_CAPITAL] & 1), !capsWas);
    // If Caps Lock was on at the start, the tap has just switched it off, and these checks would
    // not apply.
    if (!capsWas) {
        // Caps Lock on: letters come as capitals without Shift, and small with it.
        WCHAR out[2] = {};
        EXPECT_EQ(ToUnicodeEx('A', 0x1E, now, out, 2, 0, GetKeyboardLayout(0)), 1);
        EXPECT_EQ(out[0], u'A');
        BYTE shifted[256];
        std::copy(std::begin(now), std::end(now), shifted);
        // Shift is added to a copy of the state with Caps Lock on; the two cancel out for letters.
        shifted[VK_SHIFT] = shifted[VK_LSHIFT] = 0x80;
        EXPECT_EQ(ToUnicodeEx('A', 0x1E, shifted, out, 2, 0, GetKeyboardLayout(0)), 1);
        EXPECT_EQ(out[0], u'a');
        // Digits do not change with Caps Lock.
        EXPECT_EQ(ToUnicodeEx('1', 0x02, now, out, 2, 0, GetKeyboardLayout(0)), 1);
        EXPECT_EQ(out[0], u'1');
    }
    Recorder::instance().clear();
    tap(XK_Caps_Lock);  // back as it was
    ASSERT_TRUE(pumpUntil([&] { return ups() == 1; }));
    GetKeyboardState(now);
    EXPECT_EQ(static_cast<bool>(now[VK_CAPITAL] & 1), capsWas);

    Recorder::instance().clear();
    tap(XK_Num_Lock);
    ASSERT_TRUE(pumpUntil([&] { return ups() == 1; }));
    k = keys();
    EXPECT_EQ(k[0].wParam, VK_NUMLOCK);
    // Num Lock carries the extended flag, unlike the keypad's digit keys.
    EXPECT_TRUE(extendedOf(k[0]));
    GetKeyboardState(now);
    EXPECT_EQ(static_cast<bool>(now[VK_NUMLOCK] & 1), !numWas);
    Recorder::instance().clear();
    tap(XK_Num_Lock);
    ASSERT_TRUE(pumpUntil([&] { return ups() == 1; }));
    GetKeyboardState(now);
    EXPECT_EQ(static_cast<bool>(now[VK_NUMLOCK] & 1), numWas);
}

TEST_F(InputTest, KeypadFollowsNumLock) {
    BYTE state[256];
    GetKeyboardState(state);
    const bool numOn = state[VK_NUMLOCK] & 1;
    // The test needs Num Lock on. The tap's own messages are cleared afterwards so that the keypad
    // key's release is the first one counted.
    if (!numOn) {
        tap(XK_Num_Lock);
        ASSERT_TRUE(pumpUntil([&] { return ups() == 1; }));
        Recorder::instance().clear();
    }
    // With Num Lock on, the keypad's 7 is VK_NUMPAD7 and gives '7'.
    const unsigned kp7 = keycode(XK_KP_7) != 0 ? keycode(XK_KP_7) : keycode(XK_KP_Home);
    XTestFakeKeyEvent(display(), kp7, True, CurrentTime);
    XTestFakeKeyEvent(display(), kp7, False, CurrentTime);
    XSync(display(), False);
    ASSERT_TRUE(pumpUntil([&] { return ups() == 1; }));
    const auto k = keys();
    EXPECT_EQ(k[0].wParam, VK_NUMPAD7);
    // The extended flag separates the navigation block from the keypad, so the keypad's 7 must not
    // have it.
    EXPECT_FALSE(extendedOf(k[0]));
    WCHAR out[2] = {};
    EXPECT_EQ(ToUnicodeEx(VK_NUMPAD7, scanOf(k[0]), k[0].keyState, out, 2, 0, GetKeyboardLayout(0)),
              1);
    EXPECT_EQ(out[0], u'7');
    // Lock state lives in the server and outlasts the window, so Num Lock is switched back off if
    // this test turned it on.
    if (!numOn) {
        Recorder::instance().clear();
        tap(XK_Num_Lock);
        ASSERT_TRUE(pumpUntil([&] { return ups() == 1; }));
    }
}

TEST_F(InputTest, WheelNotchesGiveOneHundredTwentyEach) {
    // X reports the wheel as buttons: 4 is a notch up and 5 a notch down, each as a press and a
    // release.
    button(4, true);
    button(4, false);
    button(5, true);
    button(5, false);
    ASSERT_TRUE(pumpUntil([&] { return Recorder::instance().count(WM_MOUSEWHEEL) == 2; }));
    // Pumps on after the second message so that a surplus one, say from a button release, would
    // show in the exact count below.
    pump();
    const auto wheel = Recorder::instance().of(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), 120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[1].wParam), -120);
    // The wheel's position is on the screen.
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), origin_.x + 150);
    EXPECT_EQ(GET_Y_LPARAM(wheel[0].lParam), origin_.y + 100);
    EXPECT_EQ(Recorder::instance().count(WM_LBUTTONDOWN), 0u);
}

TEST_F(InputTest, ButtonsAndMovesCarryClientPositions) {
    moveTo(20, 30);
    // Waits for the exact position rather than any move, since other moves may be recorded first.
    ASSERT_TRUE(pumpUntil([&] {
        for (const Seen& s : Recorder::instance().of(WM_MOUSEMOVE)) {
            if (GET_X_LPARAM(s.lParam) == 20 && GET_Y_LPARAM(s.lParam) == 30) return true;
        }
        return false;
    }));
    button(1, true);
    button(1, false);
    button(3, true);
    button(3, false);
    ASSERT_TRUE(pumpUntil([&] { return Recorder::instance().count(WM_RBUTTONUP) == 1; }));
    const auto down = Recorder::instance().of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 20);
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 30);
    // The button flags in wParam show the state after the event: the left button is in its own
    // key-down message and gone from its release.
    EXPECT_EQ(down[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_TRUE(down[0].keyState[VK_LBUTTON] & 0x80);
    const auto up = Recorder::instance().of(WM_LBUTTONUP);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].wParam & MK_LBUTTON, 0u);
    EXPECT_EQ(Recorder::instance().count(WM_RBUTTONDOWN), 1u);

    // Captured, moves outside the client area still arrive, in client coordinates.
    EXPECT_EQ(SetCapture(hwnd_), nullptr);
    EXPECT_EQ(GetCapture(), hwnd_);
    Recorder::instance().clear();
    // Left of and below the 300 by 200 client area, so without capture this window would not get
    // the move.
    moveTo(-10, 250);
    ASSERT_TRUE(pumpUntil([&] { return Recorder::instance().count(WM_MOUSEMOVE) >= 1; }));
    const auto moved = Recorder::instance().of(WM_MOUSEMOVE).back();
    // The coordinates are signed 16-bit halves of lParam. -10 travels as 0xFFF6, and reading it
    // unsigned would give 65526.
    EXPECT_EQ(GET_X_LPARAM(moved.lParam), -10);
    EXPECT_EQ(GET_Y_LPARAM(moved.lParam), 250);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // Checked without pumping, so the notification must reach the window procedure during
    // ReleaseCapture itself.
    EXPECT_EQ(Recorder::instance().count(WM_CAPTURECHANGED), 1u);
}

TEST_F(InputTest, DeadKeysAndCharactersBeyondTheBasicPlane) {
    // The apostrophe key becomes a dead acute, and with Shift U+1F600, for this test only.
    const KeyCode kc = static_cast<KeyCode>(keycode(XK_apostrophe));
    ASSERT_NE(kc, 0);
    int perKey = 0;
    // Xlib allocates the list, with perKey symbols for this one key, and the caller must release
    // it with XFree.
    KeySym* saved = XGetKeyboardMapping(display(), kc, 1, &perKey);
    ASSERT_NE(saved, nullptr);
    // The keymap belongs to the server, so it is put back in a destructor, which also runs when an
    // ASSERT returns early. That happens before TearDown closes the display. XSync makes sure the
    // request has been processed by then.
    struct Restore {
        Display* x;
        KeyCode kc;
        KeySym* saved;
        int perKey;
        ~Restore() {
            XChangeKeyboardMapping(x, kc, perKey, saved, 1);
            XSync(x, False);
            XFree(saved);
        }
    } restore{display(), kc, saved, perKey};
    // Index 0 is the plain symbol and index 1 the shifted one. Keysyms for Unicode characters are
    // the code point plus 0x1000000.
    KeySym changed[2] = {XK_dead_acute, 0x1000000 | 0x1F600};
    XChangeKeyboardMapping(display(), kc, 2, changed, 1);
    XSync(display(), False);
    pump(20);  // the layer reads the new keymap when the server says it changed

    BYTE state[256] = {};
    WCHAR out[2] = {0xFFFF, 0xFFFF};
    // A result of -1 marks a dead key: an accent is waiting for the next letter.
    EXPECT_EQ(ToUnicodeEx(VK_OEM_7, 0x28, state, out, 2, 0, GetKeyboardLayout(0)), -1);
    EXPECT_EQ(out[0], 0xB4);  // the accent's spacing form
    // The top bit marks a dead key here, with the character itself in the low part.
    EXPECT_EQ(MapVirtualKeyA(VK_OEM_7, MAPVK_VK_TO_CHAR), 0x800000B4u);
    state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
    // Two UTF-16 units are needed: 0x1F600 - 0x10000 is 0xF600, whose upper ten bits 0x3D give
    // 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    EXPECT_EQ(ToUnicodeEx(VK_OEM_7, 0x28, state, out, 2, 0, GetKeyboardLayout(0)), 2);
    EXPECT_EQ(out[0], 0xD83D);
    EXPECT_EQ(out[1], 0xDE00);
    // A one-unit buffer takes what fits.
    WCHAR one[1] = {0};
    EXPECT_EQ(ToUnicodeEx(VK_OEM_7, 0x28, state, one, 1, 0, GetKeyboardLayout(0)), 1);
    EXPECT_EQ(one[0], 0xD83D);
}

TEST_F(InputTest, TranslateMessageQueuesTheCharacter) {
    tap(XK_q);
    ASSERT_TRUE(pumpUntil([&] { return Recorder::instance().count(WM_KEYDOWN) == 1; }));
    // Again, now translating as a program with a classic loop would.
    Recorder::instance().clear();
    tap(XK_q);
    // This loop stands in for pump(), which does not translate. It gives up after 500 rounds, so a
    // lost release fails the check below instead of hanging.
    for (int i = 0; i < 500 && Recorder::instance().count(WM_KEYUP) == 0; ++i) {
        XSync(display(), False);
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            // TranslateMessage posts WM_CHAR to the queue instead of calling the window procedure,
            // so the character is fetched by a later PeekMessageA.
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        usleep(2000);
    }
    const auto chars = Recorder::instance().of(WM_CHAR);
    // Exactly one: the key-down makes the character, and translating the key-up must add none.
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('q'));
}

}  // namespace
}  // namespace qk::win32
