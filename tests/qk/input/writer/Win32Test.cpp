// The input writer on synthetic messages, with a stand-in for the system's keyboard and cursor.
#include "qk/input/writer/Win32.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "qk/core/Startup.hpp"
#include "qk/input/writer/WriterTestSupport.hpp"
#include "qk/platform/win32/Keyboard.hpp"
#include "qk/platform/win32/User.hpp"

namespace qk {
namespace {

using namespace qk::win32;

// The keyboard, layout and cursor the writer sees, set by each test.
class FakeSystem : public Win32InputSystem {
public:
    // The arguments of one toUnicodeEx call, kept so that a test can check what the writer asked
    // and not just what it made of the answer.
    struct UnicodeCall {
        UINT virtualKey;
        UINT scanCode;
        int bufferSize;
        UINT flags;
        HKL layout;
        // True if each unit of the buffer held 0xFFFF on entry, the value that a record shows when
        // there is no character.
        bool bufferPrefilled;
        bool shiftSeen;
    };

    // One byte per virtual key, as Windows has it: 0x80 means held down, 0x01 means toggled on.
    std::array<BYTE, 256> state{};
    // Makes getKeyboardState report failure, whatever state holds.
    bool stateFails = false;
    // Characters by virtual key: [0] unshifted, [1] shifted. A key missing here gives none.
    std::map<UINT, std::array<char16_t, 2>> layout = usLayout();
    // Keys whose answer the test fixes: the units written and the count returned.
    struct Answer {
        // Written up to the size of the buffer. The count is given apart from it, so a dead key
        // can write its accent and still answer -1.
        std::vector<char16_t> units;
        int result;
    };
    // Looked up before layout, so an entry here wins whether Shift is held or not.
    std::map<UINT, Answer> answers;
    // MapVirtualKeyA's mode 2, by virtual key; missing keys answer 0.
    std::map<UINT, UINT> charOfKey;
    // The scan code that the layout gives the right Shift key. The writer compares it with the
    // message's scan code to tell the sides apart.
    UINT rightShiftScan = 0x36;
    std::vector<UnicodeCall> unicodeCalls;

    RECT client{0, 0, 200, 100};
    // The screen position of client point (0, 0), so client (10, 20) is screen (310, 420).
    POINT clientOrigin{300, 400};
    POINT cursor{0, 0};
    // Logs layout queries, capture, release and cursor moves in call order. Tests compare the
    // whole list, so an unexpected call fails them as well.
    std::vector<std::string> calls;

    // A recognisable handle that is not used as a pointer. Tests check that the writer passes the
    // same one on to toUnicodeEx.
    static HKL usTag() { return reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04090409)); }

    // Each entry pairs the plain and the shifted character: 'A' gives a and A, '1' gives 1 and !.
    // Keys left out, such as Escape and the function keys, give no character.
    static std::map<UINT, std::array<char16_t, 2>> usLayout() {
        std::map<UINT, std::array<char16_t, 2>> m;
        for (char c = 'A'; c <= 'Z'; ++c)
            m[static_cast<UINT>(c)] = {static_cast<char16_t>(c - 'A' + 'a'),
                                       static_cast<char16_t>(c)};
        // Indexed by the digit, so it starts with the character above 0 and has the one above 1
        // next: d = 1 gives '!'.
        const char* shiftedDigits = ")!@#$%^&*(";
        for (int d = 0; d < 10; ++d)
            m[static_cast<UINT>('0' + d)] = {static_cast<char16_t>('0' + d),
                                             static_cast<char16_t>(shiftedDigits[d])};
        m[VK_SPACE] = {u' ', u' '};
        m[VK_OEM_1] = {u';', u':'};
        m[VK_OEM_2] = {u'/', u'?'};
        return m;
    }

