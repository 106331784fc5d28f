#pragma once
// Input records carried from a producer (the window's input writer) to consumers (readers)
// through a channel: one queue per record type plus an order queue that keeps the arrival order
// across types. Records are plain values, copied in and copied out again for each reader.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "qk/core/Exception.hpp"
#include "qk/ext/coll/deque.hpp"
#include "qk/input/KeySym.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk {

class Startup;

struct KeyboardInput {
    // Modifier bits; no other bit is ever set.
    enum Modifiers : std::uint32_t {
        LShift = 0x1,
        RShift = 0x2,
        LCtrl = 0x40,
        RCtrl = 0x80,
        LAlt = 0x100,
        RAlt = 0x200,
        NumLock = 0x1000,   // toggled on
        CapsLock = 0x2000,  // toggled on
    };
    enum Type : std::uint32_t { Down = 0, Up = 1 };

    std::uint32_t modifiers = 0;
    KeySym keySym = KeySym::None;
    std::uint32_t unicode = 0xFFFF;  // 0xFFFF: the key gives no character
    Type type = Down;
};

struct MouseInput {
    enum Button : std::uint32_t {
        Left = 1,
        Middle = 2,
        Right = 4,
        WheelUp = 8,
        WheelDown = 16,
        // 32 and 64 are two further wheel codes that no writer produces.
    };
    enum Type : std::uint32_t { Move = 0, Up = 1, Down = 2 };

    vec2i position;  // in the window's client area, origin at the top left
    vec2i move;      // since the previous move record
    vec2i global;    // on the screen
    std::uint32_t button = Left;
    Type type = Move;
};

// True for the wheel codes 8, 16, 32 and 64.
constexpr bool isWheelButton(std::uint32_t code) noexcept {
    return code == 8 || code == 16 || code == 32 || code == 64;
}

// Registered and queued, though nothing writes or reads them yet.
struct JoystickInput {
    float axes[6] = {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    std::uint32_t words[2] = {0, 0};
};

struct TimeInput {
    std::uint8_t bytes[8] = {};
};

class InputQueue;
class InputReader;

// Record-type registry: the next index, and one queue factory per type in index order.
using QueueFactory = std::unique_ptr<InputQueue> (*)();
inline std::int32_t inputTypeCount = 0;
inline std::vector<QueueFactory> queueFactories;

// A record type's index: the number of types registered before it; -1 until registered.
template <class T>
inline std::int32_t typeIndex = -1;

// A consumer of records with one handler per record type.
class InputReader {
public:
    // Called with the address of a record of the entry's type.
    using Handler = std::function<void(const void* record)>;

    InputReader();
    virtual ~InputReader();

    virtual void consume(std::int32_t type, std::span<const std::byte> record);
    virtual bool handles(std::int32_t type) const;
    // Calls the handler set for the type, if any, with the record's address.
    virtual void handle(std::int32_t type, std::span<const std::byte> record);

    // One entry per type registered when the reader was made; empty entries ignore records.
    std::vector<Handler> handlers;

protected:
    // Sets the entry of record type T to a function taking the record.
    template <class T, class F>
    void setHandler(F f) {
        const std::int32_t i = typeIndex<T>;
        if (i < 0 || static_cast<std::size_t>(i) >= handlers.size())
            throw Exception("Input record type is not registered");
        handlers[static_cast<std::size_t>(i)] = [f = std::move(f)](const void* r) {
            f(*static_cast<const T*>(r));
        };
    }
};

// The queue of one record type.
class InputQueue {
public:
    virtual ~InputQueue();
    // Hands a copy of the oldest record to the reader's handle; the queue is unchanged.
    virtual void dispatchFront(InputReader& reader) = 0;
    // Removes the oldest record.
    virtual void popFront() = 0;
};

template <class T>
class InputQueueT : public InputQueue {
public:
    void dispatchFront(InputReader& reader) override {
        const T copy = records.front();
        reader.handle(typeIndex<T>, std::as_bytes(std::span<const T, 1>(&copy, 1)));
    }
    void popFront() override { records.takeFront(); }

    coll::Deque<T> records;
};

// Gives T its index and a queue factory; a second call for T does nothing.
template <class T>
void registerInputType() {
    static_assert(std::is_trivially_copyable_v<T>, "input records are plain values");
    if (typeIndex<T> >= 0) return;
    typeIndex<T> = inputTypeCount++;
    queueFactories.push_back(
        []() -> std::unique_ptr<InputQueue> { return std::make_unique<InputQueueT<T>>(); });
}

// Typed queues with an order queue, drained into every reader in arrival order.
class InputChannel {
public:
    InputChannel();
    virtual ~InputChannel();
    InputChannel(const InputChannel&) = delete;
    InputChannel& operator=(const InputChannel&) = delete;

    // The same reader added twice receives every record twice. The channel does not own it.
    virtual void addReader(InputReader& reader);
    virtual bool empty() const;
    // Delivers the oldest record to every reader; raises IndexOutOfBoundsException when empty.
    virtual void dispatchOne();
    // Delivers records until the channel is empty, also those pushed while draining.
    virtual void dispatchAll();

    template <class T>
    void push(const T& record) {
        const std::int32_t i = typeIndex<T>;
        if (i < 0 || static_cast<std::size_t>(i) >= queues.size()) throwUnregistered();
        order.pushBack(i);
        static_cast<InputQueueT<T>&>(*queues[static_cast<std::size_t>(i)]).records.pushBack(record);
    }

    std::vector<std::unique_ptr<InputQueue>> queues;
    coll::Deque<std::int32_t> order;
    std::vector<InputReader*> readers;

private:
    [[noreturn]] static void throwUnregistered();
};

// Remembers which keys are held.
class SimpleKeyboardReader : public InputReader {
public:
    SimpleKeyboardReader();
    void onKeyboard(const KeyboardInput& record);
    bool keyDown(KeySym symbol) const;

private:
    std::unordered_map<KeySym, bool> down_;
};

// Steps two channels one record at a time.
class InputConverter {
public:
    InputConverter(InputChannel& first, InputChannel& second) : first_(&first), second_(&second) {}
    void step();
    bool empty() const { return first_->empty(); }

private:
    InputChannel* first_;
    InputChannel* second_;
};

// Registers the four record types, keyboard, mouse, joystick and time, in that order.
void addInputModules(Startup& s);

}  // namespace qk
