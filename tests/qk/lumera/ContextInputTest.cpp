// Input records turned into widget events: scripted records in, the widgets' and the global
// handlers' logs out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ContextFakes.hpp"
#include "qk/lumera/Context.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera {
namespace {

using test::InputInjector;
using test::traceLog;
using test::Tracer;

// root (0, 0)-(100, 100) with the siblings a (10, 10)-(30, 30) and b (40, 10)-(60, 30); a holds
// a1 (12, 12)-(18, 18). The global handlers of every mouse and keyboard event write to the same
// log ("global press 1 at 15,15") and stay installed.
class Input : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::registerContextFakes(); }

    void SetUp() override {
        d.useConfig("new Tracer root { new Tracer a { new Tracer a1; } new Tracer b; }");
        frame();
        tracer("root").place(0, 0, 100, 100);
        tracer("a").place(10, 10, 20, 20);
        tracer("a1").place(2, 2, 6, 6);
        tracer("b").place(40, 10, 20, 20);
        frame();  // the offsets of this layout are what the next frame's input meets
        const auto global = [](Event& e) {
            std::string line = "global ";
            if (auto* b = e.as<MouseButtonEvent>())
                line += qk::format("{} {} at {},{}", b->pressed ? "press" : "release", b->button(),
                                   static_cast<int>(b->pos.x), static_cast<int>(b->pos.y));
            else if (auto* c = e.as<ClickEvent>())
                line += qk::format("click {}", c->button());
            else if (auto* k = e.as<KeyboardEvent>())
                line += qk::format("key {}", static_cast<std::uint32_t>(k->keySym));
            else
                return false;  // moves, enters and leaves go to widgets only
            traceLog.push_back(line);
            return false;
        };
        d.gui.globalHandlers.add<MouseEvent>(global);
        d.gui.globalHandlers.add<KeyboardEvent>(global);
        traceLog.clear();
    }

    void frame() {
        ::testing::internal::CaptureStdout();
        d.frame();
        ::testing::internal::GetCapturedStdout();
    }

    Tracer& tracer(std::string_view name) {
        const char* path = name == "root" ? "root"
                           : name == "a"  ? "root.a"
                           : name == "b"  ? "root.b"
                                          : "root.a.a1";
        return dynamic_cast<Tracer&>(*d.gui.root()->find(path));
    }

    // The log of one frame's input, with the move lines apart: their order among the receivers
    // means nothing, so they are compared as a sorted list.
    struct Logged {
        std::vector<std::string> events, moves;
    };
    Logged deliver() {
        traceLog.clear();
        frame();
        Logged out;
        for (const std::string& l : traceLog)
            (l.find(" move ") != std::string::npos ? out.moves : out.events).push_back(l);
        std::sort(out.moves.begin(), out.moves.end());
        return out;
    }

    std::string names(const WidgetList& list) {
        std::string out;
        for (const WidgetRef& w : list) out += dynamic_cast<Tracer&>(*w).name() + " ";
        return out;
    }

    test::FrameDriver d;
    InputInjector in{d.gui};
};

using Lines = std::vector<std::string>;

Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The seven global events of one press or release record, bit by bit, each followed by what
// the widgets get for that bit.
Lines perBit(std::string_view what, std::string_view at, const std::map<int, Lines>& widgets) {
    Lines out;
    for (int bit = 1; bit <= 64; bit *= 2) {
        out.push_back(qk::format("global {} {} at {}", what, bit, at));
        if (const auto it = widgets.find(bit); it != widgets.end()) out = out + it->second;
    }
    return out;
}

// A press through the tree at (15, 15): root, a and a1 contain it.
Lines pressAt15(int bit) {
    const auto line = [bit](const char* w, const char* at, const char* dir) {
        return qk::format("{} press {} at {} {}", w, bit, at, dir);
    };
    return {line("root", "15,15", "v"), line("a", "5,5", "v"), line("a1", "3,3", "v"),
            line("a1", "3,3", "^"),     line("a", "5,5", "^"), line("root", "15,15", "^")};
}