    BOOL getKeyboardState(BYTE* out) override {
        // Leaves the caller's buffer untouched, so the writer may not use its contents after a
        // failure.
        if (stateFails) return FALSE;
        std::memcpy(out, state.data(), state.size());
        return TRUE;
    }
    HKL getKeyboardLayout(DWORD threadId) override {
        calls.push_back("layout " + std::to_string(threadId));
        return usTag();
    }
    // First notes the call, then answers from the fixed answers, and from the layout if there is
    // none. Zero means that the key has no character.
    int toUnicodeEx(UINT vk, UINT scan, const BYTE* keyState, WCHAR* buffer, int size, UINT flags,
                    HKL hkl) override {
        bool prefilled = true;
        // Has to run before anything is written to the buffer, or the answer itself would spoil
        // the check.
        for (int i = 0; i < size; ++i) prefilled = prefilled && buffer[i] == 0xFFFF;
        const bool shift = (keyState[VK_SHIFT] & 0x80) != 0;
        unicodeCalls.push_back({vk, scan, size, flags, hkl, prefilled, shift});
        // Returns the fixed count even where it differs from the number of units, which is how
        // dead keys are played.
        if (auto a = answers.find(vk); a != answers.end()) {
            for (std::size_t i = 0;
                 i < a->second.units.size() && i < static_cast<std::size_t>(size); ++i)
                buffer[i] = a->second.units[i];
            return a->second.result;
        }
        auto k = layout.find(vk);
        if (k == layout.end()) return 0;
        // Looks at the toggle bit, not at whether the key is held. Caps Lock works on letters
        // alone, so '1' stays 1 with it on.
        const bool caps = (keyState[VK_CAPITAL] & 1) != 0 && vk >= 'A' && vk <= 'Z';
        // Shift and Caps Lock cancel each other: either one gives the capital, both together give
        // the small letter again.
        buffer[0] = k->second[(shift != caps) ? 1 : 0];
        return 1;
    }
    UINT mapVirtualKey(UINT code, UINT mapType) override {
        // Asked to turn a virtual key into a scan code, it knows the two Shift keys and answers 0
        // for the rest.
        if (mapType == MAPVK_VK_TO_VSC)
            return code == VK_RSHIFT ? rightShiftScan : code == VK_LSHIFT ? 0x2A : 0;
        if (mapType == MAPVK_VK_TO_CHAR) {
            // The test's own entry comes first and is returned as it is, including a set top bit,
            // which marks a dead key. Letters and digits without an entry answer with their own
            // code.
            if (auto c = charOfKey.find(code); c != charOfKey.end()) return c->second;
            if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return code;
        }
        return 0;
    }
    HWND setCapture(HWND hwnd) override {
        // The handle is written as a decimal number, so the fixture's window 0x1234 shows as
        // capture 4660.
        calls.push_back("capture " + std::to_string(reinterpret_cast<ULONG_PTR>(hwnd)));
        return nullptr;
    }
    BOOL releaseCapture() override {
        calls.push_back("release");
        return TRUE;
    }
    BOOL getClientRect(HWND, RECT* r) override {
        *r = client;
        return TRUE;
    }
    BOOL getCursorPos(POINT* p) override {
        *p = cursor;
        return TRUE;
    }
    // Changes the point in place, as the real call does, by adding the client area's screen
    // origin.
    BOOL clientToScreen(HWND, POINT* p) override {
        p->x += clientOrigin.x;
        p->y += clientOrigin.y;
        return TRUE;
    }
    BOOL setCursorPos(int x, int y) override {
        calls.push_back("cursor " + std::to_string(x) + "," + std::to_string(y));
        // The fake pointer really moves, so a later getCursorPos reports the new place.
        cursor = POINT{x, y};
        return TRUE;
    }

    void press(BYTE key) { state[key] = 0x80; }
    void lift(BYTE key) { state[key] = 0; }
    // Both entries are needed: toUnicodeEx looks at the generic Shift, while the modifiers come
    // from the sided one.
    void holdLeftShift() {
        press(VK_SHIFT);
        press(VK_LSHIFT);
    }
};

using test::Collector;
using test::Record;

// Key message lParam: repeat count 1, scan code, extended flag, previous state, transition.
LPARAM keyParam(UINT scan, bool ext = false, bool previous = false, bool released = false) {
    // For example, scan 0x4B with the extended flag gives 0x014B0001. Masking the scan to eight
    // bits keeps it out of the flags above it.
    ULONG_PTR v = 1 | (ULONG_PTR{scan & 0xFF} << 16);
    if (ext) v |= ULONG_PTR{1} << 24;
    // With the key already down, a press message counts as an auto-repeat.
    if (previous) v |= ULONG_PTR{1} << 30;
    if (released) v |= ULONG_PTR{1} << 31;
    return static_cast<LPARAM>(v);
}
LPARAM downParam(UINT scan, bool ext = false) { return keyParam(scan, ext); }
// Differs from a first press just in bit 30, which the writer's repeat filter looks at.
LPARAM repeatParam(UINT scan, bool ext = false) { return keyParam(scan, ext, true); }
LPARAM upParam(UINT scan, bool ext = false) { return keyParam(scan, ext, true, true); }

// Going through SHORT and WORD keeps the sign inside 16 bits: -5 becomes 0xFFFB and does not spill
// into the other coordinate.
LPARAM pointParam(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)),
                      static_cast<WORD>(static_cast<SHORT>(y)));
}
// The wheel movement sits in the high word. The low word is left at 0 for button flags, which a
// test can add with a bitwise or.
WPARAM wheelParam(int delta) { return MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(delta))); }

std::uint32_t value(KeySym s) { return static_cast<std::uint32_t>(s); }

// Sends made-up window messages straight to a writer that runs on the fake system, then drains its
// channel into the collector. Records stay queued until a test asks for them, so several messages
// can be sent before one check.
class WriterTest : public ::testing::Test {
protected:
    // The suite set-up runs before the members below are built; the channel and the reader need
    // the registered types at that point.
    static void SetUpTestSuite() {
        addInputModules(startup());
        startup().initAll();
    }
    void SetUp() override { channel.addReader(reader); }

    // Sends one message; returns the answer and leaves the result in `result`.
    bool send(UINT message, WPARAM w, LPARAM l) {
        // An odd starting value shows whether the writer set the result to 0 or left it alone.
        result = 0x5A5A;
        return writer.handle(window, message, w, l, result);
    }
    // Everything queued since the last drain.
    std::vector<Record> drain() {
        // Clears first, so a second drain returns just what came in since the first.
        reader.records.clear();
        channel.dispatchAll();
        return reader.records;
    }
    std::vector<KeyboardInput> keys() {
        std::vector<KeyboardInput> out;
        for (const Record& r : drain()) {
            // Fails the test on a mouse record but keeps collecting. As this drains the channel,
            // the stray record is gone afterwards.
            EXPECT_TRUE(r.keyboard);
            if (r.keyboard) out.push_back(r.key);
        }
        return out;
    }
    std::vector<MouseInput> mice() {
        std::vector<MouseInput> out;
        for (const Record& r : drain()) {
            EXPECT_FALSE(r.keyboard);
            if (!r.keyboard) out.push_back(r.mouse);
        }
        return out;
    }
    // The one record a key message made.
    KeyboardInput keyRecord(UINT message, WPARAM vk, LPARAM l) {
        // The message must be answered with true and leave exactly one record behind. Anything
        // queued earlier has to be drained first or the count is wrong.
        EXPECT_TRUE(send(message, vk, l));
        const auto k = keys();
        EXPECT_EQ(k.size(), 1u);
        // A missing record has already been reported as a failure; the default one saves the
        // caller from reading an empty vector.
        return k.empty() ? KeyboardInput{} : k.front();
    }

