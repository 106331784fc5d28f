/*
 * Delivers queued records to readers in arrival order. A push puts the type's index in the order
 * queue and the record in that type's own queue; dispatching takes the oldest index, then the
 * front of the matching queue. Channels and readers size their tables from the registry when
 * constructed, so types must be registered first.
 */
#include "qk/input/Input.hpp"

#include "qk/core/Startup.hpp"

namespace qk {

InputReader::InputReader() : handlers(static_cast<std::size_t>(inputTypeCount)) {}

InputReader::~InputReader() = default;

void InputReader::consume(std::int32_t type, std::span<const std::byte> record) {
    handle(type, record);
}

bool InputReader::handles(std::int32_t type) const {
    // An unregistered type has index -1, and one registered after this reader was made lies past
    // the end.
    return type >= 0 && static_cast<std::size_t>(type) < handlers.size() &&
           static_cast<bool>(handlers[static_cast<std::size_t>(type)]);
}

void InputReader::handle(std::int32_t type, std::span<const std::byte> record) {
    if (handles(type)) handlers[static_cast<std::size_t>(type)](record.data());
}

InputQueue::~InputQueue() = default;

InputChannel::InputChannel() {
    queues.reserve(queueFactories.size());
    // Factories stand in index order, so queues[i] holds the records of type i.
    for (QueueFactory make : queueFactories) queues.push_back(make());
}

InputChannel::~InputChannel() = default;

void InputChannel::addReader(InputReader& reader) { readers.push_back(&reader); }

bool InputChannel::empty() const { return order.empty(); }

void InputChannel::dispatchOne() {
    const std::int32_t type = order.takeFront();
    InputQueue& queue = *queues[static_cast<std::size_t>(type)];
    // The record leaves its queue after the readers, also when one of them throws: its index
    // has already left the order queue, and the two must stay in step.
    struct PopAfter {
        InputQueue& queue;
        ~PopAfter() { queue.popFront(); }
    } popAfter{queue};
    // By index: a handler may add readers while the record is delivered.
    for (std::size_t i = 0; i < readers.size(); ++i) queue.dispatchFront(*readers[i]);
}

void InputChannel::dispatchAll() {
    while (!empty()) dispatchOne();
}

void InputChannel::throwUnregistered() {
    throw Exception("Input record type is not registered with this channel");
}

SimpleKeyboardReader::SimpleKeyboardReader() {
    setHandler<KeyboardInput>([this](const KeyboardInput& r) { onKeyboard(r); });
}

void SimpleKeyboardReader::onKeyboard(const KeyboardInput& record) {
    down_[record.keySym] = record.type == KeyboardInput::Down;
}

bool SimpleKeyboardReader::keyDown(KeySym symbol) const {
    // A lookup with find adds no entry, so a key without any record reads as up.
    auto it = down_.find(symbol);
    return it != down_.end() && it->second;
}

void InputConverter::step() {
    // An empty first channel raises before the second is touched; a record that the first's
    // readers push into an empty second goes out in this same step.
    first_->dispatchOne();
    second_->dispatchOne();
}

void addInputModules(Startup& s) {
    s.add("qk.input.Input", [] {
        // Starting from an empty registry, this order gives keyboard 0, mouse 1, joystick 2 and
        // time 3.
        registerInputType<KeyboardInput>();
        registerInputType<MouseInput>();
        registerInputType<JoystickInput>();
        registerInputType<TimeInput>();
    });
}

}  // namespace qk