// A mouse record as it is, for what the injector's own records never are.
qk::MouseInput mouseRecord(qk::MouseInput::Type type, std::uint32_t button, int x, int y) {
    qk::MouseInput r;
    r.type = type;
    r.button = button;
    r.position = qk::vec2i(x, y);
    return r;
}

TEST_F(Input, ScriptedRecordsAndTheEventsTheyBecome) {
    struct Case {
        const char* what;
        std::function<void(InputInjector&)> before;  // delivered in a frame of its own
        std::function<void(InputInjector&)> script;
        Lines events;
    };
    const Case cases[] = {
        {"a move from a to its sibling b: leave, enter, the parent asked to filter",
         [](InputInjector& i) { i.move(15, 20); },
         [](InputInjector& i) { i.move(45, 20); },
         {"a leave", "b enter", "b filter", "root filter"}},
        {"a press of the left and the right button: buttons 0 then 2, seven global events",
         [](InputInjector& i) { i.move(15, 15); }, [](InputInjector& i) { i.press(1 | 4); },
         perBit("press", "15,15",
                {{1, Lines{"a1 gain", "a gain", "root gain"} + pressAt15(1)}, {4, pressAt15(4)}})},
        {"a press on a and the release on b: the global click only",
         [](InputInjector& i) { i.move(20, 20).press(); },
         [](InputInjector& i) { i.move(45, 20).release(); },
         Lines{"a leave", "b enter", "b filter", "root filter"} +
             perBit("release", "45,20",
                    {{1,
                      {"b release 1 at 5,10 v", "root release 1 at 45,20 v",
                       "root release 1 at 45,20 ^", "b release 1 at 5,10 ^", "global click 1"}}})},
        {"a press and a release on a: the click goes along the shared leading run",
         [](InputInjector& i) { i.move(20, 20); }, [](InputInjector& i) { i.press().release(); },
         perBit("press", "20,20",
                {{1,
                  {"a gain", "root gain", "root press 1 at 20,20 v", "a press 1 at 10,10 v",
                   "a press 1 at 10,10 ^", "root press 1 at 20,20 ^"}}}) +
             perBit("release", "20,20",
                    {{1,
                      {"a release 1 at 10,10 v", "root release 1 at 20,20 v",
                       "root release 1 at 20,20 ^", "a release 1 at 10,10 ^", "global click 1",
                       "a click 1 v", "root click 1 v", "root click 1 ^", "a click 1 ^"}}})},
        {"a widget that stops the release on the way down is still on the way back",
         [](InputInjector& i) { i.move(45, 20).press(); }, [](InputInjector& i) { i.release(); },
         perBit("release", "45,20",
                {{1,
                  {"b release 1 at 5,10 v", "b release 1 at 5,10 ^", "global click 1",
                   "b click 1 v"}}})},
        {"a left press on empty space: the focused widgets lose the focus",
         [](InputInjector& i) { i.move(20, 20).press().release(); },
         [](InputInjector& i) { i.move(150, 150).press(); },
         Lines{"a leave", "root leave"} +
             perBit("press", "150,150", {{1, {"a lose", "root lose"}}})},
        {"a wheel turn: a press of 8 with no release, and no click",
         [](InputInjector& i) { i.move(45, 20); }, [](InputInjector& i) { i.wheel(true); },
         perBit("press", "45,20",
                {{8,
                  {"root press 8 at 45,20 v", "b press 8 at 5,10 v", "b press 8 at 5,10 ^",
                   "root press 8 at 45,20 ^"}}})},
        {"a press record that carries another position: the last move's counts",
         [](InputInjector& i) { i.move(45, 20); },
         [](InputInjector& i) { i.record(mouseRecord(qk::MouseInput::Down, 2, 15, 15)); },
         perBit("press", "45,20",
                {{2,
                  {"root press 2 at 45,20 v", "b press 2 at 5,10 v", "b press 2 at 5,10 ^",
                   "root press 2 at 45,20 ^"}}})},
        {"a mouse record of no known type changes nothing",
         [](InputInjector& i) { i.move(45, 20); },
         [](InputInjector& i) {
             i.record(mouseRecord(static_cast<qk::MouseInput::Type>(7), 1, 0, 0));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // b stops button and click events on the way down in the one case that says so.
        if (std::string_view(c.what).find("stops the release") != std::string_view::npos)
            tracer("b").answer = [](Event& e) {
                return !e.as<MouseButtonEvent>() && !e.as<ClickEvent>();
            };
        c.before(in);
        deliver();
        c.script(in);
        EXPECT_EQ(deliver().events, c.events);
        tracer("b").answer = {};
        // Nothing focused, hovered or pressed for the next case: every button pressed off
        // every widget.
        in.move(500, 500).press(127);
        deliver();
    }
    // The left press off every widget left the focus chain empty.
    EXPECT_TRUE(d.gui.focusChain().empty());
}

TEST_F(Input, RecordsOfOtherTypesAreIgnored) {
    in.move(20, 20);
    deliver();
    qk::JoystickInput stick;
    d.gui.inputChannel().push(stick);
    d.gui.inputChannel().push(qk::TimeInput{});
    EXPECT_EQ(deliver().events, Lines{});
    EXPECT_EQ(names(d.gui.hovered()), "a root ");
}

TEST_F(Input, MovesReachTheWidgetsUnderTheCursorAndThoseHoldingAPress) {
    in.move(20, 20).press().release();  // a left press on a; a is hovered
    deliver();
    in.move(80, 80);  // onto root alone
    Logged l = deliver();
    EXPECT_EQ(l.events, (Lines{"a leave", "root filter"}));
    EXPECT_EQ(l.moves, (Lines{"a move 70,70", "root move 80,80"}));
    in.move(150, 150);  // off every widget: a still holds the last left press
    EXPECT_EQ(deliver().moves, (Lines{"a move 140,140", "root move 150,150"}));
    in.move(45, 20).wheel(true);  // a press of the wheel over b, never released
    deliver();
    in.move(80, 80);
    EXPECT_EQ(deliver().moves, (Lines{"a move 70,70", "b move 40,70", "root move 80,80"}));
    in.move(45, 20).press().release().move(90, 90);  // a left press elsewhere frees a
    deliver();
    in.move(150, 150);
    EXPECT_EQ(deliver().moves, (Lines{"b move 110,140", "root move 150,150"}));
    EXPECT_EQ(names(d.gui.pressedWidgets(3)), "b root ") << "the wheel press stays";
    EXPECT_EQ(d.gui.mousePos(), vec2(150, 150));
}

TEST_F(Input, AFilteringWidgetHidesTheOnesBehindItFromEnterEvents) {
    tracer("a").filters = true;
    in.move(15, 15);  // a1, a and root are under the cursor
    EXPECT_EQ(deliver().events, (Lines{"a1 enter", "a1 filter", "a enter", "a filter"}));
    in.move(20, 20);  // off a1, still on a: a hides root, which never entered
    EXPECT_EQ(deliver().events, (Lines{"a1 leave", "a filter"}));
    // A widget that stops the enter event also hides the ones behind it.
    tracer("a").filters = false;
    tracer("b").answer = [](Event& e) { return e.as<MouseEnterEvent>() == nullptr; };
    in.move(45, 15);
    EXPECT_EQ(deliver().events, (Lines{"a leave", "b enter"}));
    EXPECT_EQ(names(d.gui.hovered()), "b root ");
}

TEST_F(Input, KeysGoToTheFocusedWidgetThenOutwardsUntilOneStopsThem) {
    const auto key = [&] {
        in.key(keySymOf('a'), true, 'a');
        return deliver().events;
    };
    EXPECT_EQ(key(), (Lines{"global key 97"})) << "no focus: the global handlers only";
    tracer("a1").grabFocus();
    EXPECT_EQ(names(d.gui.focusChain()), "a1 a root ");
    EXPECT_EQ(key(),
              (Lines{"global key 97", "a1 key 97 down v", "a key 97 down v", "root key 97 down v",
                     "root key 97 down ^", "a key 97 down ^", "a1 key 97 down ^"}));
    // a stops it on the way down: root never sees it, and a gets no way back.
    tracer("a").answer = [](Event& e) { return e.as<KeyboardEvent>() == nullptr; };
    EXPECT_EQ(key(),
              (Lines{"global key 97", "a1 key 97 down v", "a key 97 down v", "a1 key 97 down ^"}));
    // A key handler that moves the focus does not disturb the key on its way.
    tracer("a").answer = {};
    tracer("a1").answer = [&](Event& e) {
        if (e.as<KeyboardEvent>() && e.goingDown) tracer("b").grabFocus();
        return true;
    };
    EXPECT_EQ(key(), (Lines{"global key 97", "a1 key 97 down v", "a1 lose", "a lose", "root lose",
                            "b gain", "root gain", "a key 97 down v", "root key 97 down v",
                            "root key 97 down ^", "a key 97 down ^", "a1 key 97 down ^"}));
    EXPECT_EQ(names(d.gui.focusChain()), "b root ");
}

TEST_F(Input, AClickThatGrabsTheFocusLeavesTheWalkIntact) {
    tracer("a").answer = [&](Event& e) {
        if (e.as<ClickEvent>() && e.goingDown) tracer("b").grabFocus();
        return true;
    };
    in.move(20, 20).press().release();
    const Lines events = deliver().events;
    const auto from = std::find(events.begin(), events.end(), "a click 1 v");
    ASSERT_NE(from, events.end());
    Lines clicks;
    std::copy_if(from, events.end(), std::back_inserter(clicks),
                 [](const std::string& l) { return l.rfind("global", 0) != 0; });
    EXPECT_EQ(clicks, (Lines{"a click 1 v", "a lose", "root lose", "b gain", "root gain",
                             "root click 1 v", "root click 1 ^", "a click 1 ^"}));
    EXPECT_EQ(names(d.gui.focusChain()), "b root ");
}

TEST_F(Input, TheInputStateOutlivesARebuildThatDropsItsWidgets) {
    // b holds a press, a global handler bound to it, the hover and the focus.
    Tracer& b = tracer("b");
    d.gui.globalHandlers.add<MouseButtonEvent>(b.shared_from_this(), [&b](MouseButtonEvent& e) {
        traceLog.push_back(b.name() + " drag " + (e.pressed ? "on" : "done"));
        return !e.pressed;
    });
    in.move(45, 20).press();
    deliver();
    std::weak_ptr<Widget> old = b.weak_from_this();
    d.useConfig("new Tracer root;");  // another configuration: a new tree, the old one dropped
    frame();
    ASSERT_FALSE(old.expired()) << "held by the input state";
    in.key(keySymOf('x'), true).move(80, 80).release();
    const Logged l = deliver();
    EXPECT_THAT(l.events, ::testing::Contains("b key 120 down v"));
    EXPECT_THAT(l.events, ::testing::Contains("b leave"));
    EXPECT_THAT(l.events, ::testing::Contains("b drag done"));
    EXPECT_THAT(l.moves, ::testing::Contains("b move 40,70"));
    // Once left presses elsewhere (the previous focus chain is kept until the next change)
    // and a move have replaced the lists, the old widget is gone.
    in.move(150, 150).press().release().press().release().move(160, 160);
    deliver();
    EXPECT_TRUE(old.expired());
}

}  // namespace
}  // namespace qk::lumera
