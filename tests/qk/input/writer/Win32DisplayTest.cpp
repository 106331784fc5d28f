// The input writer as an OpenGL window's message hook on a real X server: keys and buttons
// injected with XTest come out of the channel as records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qk/core/Startup.hpp"
#include "qk/input/Input.hpp"
#include "qk/input/writer/Win32.hpp"
#include "qk/input/writer/WriterTestSupport.hpp"
#include "qk/zof/Modules.hpp"
#include "qk/zof/backend/native/Win32.hpp"

// After gtest and our own headers: Xlib's macros (None, Bool) would break them.
#include <X11/keysym.h>

#include "support/XTestInput.hpp"

namespace qk {
namespace {

using namespace qk::win32;
using zof::GLWindow;

using test::Collector;
using test::Record;

std::uint32_t value(qk::KeySym s) { return static_cast<std::uint32_t>(s); }

// Input travels from XTest through the X server into the window's message queue, on through the
// hook to the writer, and from the channel to reader_. Nothing moves along that path by itself:
// pump drives it, so a test injects input, pumps until the expected records are there and then
// checks them.
class WriterDisplayTest : public ::testing::Test, protected test::XTestInput {
protected:
    // Before the fixture's reader is made: it sizes its table to the registered types.
    static void SetUpTestSuite() {
        addInputModules(startup());
        startup().initAll();
    }
    void SetUp() override {
        // A skip leaves SetUp and the test body does not run, but TearDown still does. It
        // therefore has to cope with a window and writer that were not made.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
        zof::addZofModules(startup());
        startup().initAll();
        // A fatal failure inside open only leaves open itself; the macro makes SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(open());

        channel_ = std::make_unique<InputChannel>();
        channel_->addReader(reader_);
        // Normal mode: positions are client coordinates and the pointer is not moved back to the
        // centre. No system is passed, so the writer uses its default one.
        writer_ = std::make_unique<Win32InputWriter>(channel_.get(), false);
        window_ = std::make_unique<GLWindow>();
        // The hook holds a plain pointer to the writer. It is set before create, so that messages
        // from the window's first moments can go through the writer too.
        window_->messageHook = [w = writer_.get()](HWND h, UINT m, WPARAM wp, LPARAM lp,
                                                   LRESULT& r) {
            return w->handle(h, m, wp, lp, r);
        };
        window_->position(vec2i(50, 40));
        window_->width(300).height(200).create();
        // The client area's top left corner in screen coordinates. The test compares a record's
        // global position against it.
        origin_ = POINT{0, 0};
        ClientToScreen(window_->windowHandle(), &origin_);
        // With the origin known, the tests can give moveTo client coordinates wherever the window
        // was really placed.
        setOrigin(origin_.x, origin_.y);
        // The pointer over the window, so that the keyboard focus and the clicks go there.
        // Two steps, so that a pointer already there from an earlier test still moves.
        moveTo(149, 99);
        moveTo(150, 100);
        // Waits for the last position rather than for any move. The tests start from (150, 100),
        // and the first expected movement is worked out from it.
        ASSERT_TRUE(pumpUntil(
            [&] { return !moves().empty() && moves().back().position == vec2i(150, 100); }));
        // Drops the records of the set-up moves, which the tests would otherwise count as their
        // own.
        reader_.records.clear();
    }
    void TearDown() override {
        // The window goes first: its hook still runs while it is destroyed.
        window_.reset();
        // Must come after the window, since the hook calls through a plain pointer to this object.
        writer_.reset();
        close();
    }

    void pump() {
        // Makes the server work through the injected requests before the window looks for its
        // events.
        XSync(display(), False);
        // Runs the waiting messages through the hook, which fills the channel; the dispatch after
        // it then hands the new records to reader_ in the same round.
        window_->update();
        channel_->dispatchAll();
        // Gives the server and the window a moment between rounds instead of spinning.
        usleep(2000);
    }
    // A little longer than done needs, so that anything extra would show.
    bool pumpUntil(const std::function<bool()>& done) {
        return test::pumpUntil([&] { pump(); }, done, 5);
    }

