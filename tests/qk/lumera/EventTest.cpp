/*
 * Exercises the event classes and the two ways an event reaches a handler. Each event class has a
 * descriptor linked to its base's, and handlers are registered per class along that chain. A
 * Widget answers from the nearest class that has handlers, while a GlobalHandlerTable goes on up
 * to the root and takes a handler's true to mean that it is done and can be removed. The tests
 * build events on the stack and let the handlers write to a log captured by reference, so one
 * comparison shows both who ran and in what order.
 */
#include "qk/lumera/Event.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "qk/lumera/Widget.hpp"
#include "support/AllocationCounter.hpp"

namespace qk::lumera::test {
namespace {

// The chain of class names from the event's own class to the root.
std::string chainOf(const Event& e) {
    std::string out;
    // The root's descriptor has a null base, which ends the walk. The test below relies on the
    // exact separator, as in "KeyboardEvent < Event".
    for (const EventClass* c = &e.eventClass(); c != nullptr; c = c->base) {
        if (!out.empty()) out += " < ";
        out += c->name;
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Event classes

TEST(Event, EveryClassKnowsItsChain) {
    MouseMoveEvent move;
    MouseButtonEvent button;
    ClickEvent click;
    MouseEnterEvent enter;
    MouseLeaveEvent leave;
    KeyboardEvent key;
    GainFocusEvent gain;
    LoseFocusEvent lose;
    MinimizeLayoutEvent minimize;
    ExpandLayoutEvent expand;
    CalcOffsetsEvent offsets;
    UpdateEvent update;
    TimeUpdateEvent time(0.0f);
    struct Case {
        // A pointer keeps the event's own class; a copy into a plain Event would lose it, and the
        // chain with it. The locals above outlive the table.
        const Event* e;
        std::string_view chain;
    };
    const Case cases[] = {
        {&move, "MouseMoveEvent < MouseEvent < Event"},
        {&button, "MouseButtonEvent < MouseEvent < Event"},
        {&click, "ClickEvent < MouseEvent < Event"},
        {&enter, "MouseEnterEvent < MouseEvent < Event"},
        {&leave, "MouseLeaveEvent < MouseEvent < Event"},
        {&key, "KeyboardEvent < Event"},
        {&gain, "GainFocusEvent < Event"},
        {&lose, "LoseFocusEvent < Event"},
        {&minimize, "MinimizeLayoutEvent < Event"},
        {&expand, "ExpandLayoutEvent < Event"},
        {&offsets, "CalcOffsetsEvent < Event"},
        {&update, "UpdateEvent < Event"},
        {&time, "TimeUpdateEvent < Event"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chainOf(*c.e), c.chain);
        EXPECT_FALSE(c.e->goingDown) << c.chain;
        EXPECT_FALSE(c.e->stopped) << c.chain;
        EXPECT_TRUE(c.e->isA(Event::eventClassInfo)) << c.chain;
    }
    // Siblings are unrelated.
    EXPECT_FALSE(click.isA(MouseButtonEvent::eventClassInfo));
    EXPECT_FALSE(key.isA(MouseEvent::eventClassInfo));
    EXPECT_EQ(click.as<MouseButtonEvent>(), nullptr);
    Event& asBase = button;
    // The cast goes by the object's own class and not by the type of the reference: a button event
    // seen as an Event still yields itself for its base and for its exact class, where the
    // unrelated cast above gave null.
    EXPECT_EQ(asBase.as<MouseEvent>(), &button);
    EXPECT_EQ(asBase.as<MouseButtonEvent>(), &button);
}

TEST(Event, FieldDefaultsAndConstructors) {
    const KeyboardEvent key;
    // The key and the character do not default to 0 but to 0xFFFFFF and 0xFFFF, so an event built
    // without arguments differs from one that carries code 0.
    EXPECT_EQ(static_cast<std::uint32_t>(key.keySym), 0xFFFFFFu);
    EXPECT_FALSE(key.keyDown);
    EXPECT_EQ(key.unicode, 0xFFFFu);
    EXPECT_EQ(key.modifiers, 0u);
    const KeyboardEvent a(keySymOf('a'), true, 'a', 0x1);
    EXPECT_EQ(a.keySym, keySymOf('a'));
    EXPECT_TRUE(a.keyDown);
    EXPECT_EQ(a.unicode, static_cast<std::uint32_t>('a'));
    EXPECT_EQ(a.modifiers, 0x1u);

    const MouseMoveEvent still;
    EXPECT_EQ(still.pos, vec2(0, 0));
    EXPECT_EQ(still.delta, vec2(0, 0));
    EXPECT_EQ(still.globalPos, vec2(0, 0));
    // The three vectors differ in each component, so constructor arguments stored in the wrong
    // field would show.
    const MouseMoveEvent move(vec2(1, 2), vec2(-3, 4), vec2(5, 6));
    EXPECT_EQ(move.pos, vec2(1, 2));
    EXPECT_EQ(move.delta, vec2(-3, 4));
    EXPECT_EQ(move.globalPos, vec2(5, 6));

    const MouseButtonEvent release(vec2(7, 8), false, 4);
    EXPECT_EQ(release.pos, vec2(7, 8));
    EXPECT_FALSE(release.pressed);
    EXPECT_EQ(release.button(), 4);
    const ClickEvent click(vec2(9, 10), 2);
    EXPECT_EQ(click.pos, vec2(9, 10));
    EXPECT_EQ(click.button(), 2);
}

// A button event whose button reads as the wheel, as a subclass might remap it.
class WheelOnly : public MouseButtonEvent {
public:
    using MouseButtonEvent::button;
    // Declaring this getter would hide the base's setter of the same name, which the
    // using-declaration above brings back into view.
    std::int32_t button() const noexcept override { return 8; }
};

TEST(Event, ButtonAccessorsChainAndAreVirtual) {
    MouseButtonEvent press;
    EXPECT_EQ(&press.button(16), &press);
    EXPECT_EQ(press.button(), 16);
    ClickEvent click;
    // The setter returns the event itself, which lets calls be chained; the last value wins, here
    // 64 over 1.
    EXPECT_EQ(&click.button(1).button(64), &click);
    EXPECT_EQ(click.button(), 64);

    WheelOnly wheel;
    // Reading through a base reference shows that the getter is dispatched virtually: the result
    // is the subclass's 8, whatever the base has stored.
    const MouseButtonEvent& base = wheel;
    EXPECT_EQ(base.button(), 8);
}

// ---------------------------------------------------------------------------------------
// Delivery to a widget: the nearest class with handlers answers

TEST(EventDelivery, TheNearestRegisteredClassAnswers) {
    Widget w;
    std::vector<std::string> log;
    // This handler serves the classes below MouseEvent that have none of their own. It runs for
    // the enter event but not for the press, the release or the click, whose own classes have
    // handlers.
    w.addHandler<MouseEvent>([&](MouseEvent&) {
        log.push_back("mouse");
        return true;
    });
    w.addHandler<MouseButtonEvent>([&](MouseButtonEvent& e) {
        log.push_back("button" + std::to_string(e.button()));
        // The answer follows the event, so one handler covers both outcomes. A false answer does
        // not pass the event on to the base class: the release logs "button4" and no "mouse".
        return e.pressed;
    });
    // One refusal decides the answer for the class: this handler returns false and the next
    // returns true, yet the click is answered false.
    w.addHandler<ClickEvent>([&](ClickEvent&) {
        log.push_back("click1");
        return false;
    });
    w.addHandler<ClickEvent>([&](ClickEvent&) {
        log.push_back("click2");
        return true;
    });

    struct Case {
        Event* e;
        bool answer;
        std::vector<std::string> log;
    };
    MouseButtonEvent press(vec2(0, 0), true, 1);
    MouseButtonEvent release(vec2(0, 0), false, 4);
    ClickEvent click(vec2(0, 0), 1);
    MouseEnterEvent enter;
    // No class in this event's chain has a handler, so the log stays empty and the answer is true.
    KeyboardEvent key;
    Case cases[] = {
        {&press, true, {"button1"}},
        {&release, false, {"button4"}},
        {&click, false, {"click1", "click2"}},  // the second runs after a refusal
        {&enter, true, {"mouse"}},
        {&key, true, {}},
    };
    for (Case& c : cases) {
        log.clear();
        EXPECT_EQ(w.handleEvent(*c.e), c.answer) << chainOf(*c.e);
        EXPECT_EQ(log, c.log) << chainOf(*c.e);
    }
}

// ---------------------------------------------------------------------------------------
// The global handler table

TEST(GlobalHandlers, EveryClassOfTheChainIsVisitedNearestFirst) {
    GlobalHandlerTable table;
    std::vector<std::string> log;
    // The base classes are registered first, so the order in the log comes from walking the
    // event's chain and not from the order of registration.
    table.add<Event>([&](Event&) {
        log.push_back("event");
        return false;
    });
    table.add<MouseEvent>([&](MouseEvent&) {
        log.push_back("mouse");
        return false;
    });
    table.add<MouseButtonEvent>([&](MouseButtonEvent& e) {
        log.push_back("button" + std::to_string(e.button()));
        return false;
    });

    MouseButtonEvent press(vec2(0, 0), true, 2);
    table.dispatch(press);
    EXPECT_EQ(log, (std::vector<std::string>{"button2", "mouse", "event"}));
    log.clear();
    // A click is a sibling of the button event, so the button handler is skipped and the visit
    // begins at the shared base.
    ClickEvent click;
    table.dispatch(click);
    EXPECT_EQ(log, (std::vector<std::string>{"mouse", "event"}));
    log.clear();
    KeyboardEvent key;
    table.dispatch(key);
    EXPECT_EQ(log, (std::vector<std::string>{"event"}));
    // Each handler returned false on its calls, so all three are still installed after the
    // dispatches.
    EXPECT_EQ(table.count(MouseButtonEvent::eventClassInfo), 1u);
    EXPECT_EQ(table.count(MouseEvent::eventClassInfo), 1u);
    EXPECT_EQ(table.count(Event::eventClassInfo), 1u);
}

TEST(GlobalHandlers, AHandlerThatIsDoneIsGoneAndTheOthersKeepTheirOrder) {
    GlobalHandlerTable table;
    std::string log;
    // The name is captured by value because the loop variable changes and is gone before the
    // dispatch; the log is captured by reference and has to outlive the table's use of it.
    for (char name : std::string_view("abcd"))
        table.add<MouseButtonEvent>([&log, name](MouseButtonEvent&) {
            log += name;
            return name == 'a' || name == 'c';  // a and c are done after one call
        });
    MouseButtonEvent e;
    table.dispatch(e);
    EXPECT_EQ(log, "abcd");
    // Four were added and two reported that they were done, which leaves b and d.
    EXPECT_EQ(table.count(MouseButtonEvent::eventClassInfo), 2u);
    log.clear();
    table.dispatch(e);
    EXPECT_EQ(log, "bd");

    // Once all are done the class has no entry left.
    GlobalHandlerTable once;
    int calls = 0;
    // The incremented count is above 0 on the first call, so the handler is done at once and the
    // second dispatch finds nothing to run.
    once.add<MouseButtonEvent>([&](MouseButtonEvent&) { return ++calls > 0; });
    once.dispatch(e);
    once.dispatch(e);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(once.empty());
}

TEST(GlobalHandlers, AnOwnerLivesUntilItsHandlerIsDone) {
    GlobalHandlerTable table;
    auto owner = std::make_shared<int>(7);
    // A weak pointer watches the owner without keeping it alive, so it tells whether the table
    // still holds a share.
    const std::weak_ptr<int> watch = owner;
    int seen = 0;
    // Bound to the owner through a plain pointer, as a widget's handler is bound to it.
    table.add<MouseButtonEvent>(owner, [p = owner.get(), &seen](MouseButtonEvent& e) {
        seen = *p;
        // The press returns false and keeps the handler waiting; the release returns true and ends
        // it.
        return !e.pressed;
    });
    // From here the table holds the one remaining share. Without it, the plain pointer in the
    // handler would dangle when the press is dispatched.
    owner.reset();
    MouseButtonEvent press(vec2(0, 0), true, 1);
    table.dispatch(press);
    EXPECT_EQ(seen, 7);
    EXPECT_FALSE(watch.expired()) << "the handler is still waiting";
    MouseButtonEvent release(vec2(0, 0), false, 1);
    table.dispatch(release);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(table.empty());
}

TEST(GlobalHandlers, HandlersInstalledDuringADispatch) {
    GlobalHandlerTable table;
    std::string log;
    // The first handler installs one for its own class and one for a base class still to
    // come, then stays. The new one for its class runs from the next dispatch, and the old
    // one, put back after the call, comes after it.
    bool installed = false;
    table.add<MouseButtonEvent>([&](MouseButtonEvent&) {
        log += "old ";
        // Without this guard the second dispatch would install another pair and the final log
        // would differ.
        if (!installed) {
            installed = true;
            table.add<MouseButtonEvent>([&](MouseButtonEvent&) {
                log += "new ";
                return false;
            });
            table.add<MouseEvent>([&](MouseEvent&) {
                log += "base ";
                return true;
            });
        }
        return false;
    });
    MouseButtonEvent e;
    table.dispatch(e);
    EXPECT_EQ(log, "old base ");  // the base class is visited after the handler ran
    EXPECT_EQ(table.count(MouseButtonEvent::eventClassInfo), 2u);
    // The base handler returned true on its first call, so it has gone again and does not show up
    // in the second log.
    EXPECT_EQ(table.count(MouseEvent::eventClassInfo), 0u);
    log.clear();
    table.dispatch(e);
    EXPECT_EQ(log, "new old ");
}

TEST(GlobalHandlers, AnErrorLeavesTheUnfinishedHandlersInstalled) {
    GlobalHandlerTable table;
    std::string log;
    table.add<ClickEvent>([&](ClickEvent&) {
        log += "done ";
        return true;
    });
    table.add<ClickEvent>([&](ClickEvent&) {
        log += "kept ";
        return false;
    });
    bool fail = true;
    table.add<ClickEvent>([&](ClickEvent&) {
        log += "raises ";
        // The flag is captured by reference, so the same installed handler can succeed once the
        // test clears it.
        if (fail) throw std::runtime_error("handler failed");
        return false;
    });
    table.add<ClickEvent>([&](ClickEvent&) {
        log += "later ";
        return false;
    });
    table.add<MouseEvent>([&](MouseEvent&) {
        log += "base ";
        return false;
    });
    ClickEvent e;
    EXPECT_THROW(table.dispatch(e), std::runtime_error);
    EXPECT_EQ(log, "done kept raises ");  // the dispatch left at once
    // Four click handlers less the one that finished before the error leaves 3: the one that ran
    // and stays, the one that threw and the one not reached.
    EXPECT_EQ(table.count(ClickEvent::eventClassInfo), 3u);
    fail = false;
    log.clear();
    table.dispatch(e);
    // The survivors run in their first order, and the base class, which the failed dispatch did
    // not reach, has its turn as well.
    EXPECT_EQ(log, "kept raises later base ");
}

TEST(GlobalHandlers, ADispatchThatKeepsEveryHandlerAllocatesNothing) {
    GlobalHandlerTable table;
    int calls = 0;
    for (int i = 0; i < 4; ++i)
        table.add<MouseEvent>([&](MouseEvent&) {
            ++calls;
            return false;
        });
    table.add<Event>([&](Event&) {
        ++calls;
        return false;
    });
    MouseMoveEvent move;
    table.dispatch(move);  // warm
    // Counting starts after the handlers are installed and one dispatch has run, so storage gained
    // on first use is not charged to the repeated ones.
    qk::test::AllocationCounter scope;
    for (int i = 0; i < 10; ++i) table.dispatch(move);
    EXPECT_EQ(scope.count(), 0);
    // Four handlers on MouseEvent and one on Event make 5 calls per dispatch, and 1 warming
    // dispatch plus 10 counted ones give 5 * 11 = 55.
    EXPECT_EQ(calls, 55);
}

}  // namespace
}  // namespace qk::lumera::test