    // Just a number here: no such window exists, and the fake does nothing with it but log it.
    HWND window = reinterpret_cast<HWND>(ULONG_PTR{0x1234});
    FakeSystem system;
    InputChannel channel;
    Collector reader;
    // Holds pointers to the channel and the fake system. Both are declared above it, so they are
    // built earlier and destroyed later.
    Win32InputWriter writer{&channel, false, &system};
    LRESULT result = 0;
};

// --- Keys -------------------------------------------------------------------------------------

struct SymbolCase {
    const char* name;
    UINT vk;
    UINT scan;
    bool ext;
    std::uint32_t symbol;
};
// Lets GoogleTest name the case on failure instead of printing its bytes.
void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.name; }

class KeySymbolTest : public WriterTest, public ::testing::WithParamInterface<SymbolCase> {};

// Each case sends a press and then a release of the same key. Both must give the same symbol, as a
// reader that tracks held keys matches the two by it.
TEST_P(KeySymbolTest, PressAndReleaseCarryTheKeysSymbol) {
    const SymbolCase& c = GetParam();
    // Set for all cases alike. These answers matter to keys that are missing from the writer's own
    // table.
    system.charOfKey[VK_OEM_1] = ';';
    system.charOfKey[VK_OEM_PLUS] = '+';  // a layout where this key is '+', not the US '='
    system.charOfKey[VK_OEM_7] = 0x80000000u | '^';  // a dead key: the accent in the low word
    system.charOfKey[VK_OEM_3] = 0xD6;               // 'Ö': lowered it is still beyond 0x7F
    system.charOfKey[VK_OEM_5] = 0x7F;               // the top of the printable range
    const KeyboardInput down = keyRecord(WM_KEYDOWN, c.vk, downParam(c.scan, c.ext));
    EXPECT_EQ(value(down.keySym), c.symbol) << std::hex << value(down.keySym);
    EXPECT_EQ(down.type, KeyboardInput::Down);
    // The previous-state bit is set here as it is in a repeat, yet the release must still come
    // through.
    const KeyboardInput up = keyRecord(WM_KEYUP, c.vk, upParam(c.scan, c.ext));
    EXPECT_EQ(value(up.keySym), c.symbol) << std::hex << value(up.keySym);
    EXPECT_EQ(up.type, KeyboardInput::Up);
}

// 0xFFFFFF is KeySym::None, the answer for a key without a symbol. The keypad digits and function
// keys are runs: KP_0 at 0xFFB0 plus 9 gives KP_9 at 0xFFB9, and F1 at 0xFFBE plus 14 gives F15 at
// 0xFFCC. Return, Control and Alt appear twice with the same scan code, where the extended flag
// alone picks the symbol. The names become part of the test names, so they must be unique and hold
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, KeySymbolTest,
    ::testing::Values(
        SymbolCase{"BackSpace", VK_BACK, 0x0E, false, 0xFF08},
        SymbolCase{"Tab", VK_TAB, 0x0F, false, 0xFF09},
        SymbolCase{"Return", VK_RETURN, 0x1C, false, 0xFF0D},
        SymbolCase{"KP_Enter", VK_RETURN, 0x1C, true, 0xFF8D},
        SymbolCase{"Shift_L", VK_SHIFT, 0x2A, false, 0xFFE1},
        SymbolCase{"Shift_R", VK_SHIFT, 0x36, false, 0xFFE2},
        // The extended bit is part of the compared scan code: an extended 0x36 is not right Shift.
        SymbolCase{"ExtendedShiftScan", VK_SHIFT, 0x36, true, 0xFFE1},
        SymbolCase{"Control_L", VK_CONTROL, 0x1D, false, 0xFFE3},
        SymbolCase{"Control_R", VK_CONTROL, 0x1D, true, 0xFFE4},
        SymbolCase{"Alt_L", VK_MENU, 0x38, false, 0xFFE9},
        SymbolCase{"Alt_R", VK_MENU, 0x38, true, 0xFFEA},
        SymbolCase{"Escape", VK_ESCAPE, 0x01, false, 0xFF1B},
        SymbolCase{"space", VK_SPACE, 0x39, false, 0x20},
        SymbolCase{"Prior", VK_PRIOR, 0x49, true, 0xFF55},
        SymbolCase{"Next", VK_NEXT, 0x51, true, 0xFF56},
        SymbolCase{"End", VK_END, 0x4F, true, 0xFF57},
        SymbolCase{"Home", VK_HOME, 0x47, true, 0xFF50},
        SymbolCase{"Left", VK_LEFT, 0x4B, true, 0xFF51},
        SymbolCase{"Up", VK_UP, 0x48, true, 0xFF52},
        SymbolCase{"Right", VK_RIGHT, 0x4D, true, 0xFF53},
        SymbolCase{"Down", VK_DOWN, 0x50, true, 0xFF54},
        SymbolCase{"Insert", VK_INSERT, 0x52, true, 0xFF63},
        SymbolCase{"Delete", VK_DELETE, 0x53, true, 0xFFFF},
        SymbolCase{"KP_0", VK_NUMPAD0, 0x52, false, 0xFFB0},
        SymbolCase{"KP_9", VK_NUMPAD9, 0x49, false, 0xFFB9},
        SymbolCase{"KP_Multiply", VK_MULTIPLY, 0x37, false, 0xFFAA},
        SymbolCase{"KP_Add", VK_ADD, 0x4E, false, 0xFFAB},
        SymbolCase{"KP_Subtract", VK_SUBTRACT, 0x4A, false, 0xFFAD},
        SymbolCase{"KP_Decimal", VK_DECIMAL, 0x53, false, 0xFFAE},
        SymbolCase{"KP_Divide", VK_DIVIDE, 0x35, true, 0xFFAF},
        SymbolCase{"F1", VK_F1, 0x3B, false, 0xFFBE},
        SymbolCase{"F12", VK_F12, 0x58, false, 0xFFC9},
        SymbolCase{"F15", VK_F15, 0x66, false, 0xFFCC},
        // Past F15 the table ends; the layout has no character for F16.
        SymbolCase{"F16", VK_F16, 0x67, false, 0xFFFFFF},
        SymbolCase{"LetterIsLowerCase", 'A', 0x1E, false, 0x61},
        SymbolCase{"LetterZ", 'Z', 0x2C, false, 0x7A}, SymbolCase{"Digit", '7', 0x08, false, 0x37},
        // Keys outside the table: the layout's character through MapVirtualKeyA.
        SymbolCase{"OemFromLayout", VK_OEM_1, 0x27, false, ';'},
        SymbolCase{"OemOfOtherLayout", VK_OEM_PLUS, 0x0D, false, '+'},
        SymbolCase{"DeadKeyAccent", VK_OEM_7, 0x28, false, '^'},
        SymbolCase{"OemBeyondAscii", VK_OEM_3, 0x29, false, 0xFFFFFF},
        SymbolCase{"OemAtTopOfRange", VK_OEM_5, 0x2B, false, 0x7F},
        SymbolCase{"Unmapped", VK_SEPARATOR, 0x00, false, 0xFFFFFF},
        SymbolCase{"NoKeyAtAll", 0xFF, 0x00, false, 0xFFFFFF}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WriterTest, HeldKeyGivesOneDownAndOneUp) {
    system.press('W');
    EXPECT_TRUE(send(WM_KEYDOWN, 'W', downParam(0x11)));
    // Repeats make no record but are still answered with true, the same answer as for the first
    // press.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(send(WM_KEYDOWN, 'W', repeatParam(0x11)));
    system.lift('W');
    EXPECT_TRUE(send(WM_KEYUP, 'W', upParam(0x11)));
    const auto k = keys();
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0].type, KeyboardInput::Down);
    EXPECT_EQ(k[1].type, KeyboardInput::Up);
    EXPECT_EQ(k[0].keySym, keySymOf('w'));
    EXPECT_EQ(k[1].keySym, keySymOf('w'));
}