    std::vector<KeyboardInput> keys() const {
        std::vector<KeyboardInput> out;
        for (const Record& r : reader_.records)
            if (r.keyboard) out.push_back(r.key);
        return out;
    }
    // The key records of one press and release of a key pressed alone.
    std::vector<KeyboardInput> pressAndRelease(::KeySym ks) {
        // Old records go first, because the wait below looks for exactly one release in all that
        // was collected.
        reader_.records.clear();
        key(ks, true);
        key(ks, false);
        // Does not stop the test on a timeout. The callers check for two records before they index
        // the result.
        EXPECT_TRUE(pumpUntil([&] { return keyUps() == 1; }));
        return keys();
    }
    std::vector<MouseInput> mice(MouseInput::Type type) const {
        std::vector<MouseInput> out;
        for (const Record& r : reader_.records)
            if (!r.keyboard && r.mouse.type == type) out.push_back(r.mouse);
        return out;
    }
    std::vector<MouseInput> moves() const { return mice(MouseInput::Move); }
    // A release is the last record of a keystroke, so counting releases tells the tests when all
    // of its records have arrived.
    std::size_t keyUps() const {
        std::size_t n = 0;
        for (const KeyboardInput& k : keys()) n += k.type == KeyboardInput::Up ? 1 : 0;
        return n;
    }

