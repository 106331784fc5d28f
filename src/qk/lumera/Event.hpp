#pragma once
// Events: everything that happens to a widget reaches it as one of these, created by the
// sender for one delivery. A class identity with a link to its base lets handler tables find
// the nearest class that has handlers. The global handler table lives here too, so that the
// GUI context only has to own one and forward its dispatch to it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "qk/input/KeySym.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk::lumera {

class GuiRenderer;

// Run-time identity of an event class; base is null for Event itself.
struct EventClass {
    std::string_view name;
    const EventClass* base;
};

// Declares the identity of an event class derived from Base.
#define QK_LUMERA_EVENT_CLASS(Name, Base)                                                   \
public:                                                                                     \
    static constexpr ::qk::lumera::EventClass eventClassInfo{#Name, &Base::eventClassInfo}; \
    const ::qk::lumera::EventClass& eventClass() const noexcept override { return eventClassInfo; }

class Event {
public:
    static constexpr EventClass eventClassInfo{"Event", nullptr};

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    virtual ~Event() = default;

    virtual const EventClass& eventClass() const noexcept { return eventClassInfo; }

    // Whether this event's class is cls or derives from it.
    bool isA(const EventClass& cls) const noexcept {
        for (const EventClass* c = &eventClass(); c; c = c->base)
            if (c == &cls) return true;
        return false;
    }

    // This event as E when its class is E or derives from it, else null.
    template <class E>
    E* as() noexcept {
        return isA(E::eventClassInfo) ? static_cast<E*>(this) : nullptr;
    }

    bool goingDown = false;  // true on the way down the tree, false on the way back up
    bool stopped = false;    // set by the input dispatch when a receiver stopped the event
};

// Mouse events. Positions named pos are relative to the receiving widget's global offset.
class MouseEvent : public Event {
    QK_LUMERA_EVENT_CLASS(MouseEvent, Event)
};

class MouseMoveEvent : public MouseEvent {
    QK_LUMERA_EVENT_CLASS(MouseMoveEvent, MouseEvent)
public:
    MouseMoveEvent() = default;
    MouseMoveEvent(vec2 p, vec2 d, vec2 g) : pos(p), delta(d), globalPos(g) {}

    vec2 pos{0.0f, 0.0f};
    vec2 delta{0.0f, 0.0f};      // since the previous mouse record, in pixels
    vec2 globalPos{0.0f, 0.0f};  // on the screen
};

class MouseButtonEvent : public MouseEvent {
    QK_LUMERA_EVENT_CLASS(MouseButtonEvent, MouseEvent)
public:
    MouseButtonEvent() = default;
    MouseButtonEvent(vec2 p, bool down, std::int32_t b) : pos(p), pressed(down), button_(b) {}

    // The single bit of the button: 1 left, 2 middle, 4 right, 8 and 16 the wheel, 32, 64.
    virtual std::int32_t button() const noexcept { return button_; }
    virtual MouseButtonEvent& button(std::int32_t b) noexcept {
        button_ = b;
        return *this;
    }

    vec2 pos{0.0f, 0.0f};
    bool pressed = false;  // false for a release

private:
    std::int32_t button_ = 0;
};

class ClickEvent : public MouseEvent {
    QK_LUMERA_EVENT_CLASS(ClickEvent, MouseEvent)
public:
    ClickEvent() = default;
    ClickEvent(vec2 p, std::int32_t b) : pos(p), button_(b) {}

    // The bit of the clicked button.
    virtual std::int32_t button() const noexcept { return button_; }
    virtual ClickEvent& button(std::int32_t b) noexcept {
        button_ = b;
        return *this;
    }

    vec2 pos{0.0f, 0.0f};

private:
    std::int32_t button_ = 0;
};

class MouseEnterEvent : public MouseEvent {
    QK_LUMERA_EVENT_CLASS(MouseEnterEvent, MouseEvent)
};

class MouseLeaveEvent : public MouseEvent {
    QK_LUMERA_EVENT_CLASS(MouseLeaveEvent, MouseEvent)
};

class KeyboardEvent : public Event {
    QK_LUMERA_EVENT_CLASS(KeyboardEvent, Event)
public:
    static constexpr std::uint32_t noCharacter = 0xFFFF;  // the key gives no character

    KeyboardEvent() = default;
    KeyboardEvent(KeySym k, bool down, std::uint32_t u, std::uint32_t m)
        : keySym(k), keyDown(down), unicode(u), modifiers(m) {}

    KeySym keySym = KeySym::None;
    bool keyDown = false;  // false when the key went up
    std::uint32_t unicode = noCharacter;
    std::uint32_t modifiers = 0;  // the modifier bits of the keyboard record
};

// Focus moves between widgets.
class GainFocusEvent : public Event {
    QK_LUMERA_EVENT_CLASS(GainFocusEvent, Event)
};

class LoseFocusEvent : public Event {
    QK_LUMERA_EVENT_CLASS(LoseFocusEvent, Event)
};

// The three layout passes run at the end of every frame.
class MinimizeLayoutEvent : public Event {
    QK_LUMERA_EVENT_CLASS(MinimizeLayoutEvent, Event)
};

class ExpandLayoutEvent : public Event {
    QK_LUMERA_EVENT_CLASS(ExpandLayoutEvent, Event)
};

class CalcOffsetsEvent : public Event {
    QK_LUMERA_EVENT_CLASS(CalcOffsetsEvent, Event)
};

// Declared for widgets that want an update of their own; the frame cycle does not send it.
class UpdateEvent : public Event {
    QK_LUMERA_EVENT_CLASS(UpdateEvent, Event)
};

class RenderEvent : public Event {
    QK_LUMERA_EVENT_CLASS(RenderEvent, Event)
public:
    explicit RenderEvent(GuiRenderer& r) : renderer(&r) {}
    GuiRenderer* renderer;
};

class TimeUpdateEvent : public Event {
    QK_LUMERA_EVENT_CLASS(TimeUpdateEvent, Event)
public:
    explicit TimeUpdateEvent(float s) : seconds(s) {}
    float seconds;  // since the previous time update
};

// Handlers that are not tied to a widget's own table (pop-ups, drags in progress), keyed by
// event class. A handler answers true when it is done, which removes it; false keeps it
// installed. Every class of an event's chain is visited, nearest first, so a handler for
// MouseEvent sees every mouse event.
//
// A handler bound to an object (a button's press, the window drag) is installed with that
// object as its owner: the table holds a shared reference to it until the handler is done, so
// the object outlives a rebuild of the widget tree that drops it while the handler waits.
class GlobalHandlerTable {
public:
    using Handler = std::function<bool(Event&)>;
    using Owner = std::shared_ptr<const void>;

    // Appends h to the list of cls. Safe while a dispatch runs: an entry added for a class
    // already visited runs from the next dispatch.
    void add(const EventClass& cls, Handler h);
    // The same, keeping owner alive for as long as h stays installed.
    void add(const EventClass& cls, Owner owner, Handler h);

    template <class E, class F>
    void add(F&& f) {
        add(E::eventClassInfo, Owner(), wrap<E>(std::forward<F>(f)));
    }
    template <class E, class F>
    void add(Owner owner, F&& f) {
        add(E::eventClassInfo, std::move(owner), wrap<E>(std::forward<F>(f)));
    }

    // Runs the handlers for e and removes those that answered true. An error from a handler
    // leaves at once; the handlers not yet done (that one included) stay installed.
    void dispatch(Event& e);

    // The number of handlers installed for exactly this class.
    std::size_t count(const EventClass& cls) const;
    bool empty() const noexcept { return entries_.empty(); }

private:
    struct Slot {
        Handler handler;
        Owner owner;
    };
    struct Entry {
        const EventClass* cls;
        std::vector<Slot> list;
    };

    template <class E, class F>
    static Handler wrap(F&& f) {
        return Handler([fn = std::forward<F>(f)](Event& e) { return fn(static_cast<E&>(e)); });
    }

    Entry* find(const EventClass& cls);
    // Puts kept back for cls: after the handlers installed meanwhile, if any.
    void restore(const EventClass& cls, std::vector<Slot>&& kept);

    std::vector<Entry> entries_;
};

}  // namespace qk::lumera