TEST_F(WriterTest, RepeatFilterOnlyOnPresses) {
    // Starts with a real symbol, so that the None expected after the refused repeat must have been
    // written by the call.
    KeySym s = KeySym::Escape;
    EXPECT_FALSE(
        Win32InputWriter::keySymFromVirtualKey(VK_LEFT, repeatParam(0x4B, true), true, s, system));
    EXPECT_EQ(s, KeySym::None);
    // The same lParam with the press flag off: the repeat bit no longer matters and the key is
    // found.
    EXPECT_TRUE(
        Win32InputWriter::keySymFromVirtualKey(VK_LEFT, repeatParam(0x4B, true), false, s, system));
    EXPECT_EQ(s, KeySym::Left);
    // Only the low 16 bits of wParam are the key.
    EXPECT_TRUE(Win32InputWriter::keySymFromVirtualKey(0x10000 | VK_LEFT, downParam(0x4B, true),
                                                       true, s, system));
    EXPECT_EQ(s, KeySym::Left);
}

struct AltCase {
    const char* name;
    // The sided key whose state entry gives the modifier, VK_LMENU or VK_RMENU. The message itself
    // carries VK_MENU for both.
    BYTE side;
    bool ext;
    KeySym symbol;
    std::uint32_t modifier;
};
void PrintTo(const AltCase& c, std::ostream* os) { *os << c.name; }

class AltKeyTest : public WriterTest, public ::testing::WithParamInterface<AltCase> {};

