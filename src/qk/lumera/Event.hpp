#pragma once
// Events: everything that happens to a widget reaches it as one of these, created by the
// sender for one delivery. A class identity with a link to its base lets handler tables find
// the nearest class that has handlers.
#include <string_view>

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

    bool goingDown = false;  // true on the way down the tree, false on the way back up
    bool stopped = false;    // set by the input dispatch when a receiver stopped the event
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

}  // namespace qk::lumera
