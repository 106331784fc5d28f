/*
 * Builds mouse and keyboard records and pushes them into the context's channel in call order. The
 * mouse calls share position_, which move alone changes, and every call returns the injector so
 * that calls chain.
 */
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera::test {

InputInjector& InputInjector::move(int x, int y) {
    qk::MouseInput r;
    r.type = qk::MouseInput::Move;
    r.position = qk::vec2i(x, y);
    // Must come before position_ is updated: after a move to (15, 15), a move to (20, 10) gives
    // (5, -5), and with the default screenOrigin the screen position (120, 60).
    r.move = r.position - position_;
    r.global = r.position + screenOrigin;
    position_ = r.position;
    return record(r);
}

InputInjector& InputInjector::button(std::uint32_t buttons, qk::MouseInput::Type type) {
    qk::MouseInput r;
    r.type = type;
    r.button = buttons;
    r.position = position_;
    r.move = qk::vec2i(0, 0);
    r.global = position_ + screenOrigin;
    return record(r);
}

InputInjector& InputInjector::press(std::uint32_t buttons) {
    return button(buttons, qk::MouseInput::Down);
}

InputInjector& InputInjector::release(std::uint32_t buttons) {
    return button(buttons, qk::MouseInput::Up);
}

InputInjector& InputInjector::wheel(bool away) {
    // The wheel goes through press, so its record also carries the last position.
    return press(away ? qk::MouseInput::WheelUp : qk::MouseInput::WheelDown);
}

InputInjector& InputInjector::key(qk::KeySym sym, bool down, std::uint32_t unicode,
                                  std::uint32_t modifiers) {
    qk::KeyboardInput r;
    r.keySym = sym;
    r.type = down ? qk::KeyboardInput::Down : qk::KeyboardInput::Up;
    r.unicode = unicode;
    r.modifiers = modifiers;
    return record(r);
}

InputInjector& InputInjector::record(const qk::MouseInput& r) {
    channel_->push(r);
    return *this;
}

InputInjector& InputInjector::record(const qk::KeyboardInput& r) {
    channel_->push(r);
    return *this;
}

}  // namespace qk::lumera::test