TEST_P(AltKeyTest, AltAloneComesAsSystemKeysAndLeavesTheDefaultHandlingOn) {
    const AltCase& c = GetParam();
    system.press(VK_MENU);
    system.press(c.side);
    // Bit 29 is the context code, which Windows sets while Alt is held. It must not disturb the
    // reading of the scan code or the extended flag.
    EXPECT_TRUE(send(WM_SYSKEYDOWN, VK_MENU, downParam(0x38, c.ext) | (LPARAM{1} << 29)));
    EXPECT_EQ(result, 0);
    // A repeat of the system key, to be dropped just like one of WM_KEYDOWN; the count of two
    // records below shows it.
    EXPECT_TRUE(send(WM_SYSKEYDOWN, VK_MENU, repeatParam(0x38, c.ext) | (LPARAM{1} << 29)));
    // Modifiers are read from the keyboard state when the message is handled. With Alt lifted
    // first, the release carries none.
    system.lift(VK_MENU);
    system.lift(c.side);
    EXPECT_TRUE(send(WM_SYSKEYUP, VK_MENU, upParam(0x38, c.ext)));
    EXPECT_EQ(result, 0);
    const auto k = keys();
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0].keySym, c.symbol);
    EXPECT_EQ(k[0].type, KeyboardInput::Down);
    EXPECT_EQ(k[0].modifiers, c.modifier);
    EXPECT_EQ(k[1].keySym, c.symbol);
    EXPECT_EQ(k[1].type, KeyboardInput::Up);
    EXPECT_EQ(k[1].modifiers, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, AltKeyTest,
    ::testing::Values(AltCase{"Left", VK_LMENU, false, KeySym::Alt_L, KeyboardInput::LAlt},
                      AltCase{"Right", VK_RMENU, true, KeySym::Alt_R, KeyboardInput::RAlt}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WriterTest, RightShiftIsWhateverScanTheLayoutGivesIt) {
    // The side must come from asking the layout and not from a fixed 0x36: with the answer 0x2A,
    // scan 0x2A becomes the right Shift and 0x36 the left.
    system.rightShiftScan = 0x2A;  // a layout that swaps them
    EXPECT_EQ(keyRecord(WM_KEYDOWN, VK_SHIFT, downParam(0x2A)).keySym, KeySym::Shift_R);
    EXPECT_EQ(keyRecord(WM_KEYDOWN, VK_SHIFT, downParam(0x36)).keySym, KeySym::Shift_L);
}

TEST_F(WriterTest, ShiftedLetterKeepsItsLowerCaseSymbolAndGivesTheCapital) {
    system.holdLeftShift();
    system.press('A');
    // The two values come from different places. The symbol follows from the virtual key and
    // ignores Shift, while the character comes from toUnicodeEx with the keyboard state, so one
    // press gives both a and A.
    const KeyboardInput down = keyRecord(WM_KEYDOWN, 'A', downParam(0x1E));
    EXPECT_EQ(value(down.keySym), 0x61u);
    EXPECT_EQ(down.unicode, static_cast<std::uint32_t>('A'));
    EXPECT_EQ(down.modifiers, KeyboardInput::LShift);
    system.lift('A');
    // Released with Shift still held: the same character.
    const KeyboardInput up = keyRecord(WM_KEYUP, 'A', upParam(0x1E));
    EXPECT_EQ(value(up.keySym), 0x61u);
    EXPECT_EQ(up.unicode, static_cast<std::uint32_t>('A'));
    EXPECT_EQ(up.type, KeyboardInput::Up);
    // One translation for the press and one for the release. The release asks again and does not
    // reuse the character of the press.
    ASSERT_EQ(system.unicodeCalls.size(), 2u);
    for (const auto& call : system.unicodeCalls) {
        EXPECT_EQ(call.virtualKey, static_cast<UINT>('A'));
        EXPECT_EQ(call.scanCode, 0x1Eu);
        EXPECT_EQ(call.bufferSize, 2);
        EXPECT_EQ(call.flags, 0u);
        EXPECT_EQ(call.layout, FakeSystem::usTag());
        // Units that the system does not write then still read as no character.
        EXPECT_TRUE(call.bufferPrefilled);
        EXPECT_TRUE(call.shiftSeen);
    }
    // The current thread's layout.
    EXPECT_EQ(system.calls, (std::vector<std::string>{"layout 0", "layout 0"}));
}

struct CharacterCase {
    const char* name;
    std::vector<BYTE> held;     // keys down (0x80)
    std::vector<BYTE> toggled;  // keys toggled on (0x01)
    UINT vk;
    std::uint32_t symbol;
    std::uint32_t unicode;
    std::uint32_t modifiers;
};
void PrintTo(const CharacterCase& c, std::ostream* os) { *os << c.name; }

class CharacterTest : public WriterTest, public ::testing::WithParamInterface<CharacterCase> {};

TEST_P(CharacterTest, CharacterAndModifiersFromTheKeyboardState) {
    const CharacterCase& c = GetParam();
    // The bits are added rather than assigned, so a key can be both held and toggled.
    for (BYTE k : c.held) system.state[k] |= 0x80;
    for (BYTE k : c.toggled) system.state[k] |= 0x01;
    // Set for all cases, each of which presses at most one of these keys. A negative count must
    // leave the character at 0xFFFF even though the accent was written.
    system.answers[VK_OEM_7] = {{u'\u00B4'}, -1};            // dead accent: no character
    system.answers[VK_OEM_2] = {{u'\xD83D', u'\xDE00'}, 2};  // a pair of UTF-16 units
    system.answers[VK_OEM_4] = {{u'\xD83D'}, 1};             // a lone high surrogate
    system.answers[VK_OEM_6] = {{u'\u00E9', u'x'}, 2};       // two characters: the first counts
    // The scan code is the same for all cases, since none of them presses a key whose side depends
    // on it.
    const KeyboardInput k = keyRecord(WM_KEYDOWN, c.vk, downParam(0x10));
    EXPECT_EQ(value(k.keySym), c.symbol) << std::hex << value(k.keySym);
    EXPECT_EQ(k.unicode, c.unicode) << std::hex << k.unicode;
    EXPECT_EQ(k.modifiers, c.modifiers) << std::hex << k.modifiers;
}

// ShiftedOem has no symbol because charOfKey is empty in this test, yet it gets ':' from the
// layout. EveryModifier expects eight set bits, one for each of the six sided keys and the two
// locks. SurrogatePair joins D83D and DE00: 0x3D times 0x400 plus 0x200 plus 0x10000 is 0x1F600. A
// lone high half becomes the replacement character 0xFFFD.
INSTANTIATE_TEST_SUITE_P(
    Table, CharacterTest,
    ::testing::Values(
        CharacterCase{"PlainLetter", {}, {}, 'Q', 'q', 'q', 0},
        CharacterCase{"LeftShift", {VK_SHIFT, VK_LSHIFT}, {}, 'Q', 'q', 'Q', KeyboardInput::LShift},
        CharacterCase{
            "RightShift", {VK_SHIFT, VK_RSHIFT}, {}, 'Q', 'q', 'Q', KeyboardInput::RShift},
        CharacterCase{"CapsLock", {}, {VK_CAPITAL}, 'Q', 'q', 'Q', KeyboardInput::CapsLock},
        CharacterCase{
            "ShiftedDigit", {VK_SHIFT, VK_LSHIFT}, {}, '1', '1', '!', KeyboardInput::LShift},
        CharacterCase{"ShiftedOem",
                      {VK_SHIFT, VK_RSHIFT},
                      {},
                      VK_OEM_1,
                      0xFFFFFF,
                      ':',
                      KeyboardInput::RShift},
        CharacterCase{
            "NumLock", {}, {VK_NUMLOCK}, VK_NUMPAD5, 0xFFB5, 0xFFFF, KeyboardInput::NumLock},
        CharacterCase{"EveryModifier",
                      {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU},
                      {VK_NUMLOCK, VK_CAPITAL},
                      VK_ESCAPE,
                      0xFF1B,
                      0xFFFF,
                      0x33C3},
        // Held lock keys are not toggles, the generic Shift is no side, toggled Shift no press.
        CharacterCase{"NotModifiers",
                      {VK_NUMLOCK, VK_CAPITAL, VK_SHIFT, VK_CONTROL, VK_MENU},
                      {VK_LSHIFT, VK_RMENU},
                      VK_TAB,
                      0xFF09,
                      0xFFFF,
                      0},
        CharacterCase{"NoCharacter", {}, {}, VK_F5, 0xFFC2, 0xFFFF, 0},
        CharacterCase{"DeadKey", {}, {}, VK_OEM_7, 0xFFFFFF, 0xFFFF, 0},
        CharacterCase{"SurrogatePair", {}, {}, VK_OEM_2, 0xFFFFFF, 0x1F600, 0},
        CharacterCase{"LoneSurrogate", {}, {}, VK_OEM_4, 0xFFFFFF, 0xFFFD, 0},
        CharacterCase{"FirstOfTwo", {}, {}, VK_OEM_6, 0xFFFFFF, 0xE9, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WriterTest, UnreadableKeyboardStateGivesNoModifiers) {
    system.holdLeftShift();
    // Shift is set as held above, so a writer that used the state in spite of the failure would
    // report LShift.
    system.stateFails = true;
    EXPECT_EQ(Win32InputWriter::readModifiers(system), 0u);
    const KeyboardInput k = keyRecord(WM_KEYDOWN, 'A', downParam(0x1E));
    EXPECT_EQ(k.modifiers, 0u);
    // The symbol needs no keyboard state, so the key is still recognised.
    EXPECT_EQ(k.keySym, keySymOf('a'));
}

// --- Mouse ------------------------------------------------------------------------------------

TEST_F(WriterTest, WheelGivesOnePressPerNotchAndDropsTheRest) {
    struct Case {
        int delta;
        std::vector<std::uint32_t> buttons;
    };
    // The count is the delta divided by 120 and cut towards zero: 359 gives 2, -119 gives 0, and
    // -32768, the lowest value the field can hold, gives 273 presses down. The cases run on one
    // writer, so a remainder kept from one of them would show in the next.
    const Case cases[] = {
        {240, {MouseInput::WheelUp, MouseInput::WheelUp}},
        {-120, {MouseInput::WheelDown}},
        {60, {}},
        {60, {}},  // the earlier half notch is not carried over
        {359, {MouseInput::WheelUp, MouseInput::WheelUp}},
        {-360, {MouseInput::WheelDown, MouseInput::WheelDown, MouseInput::WheelDown}},
        {-119, {}},
        {0, {}},
        {-32768, std::vector<std::uint32_t>(273, MouseInput::WheelDown)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        // The button flag in the low word must not leak into the delta, and the point is there to
        // show that wheel records do not take it over.
        EXPECT_TRUE(send(WM_MOUSEWHEEL, wheelParam(c.delta) | MK_LBUTTON, pointParam(5, 6)));
        EXPECT_EQ(result, 0);
        const auto m = mice();
        ASSERT_EQ(m.size(), c.buttons.size());
        for (std::size_t i = 0; i < m.size(); ++i) {
            EXPECT_EQ(m[i].button, c.buttons[i]);
            EXPECT_EQ(m[i].type, MouseInput::Down);
            EXPECT_EQ(m[i].position, vec2i(0, 0));
            EXPECT_EQ(m[i].move, vec2i(0, 0));
            EXPECT_EQ(m[i].global, vec2i(0, 0));
        }
    }
    // Wheel messages must not move the remembered position, or the next move would report a wrong
    // distance.
    EXPECT_EQ(writer.lastPosition, vec2i(0, 0));
}

TEST_F(WriterTest, MovesReportPositionMovementAndScreenAndSkipStillOnes) {
    // Set by hand to match client point (10, 20), because sending a message does not move the fake
    // pointer.
    system.cursor = POINT{310, 420};
    EXPECT_TRUE(send(WM_MOUSEMOVE, 0, pointParam(10, 20)));
    EXPECT_EQ(result, 0);
    auto m = mice();
    ASSERT_EQ(m.size(), 1u);
    // The first move reports the whole position as movement.
    EXPECT_EQ(m[0].type, MouseInput::Move);
    EXPECT_EQ(m[0].position, vec2i(10, 20));
    EXPECT_EQ(m[0].move, vec2i(10, 20));
    EXPECT_EQ(m[0].global, vec2i(310, 420));
    // Reads Left although no button is held, so in a move record this field is no sign of a press.
    EXPECT_EQ(m[0].button, static_cast<std::uint32_t>(MouseInput::Left));

    // The same point again: no record and the answer false. The changed button flag does not turn
    // it into a move.
    EXPECT_FALSE(send(WM_MOUSEMOVE, MK_RBUTTON, pointParam(10, 20)));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(mice().empty());

    // Outside the client area (the mouse captured), coordinates are signed.
    system.cursor = POINT{295, 393};
    EXPECT_TRUE(send(WM_MOUSEMOVE, 0, pointParam(-5, -7)));
    m = mice();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].position, vec2i(-5, -7));
    // Counted from (10, 20): -5 - 10 is -15 and -7 - 20 is -27.
    EXPECT_EQ(m[0].move, vec2i(-15, -27));
    EXPECT_EQ(m[0].global, vec2i(295, 393));
    EXPECT_EQ(writer.position, vec2i(-5, -7));
    EXPECT_EQ(writer.lastPosition, vec2i(-5, -7));
    // Normal mode leaves the cursor alone.
    EXPECT_TRUE(system.calls.empty());
}

TEST_F(WriterTest, ButtonsCaptureTheMouseAndCarryNoPosition) {
    struct Case {
        UINT down;
        UINT up;
        std::uint32_t button;
    };
    const Case cases[] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, MouseInput::Left},
                          {WM_MBUTTONDOWN, WM_MBUTTONUP, MouseInput::Middle},
                          {WM_RBUTTONDOWN, WM_RBUTTONUP, MouseInput::Right}};
    // Gives the writer a position to remember; the drain after it keeps this move out of the
    // button checks.
    EXPECT_TRUE(send(WM_MOUSEMOVE, 0, pointParam(40, 30)));
    mice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        system.calls.clear();
        // The left button's flag goes along with all three presses, so the button must be taken
        // from the message and not from wParam.
        EXPECT_TRUE(send(c.down, MK_LBUTTON, pointParam(40, 30)));
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(send(c.up, 0, pointParam(40, 30)));
        EXPECT_EQ(result, 0);
        // 4660 is the window handle 0x1234 in decimal.
        EXPECT_EQ(system.calls, (std::vector<std::string>{"capture 4660", "release"}));
        const auto m = mice();
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[0].type, MouseInput::Down);
        EXPECT_EQ(m[1].type, MouseInput::Up);
        for (const MouseInput& r : m) {
            EXPECT_EQ(r.button, c.button);
            EXPECT_EQ(r.position, vec2i(0, 0));
            EXPECT_EQ(r.move, vec2i(0, 0));
            EXPECT_EQ(r.global, vec2i(0, 0));
        }
    }
    // The click's place is the last move's.
    EXPECT_EQ(writer.lastPosition, vec2i(40, 30));
}

