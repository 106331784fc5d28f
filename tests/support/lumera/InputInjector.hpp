#pragma once
// Keyboard and mouse records pushed into a GUI context's input channel, as the window's input
// writer would queue them; the context's next begin delivers them as widget events.
//
//     InputInjector in(driver.gui);
//     in.move(15, 15).press().release();   // a left click at (15, 15)
//     in.key(qk::KeySym::Return, true);
//
// Positions are window pixels; the screen position of a record is the window position plus
// screenOrigin. Presses and releases carry the position of the last move, as a real mouse's
// do (the context uses the last move's position anyway).
#include <cstdint>

#include "qk/input/Input.hpp"
#include "qk/input/KeySym.hpp"
#include "qk/lumera/Context.hpp"

namespace qk::lumera::test {

class InputInjector {
public:
    explicit InputInjector(GuiContext& gui) : channel_(&gui.inputChannel()) {}

    // A move record to (x, y), its movement measured from the last position.
    InputInjector& move(int x, int y);
    // Press and release records for the button bits (1 left, 2 middle, 4 right).
    InputInjector& press(std::uint32_t buttons = qk::MouseInput::Left);
    InputInjector& release(std::uint32_t buttons = qk::MouseInput::Left);
    // One turn of the wheel: a press of 8 (away from the user) or 16, with no release.
    InputInjector& wheel(bool away);
    // A key going down or up.
    InputInjector& key(qk::KeySym sym, bool down, std::uint32_t unicode = 0xFFFF,
                       std::uint32_t modifiers = 0);
    // Any record as it is.
    InputInjector& record(const qk::MouseInput& r);
    InputInjector& record(const qk::KeyboardInput& r);

    qk::vec2i position() const noexcept { return position_; }
    qk::vec2i screenOrigin{100, 50};

private:
    InputInjector& button(std::uint32_t buttons, qk::MouseInput::Type type);

    qk::InputChannel* channel_;
    qk::vec2i position_{0, 0};
};

}  // namespace qk::lumera::test