    // Declared before the writer, which keeps a plain pointer to it, so that it is also destroyed
    // later.
    std::unique_ptr<InputChannel> channel_;
    Collector reader_;
    std::unique_ptr<Win32InputWriter> writer_;
    std::unique_ptr<GLWindow> window_;
    POINT origin_{};
};

TEST_F(WriterDisplayTest, ShiftAGivesTheLowerCaseSymbolWithTheCapitalOnPressAndRelease) {
    key(XK_Shift_L, true);
    key(XK_a, true);
    key(XK_a, false);
    key(XK_Shift_L, false);
    // Two releases, one for the letter and one for Shift, mean that all four records are in.
    ASSERT_TRUE(pumpUntil([&] { return keyUps() == 2; }));
    const auto k = keys();
    ASSERT_EQ(k.size(), 4u);
    EXPECT_EQ(k[0].keySym, qk::KeySym::Shift_L);
    EXPECT_EQ(k[0].type, KeyboardInput::Down);

    EXPECT_EQ(value(k[1].keySym), 0x61u);
    EXPECT_EQ(k[1].type, KeyboardInput::Down);
    EXPECT_EQ(k[1].unicode, static_cast<std::uint32_t>('A'));
    // Num Lock may be on at the display, and its bit would then be in the modifiers. It is masked
    // out so the result does not depend on that.
    EXPECT_EQ(k[1].modifiers & ~std::uint32_t{KeyboardInput::NumLock},
              std::uint32_t{KeyboardInput::LShift});

    EXPECT_EQ(value(k[2].keySym), 0x61u);
    EXPECT_EQ(k[2].type, KeyboardInput::Up);
    // Shift is let go after the letter, so it is still held at this release and the character is
    // the capital again.
    EXPECT_EQ(k[2].unicode, static_cast<std::uint32_t>('A'));

    EXPECT_EQ(k[3].keySym, qk::KeySym::Shift_L);
    EXPECT_EQ(k[3].type, KeyboardInput::Up);
}

// Windows sends both Alt keys as VK_MENU, and the extended bit in lParam tells the right one from
// the left. This checks that the bit survives the way from a real X key event.
TEST_F(WriterDisplayTest, AltKeysComeThroughTheExtendedBit) {
    struct Case {
        const char* name;
        ::KeySym x;
        qk::KeySym symbol;
        std::uint32_t modifier;
    };
    const Case cases[] = {{"Alt_R", XK_Alt_R, qk::KeySym::Alt_R, KeyboardInput::RAlt},
                          {"Alt_L", XK_Alt_L, qk::KeySym::Alt_L, KeyboardInput::LAlt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto k = pressAndRelease(c.x);
        ASSERT_EQ(k.size(), 2u);
        EXPECT_EQ(k[0].keySym, c.symbol);
        EXPECT_EQ(k[0].type, KeyboardInput::Down);
        EXPECT_EQ(k[0].modifiers & ~std::uint32_t{KeyboardInput::NumLock}, c.modifier);
        EXPECT_EQ(k[1].keySym, c.symbol);
        EXPECT_EQ(k[1].type, KeyboardInput::Up);
        // No character for Alt itself.
        EXPECT_EQ(k[0].unicode, 0xFFFFu);
    }
}

// 0xFFFF in the unicode column means no character. In the Delete row the symbol is 0xFFFF as well,
// which is the key's own symbol and has nothing to do with that marker. Return and KP_Enter share
// the character 0x0D and differ just in their symbols.
TEST_F(WriterDisplayTest, KeysTheGameAndTheGuiTestGiveTheirSymbols) {
    struct Case {
        const char* name;
        ::KeySym x;
        std::uint32_t symbol;
        std::uint32_t unicode;
    };
    const Case cases[] = {
        {"Escape", XK_Escape, 0xFF1B, 0x1B},
        {"space", XK_space, 0x20, 0x20},
        {"Up", XK_Up, 0xFF52, 0xFFFF},
        {"Down", XK_Down, 0xFF54, 0xFFFF},
        {"Left", XK_Left, 0xFF51, 0xFFFF},
        {"Right", XK_Right, 0xFF53, 0xFFFF},
        {"BackSpace", XK_BackSpace, 0xFF08, 0x08},
        {"Tab", XK_Tab, 0xFF09, 0x09},
        {"Return", XK_Return, 0xFF0D, 0x0D},
        {"KP_Enter", XK_KP_Enter, 0xFF8D, 0x0D},
        {"Home", XK_Home, 0xFF50, 0xFFFF},
        {"End", XK_End, 0xFF57, 0xFFFF},
        {"Prior", XK_Prior, 0xFF55, 0xFFFF},
        {"Next", XK_Next, 0xFF56, 0xFFFF},
        {"Insert", XK_Insert, 0xFF63, 0xFFFF},
        {"Delete", XK_Delete, 0xFFFF, 0xFFFF},
        {"Shift_R", XK_Shift_R, 0xFFE2, 0xFFFF},
        {"b", XK_b, 0x62, 'b'},
        {"d", XK_d, 0x64, 'd'},
        {"e", XK_e, 0x65, 'e'},
        {"f", XK_f, 0x66, 'f'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto k = pressAndRelease(c.x);
        ASSERT_EQ(k.size(), 2u);
        EXPECT_EQ(k[0].type, KeyboardInput::Down);
        EXPECT_EQ(k[1].type, KeyboardInput::Up);
        for (const KeyboardInput& r : k) {
            // Shown in hexadecimal on failure, to match the table above.
            EXPECT_EQ(value(r.keySym), c.symbol) << std::hex << value(r.keySym);
            EXPECT_EQ(r.unicode, c.unicode) << std::hex << r.unicode;
        }
    }
}

TEST_F(WriterDisplayTest, MovesButtonsAndTheWheel) {
    moveTo(40, 30);
    ASSERT_TRUE(pumpUntil([&] { return !moves().empty(); }));
    auto m = moves();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].position, vec2i(40, 30));
    // Measured from (150, 100), where SetUp left the pointer, so the movement is (-110, -70).
    EXPECT_EQ(m[0].move, vec2i(40 - 150, 30 - 100));
    EXPECT_EQ(m[0].global, vec2i(origin_.x + 40, origin_.y + 30));

    struct Case {
        unsigned x;
        std::uint32_t button;
        bool release;  // the wheel gives presses only
    };
    // X reports the wheel as buttons: 4 for up and 5 for down, each with a press and a release.
    // The writer turns them into single presses.
    const Case cases[] = {{1, MouseInput::Left, true},
                          {2, MouseInput::Middle, true},
                          {3, MouseInput::Right, true},
                          {4, MouseInput::WheelUp, false},
                          {5, MouseInput::WheelDown, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        reader_.records.clear();
        button(c.x, true);
        button(c.x, false);
        // Waits for the press, since a wheel step has no release to wait for. The extra rounds in
        // pumpUntil let a real button's release come in before it is counted below.
        ASSERT_TRUE(pumpUntil([&] { return !mice(MouseInput::Down).empty(); }));
        const auto downs = mice(MouseInput::Down);
        const auto ups = mice(MouseInput::Up);
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].button, c.button);
        // Button records carry no position. A reader has to take the place of the click from the
        // last move.
        EXPECT_EQ(downs[0].position, vec2i(0, 0));
        ASSERT_EQ(ups.size(), c.release ? 1u : 0u);
        if (c.release) {
            EXPECT_EQ(ups[0].button, c.button);
        }
        // The pointer stays where it is during the clicks, so a move here would mean that the
        // writer reported one without movement.
        EXPECT_TRUE(moves().empty());
    }
    // A press captures the mouse until its release.
    EXPECT_EQ(GetCapture(), nullptr);
    // Held down on purpose, so the capture can be seen between the press and the release.
    button(1, true);
    ASSERT_TRUE(pumpUntil([&] { return GetCapture() != nullptr; }));
    EXPECT_EQ(GetCapture(), window_->windowHandle());
    button(1, false);
    EXPECT_TRUE(pumpUntil([&] { return GetCapture() == nullptr; }));
}

}  // namespace
}  // namespace qk