TEST_F(WriterTest, RelativeModeReportsMovementFromTheCentreAndRecentres) {
    // A second writer on the same channel and fake system. The fixture's own writer gets no
    // messages here, so the records all come from this one.
    Win32InputWriter rel(&channel, true, &system);
    const auto sendRel = [&](UINT message, WPARAM w, LPARAM l) {
        result = 0x5A5A;
        return rel.handle(window, message, w, l, result);
    };
    system.client = RECT{0, 0, 201, 100};  // centre (101, 50)
    // The screen place of client point (106, 47), with the client origin at (300, 400).
    system.cursor = POINT{406, 447};
    EXPECT_TRUE(sendRel(WM_MOUSEMOVE, 0, pointParam(106, 47)));
    EXPECT_EQ(result, 0);
    auto m = mice();
    ASSERT_EQ(m.size(), 1u);
    // 106 - 101 is 5 and 47 - 50 is -3. As this is the first move, the accumulated position is the
    // same.
    EXPECT_EQ(m[0].move, vec2i(5, -3));
    EXPECT_EQ(m[0].position, vec2i(5, -3));
    EXPECT_EQ(m[0].global, vec2i(406, 447));
    // The centre (101, 50) moved by the client origin (300, 400), since the cursor is set in
    // screen coordinates.
    EXPECT_EQ(system.calls, std::vector<std::string>{"cursor 401,450"});

    // The move our re-centring caused.
    system.calls.clear();
    // Setting the cursor makes the system send a move to the centre. Treating it as real input
    // would add an empty record and set the cursor once more, each time causing another such
    // message.
    EXPECT_FALSE(sendRel(WM_MOUSEMOVE, 0, pointParam(101, 50)));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(mice().empty());
    EXPECT_TRUE(system.calls.empty());

    // Positions accumulate from the movements, whatever the pointer's client place.
    EXPECT_TRUE(sendRel(WM_MOUSEMOVE, 0, pointParam(91, 60)));
    m = mice();
    ASSERT_EQ(m.size(), 1u);
    // Again measured from the centre, not from the message before: 91 - 101 is -10 and 60 - 50 is
    // 10.
    EXPECT_EQ(m[0].move, vec2i(-10, 10));
    // The earlier (5, -3) plus (-10, 10).
    EXPECT_EQ(m[0].position, vec2i(-5, 7));
    EXPECT_EQ(rel.lastPosition, vec2i(-5, 7));

    // The capture taken at a press is kept.
    system.calls.clear();
    EXPECT_TRUE(sendRel(WM_LBUTTONDOWN, MK_LBUTTON, pointParam(101, 50)));
    EXPECT_TRUE(sendRel(WM_LBUTTONUP, 0, pointParam(101, 50)));
    // Normal mode would log a release here too. Both button records still arrive, as the next line
    // shows.
    EXPECT_EQ(system.calls, std::vector<std::string>{"capture 4660"});
    EXPECT_EQ(mice().size(), 2u);
}

// --- Answers ----------------------------------------------------------------------------------

TEST_F(WriterTest, OtherMessagesPassOnUntouched) {
    // WM_CHAR is among them because characters already come with the key messages; the writer
    // makes no record from it.
    for (UINT message : {WM_CHAR, WM_SYSCHAR, WM_PAINT, WM_SIZE, WM_MOUSEHWHEEL, WM_XBUTTONDOWN,
                         WM_CLOSE, WM_NULL}) {
        SCOPED_TRACE(message);
        EXPECT_TRUE(send(message, 'a', pointParam(3, 4)));
        // The starting value from send is still there, so the writer leaves the result to whoever
        // handles the message next.
        EXPECT_EQ(result, 0x5A5A);
    }
    EXPECT_TRUE(drain().empty());
    EXPECT_TRUE(system.calls.empty());
}

TEST_F(WriterTest, WithoutAChannelMessagesAreAnsweredAndNothingBreaks) {
    // Without a channel there is nowhere to put records, but the writer must still answer
    // messages, follow the pointer and take and give back the capture.
    Win32InputWriter lone(nullptr, false, &system);
    const auto sendLone = [&](UINT message, WPARAM w, LPARAM l) {
        result = 0x5A5A;
        const bool r = lone.handle(window, message, w, l, result);
        // Checked for each message sent: the result is 0 even though nothing is recorded.
        EXPECT_EQ(result, 0);
        return r;
    };
    EXPECT_TRUE(sendLone(WM_KEYDOWN, 'A', downParam(0x1E)));
    EXPECT_TRUE(sendLone(WM_KEYUP, 'A', upParam(0x1E)));
    EXPECT_TRUE(sendLone(WM_MOUSEMOVE, 0, pointParam(7, 8)));
    // The second move to the same point is refused, so the position was remembered without a
    // channel.
    EXPECT_FALSE(sendLone(WM_MOUSEMOVE, 0, pointParam(7, 8)));
    EXPECT_TRUE(sendLone(WM_LBUTTONDOWN, 0, pointParam(7, 8)));
    EXPECT_TRUE(sendLone(WM_LBUTTONUP, 0, pointParam(7, 8)));
    EXPECT_TRUE(sendLone(WM_MOUSEWHEEL, wheelParam(240), 0));
    EXPECT_EQ(lone.lastPosition, vec2i(7, 8));
    // No layout query is in the list, so the key messages did not look up a character that no one
    // would get.
    EXPECT_EQ(system.calls, (std::vector<std::string>{"capture 4660", "release"}));
    EXPECT_TRUE(drain().empty());
}

TEST_F(WriterTest, KeysAndMouseArriveInMessageOrder) {
    EXPECT_TRUE(send(WM_MOUSEMOVE, 0, pointParam(1, 1)));
    EXPECT_TRUE(send(WM_KEYDOWN, VK_SPACE, downParam(0x39)));
    EXPECT_TRUE(send(WM_MOUSEWHEEL, wheelParam(120), 0));
    EXPECT_TRUE(send(WM_KEYUP, VK_SPACE, upParam(0x39)));
    std::string order;
    // Spells each record as one letter: D and U for a key going down and up, m for a move and w
    // for any other mouse record, here the wheel press.
    for (const Record& r : drain())
        order += r.keyboard ? (r.key.type == KeyboardInput::Down ? 'D' : 'U')
                            : (r.mouse.type == MouseInput::Move ? 'm' : 'w');
    EXPECT_EQ(order, "mDwU");
}

// The native system without a display: the layer's keyboard state and its US answers.
TEST_F(WriterTest, NativeSystemReadsTheLayersKeyboardState) {
    // The layer's keyboard state outlives this test, so it is saved here and put back at the end.
    // The checks in between use EXPECT, which lets the test run on to the restore after a failure.
    BYTE saved[256];
    ASSERT_TRUE(GetKeyboardState(saved));
    BYTE state[256] = {};
    // The generic and the sided entry are set together, as for a real key; the modifiers expected
    // below come from the sided ones.
    state[VK_SHIFT] = state[VK_RSHIFT] = 0x80;
    state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
    state[VK_CAPITAL] = 0x01;
    ASSERT_TRUE(SetKeyboardState(state));
    EXPECT_EQ(
        Win32InputWriter::readModifiers(),
        std::uint32_t{KeyboardInput::RShift | KeyboardInput::LCtrl | KeyboardInput::CapsLock});
    KeySym s = KeySym::None;
    // No system is passed, so the side of Shift is decided by the native layer's own scan code for
    // the right Shift key.
    EXPECT_TRUE(Win32InputWriter::keySymFromVirtualKey(VK_SHIFT, downParam(0x36), true, s));
    EXPECT_EQ(s, KeySym::Shift_R);
    EXPECT_TRUE(Win32InputWriter::keySymFromVirtualKey('G', downParam(0x22), true, s));
    EXPECT_EQ(s, keySymOf('g'));
    // A key that is neither a letter nor a digit, for which the native layer has to supply the
    // character.
    EXPECT_TRUE(Win32InputWriter::keySymFromVirtualKey(VK_OEM_COMMA, downParam(0x33), true, s));
    EXPECT_EQ(s, keySymOf(','));
    ASSERT_TRUE(SetKeyboardState(saved));
}

}  // namespace
}  // namespace qk
