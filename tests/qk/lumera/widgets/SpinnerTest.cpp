// Spinners and input spinners of the library's test configuration, in frames with scripted
// mouse and keyboard records.
#include "qk/lumera/widgets/Spinner.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "WidgetDriver.hpp"
#include "qk/lumera/widgets/InputArea.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera {
namespace {

using test::errorMessage;
using ::testing::HasSubstr;

constexpr std::uint32_t none = InputArea::noCharacter;

class Spinners : public ::testing::Test {
protected:
    // One of each kind the tests use, one below the other; count's and small's changes are
    // written down.
    Spinners() {
        d.useLibraryConfig(R"(
new VBox main {
    new IntSpinner count;
    new UbyteSpinner small;
    new IntInputSpinner amount;
    new FloatInputSpinner share;
})");
        frame();
        count().listeners.push_back([this](std::int32_t c) {
            countChanges.push_back(c);
            countHeld.push_back(count().holdTime());
        });
        small().listeners.push_back([this](ubyte c) { smallChanges.push_back(c); });
    }

    Spinner<std::int32_t>& count() { return d.widget<Spinner<std::int32_t>>("main.count"); }
    Spinner<ubyte>& small() { return d.widget<Spinner<ubyte>>("main.small"); }
    InputSpinner<std::int32_t>& amount() {
        return d.widget<InputSpinner<std::int32_t>>("main.amount");
    }
    InputSpinner<float>& share() { return d.widget<InputSpinner<float>>("main.share"); }

    void frame(double seconds = 0.05) { d.quietFrame({}, seconds); }
    void moveTo(const Widget& w) {
        const vec2 at = w.globalOffset() + w.size() * 0.5f;
        in.move(static_cast<int>(at.x), static_cast<int>(at.y));
    }
    // A click on a button, press and release in one frame.
    void click(GenericButton& b) {
        moveTo(b);
        in.press().release();
        frame();
    }
    // Presses a button for frames of dt until it has been held for seconds; answers the
    // changes made meanwhile. The release comes with the next frame.
    std::vector<std::int32_t> hold(GenericButton& b, double seconds, double dt = 0.05) {
        countChanges.clear();
        countHeld.clear();
        moveTo(b);
        in.press();
        for (double t = 0; t + dt / 2 < seconds; t += dt) frame(dt);
        return countChanges;
    }
    void release() {
        in.release();
        frame();
    }
    void key(KeySym k, bool down, std::uint32_t character = none, std::uint32_t mods = 0) {
        in.key(k, down, character, mods);
    }
    void type(KeySym k, std::uint32_t character = none) {
        key(k, true, character);
        key(k, false, character);
        frame();
    }
    void typeText(std::string_view s) {
        for (const char c : s) type(keySymOf(c), static_cast<unsigned char>(c));
    }
    // Focus on an input spinner's field, by a click on it (which selects its text).
    void focusField(InputArea& field) {
        const vec2 at = field.globalOffset() + vec2(2, 2);
        in.move(static_cast<int>(at.x), static_cast<int>(at.y)).press().release();
        frame();
    }

    test::WidgetDriver d;
    test::InputInjector in{d.gui};
    std::vector<std::int32_t> countChanges;
    std::vector<float> countHeld;  // how long the hold had lasted at each change
    std::vector<ubyte> smallChanges;
};

TEST_F(Spinners, TheDefaultsOfTheTypes) {
    EXPECT_EQ(d.gui.getProperty<std::int32_t>("main.count.min"), INT_MIN);
    EXPECT_EQ(d.gui.getProperty<std::int32_t>("main.count.max"), INT_MAX);
    EXPECT_EQ(d.gui.getProperty<std::int32_t>("main.count.baseIncrement"), 1);
    EXPECT_FLOAT_EQ(d.gui.getProperty<float>("main.count.scaleAccel"), 0.0002f);
    EXPECT_FLOAT_EQ(d.gui.getProperty<float>("main.count.repeatWait"), 0.1f);
    EXPECT_FLOAT_EQ(d.gui.getProperty<float>("main.count.repeatFactor"), 3.0f);
    EXPECT_FLOAT_EQ(d.gui.getProperty<float>("main.count.repeatAccel"), 1.5f);
    EXPECT_EQ(d.gui.getProperty<ubyte>("main.small.max"), 255);
    Spinner<float>& f = share().spinner();
    EXPECT_EQ(f.min(), -3.4028235e38f);
    EXPECT_EQ(f.max(), 3.4028235e38f);
    EXPECT_FLOAT_EQ(f.baseIncrement(), 0.01f);
    EXPECT_FLOAT_EQ(f.scaleAccel(), 0.02f);
    EXPECT_EQ(f.value(), 0.0f);
    EXPECT_EQ(count().widgetTypeName(), "IntSpinner");
    EXPECT_EQ(share().spinner().widgetTypeName(), "FloatSpinner");
    // The buttons are the spinner's own parts now.
    EXPECT_EQ(count().getSub("button1"), nullptr);
    EXPECT_EQ(count().getSub("button2"), nullptr);
}

TEST_F(Spinners, AClickStepsOnceUnlessTheStepWouldLeaveTheLimits) {
    struct Case {
        const char* what;
        bool isSmall;
        std::int64_t value, increment;
        bool up;
        std::int64_t after;
    };
    const Case cases[] = {
        {"ubyte 250 up by 10", true, 250, 10, true, 250},
        {"ubyte 245 up by 10", true, 245, 10, true, 255},
        {"ubyte 3 down by 10", true, 3, 10, false, 3},
        {"ubyte 0 down by 1", true, 0, 1, false, 0},
        {"ubyte 5 down by 1", true, 5, 1, false, 4},
        {"int at INT_MAX up", false, INT_MAX, 1, true, INT_MAX},
        {"int at INT_MIN down", false, INT_MIN, 1, false, INT_MIN},
        {"int 7 up by -3", false, 7, -3, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.isSmall) {
            small()
                .value(static_cast<ubyte>(c.value))
                .baseIncrement(static_cast<ubyte>(c.increment));
            smallChanges.clear();
            click(c.up ? small().button2() : small().button1());
            EXPECT_EQ(small().value(), c.after);
            EXPECT_EQ(smallChanges.size(), c.after != c.value ? 1u : 0u);
        } else {
            count()
                .value(static_cast<std::int32_t>(c.value))
                .baseIncrement(static_cast<std::int32_t>(c.increment));
            countChanges.clear();
            click(c.up ? count().button2() : count().button1());
            EXPECT_EQ(count().value(), c.after);
            EXPECT_EQ(countChanges.size(), c.after != c.value ? 1u : 0u);
        }
    }
    // A down step of a ubyte reaches the listeners as the change modulo 256.
    EXPECT_EQ(smallChanges, std::vector<ubyte>{255});
}

TEST_F(Spinners, HoldingTheIncrementGrowsFasterWithTheTimeHeld) {
    const std::vector<std::int32_t> changes = hold(count().button2(), 1.1, 0.02);
    release();
    ASSERT_FALSE(changes.empty());
    // The first step (of 0: it counts all the same) once the repeat wait is over.
    EXPECT_NEAR(countHeld.front(), 0.1f, 0.021f);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const float held = countHeld[i];
        SCOPED_TRACE(held);
        // Around the thresholds (0.48, 0.76 and 1 s at small values) either answer will do.
        if (held <= 0.48f) {
            EXPECT_EQ(changes[i], 0);
        } else if (held >= 0.5f && held <= 0.74f) {
            EXPECT_EQ(changes[i], 1);
        } else if (held >= 0.78f && held <= 0.98f) {
            EXPECT_EQ(changes[i], 2);
        } else if (held >= 1.0f) {
            EXPECT_EQ(changes[i], 3);
        }
    }
    EXPECT_GE(countHeld.back(), 1.08f);
    const std::int32_t reached = count().value();
    frame();
    EXPECT_EQ(count().value(), reached);  // released: the hold is over
    EXPECT_EQ(count().holdTime(), 0.0f);
}

TEST_F(Spinners, APressBetweenTheClickTimeAndTheFirstWholeStepChangesNothing) {
    hold(count().button2(), 0.4);
    release();
    EXPECT_EQ(count().value(), 0);
    EXPECT_FALSE(count().button2().active());
}

TEST_F(Spinners, AClickStepsWhenThePressWasShorterThanAThirdOfASecond) {
    hold(count().button2(), 0.25);
    release();
    EXPECT_EQ(count().value(), 1);
    hold(count().button2(), 0.35);
    release();
    EXPECT_EQ(count().value(), 1);  // held too long for a click, too short for a whole step
    hold(count().button1(), 0.25);
    release();
    EXPECT_EQ(count().value(), 0);
}

TEST_F(Spinners, AHoldAmountBeyondTheIntRangeIsClampedToIt) {
    // Held past the click time, so that the release adds no step of its own.
    count().repeatFactor(1e12f);
    EXPECT_EQ(hold(count().button2(), 0.35), (std::vector<std::int32_t>{INT_MAX}));
    release();
    EXPECT_EQ(count().value(), INT_MAX);
    count().value(0);
    EXPECT_EQ(hold(count().button1(), 0.35), (std::vector<std::int32_t>{-INT_MAX}));
    release();
    EXPECT_EQ(count().value(), -INT_MAX);
}

TEST_F(Spinners, TheKeysStepPerPressOnlyWithinTheRepeatWait) {
    count().grabFocus();
    key(KeySym::Up, true);
    frame();
    EXPECT_EQ(count().value(), 1);
    EXPECT_TRUE(count().upKeyHeld());
    key(KeySym::Up, true);  // the keyboard's repeat, 0.05 s into the hold
    frame();
    EXPECT_EQ(count().value(), 2);
    key(KeySym::Up, true);  // 0.1 s: the hold has taken over
    frame();
    EXPECT_EQ(count().value(), 2);
    key(KeySym::Up, false);
    frame();
    EXPECT_FALSE(count().upKeyHeld());
    EXPECT_EQ(count().holdTime(), 0.0f);
    key(KeySym::Down, true);
    key(KeySym::Down, false);
    frame();
    EXPECT_EQ(count().value(), 1);
}

TEST_F(Spinners, HoldingBothSidesChangesNothingWhileFramesAreShorterThanTheRepeatWait) {
    count().grabFocus();
    key(KeySym::Up, true);
    key(KeySym::Down, true);  // a step up and a step down at the press
    frame();
    EXPECT_EQ(countChanges, (std::vector<std::int32_t>{1, -1}));
    countChanges.clear();
    for (int i = 0; i < 40; ++i) frame(0.05);
    EXPECT_EQ(count().value(), 0);
    EXPECT_TRUE(countChanges.empty());
    key(KeySym::Up, false);
    key(KeySym::Down, false);
    frame();

    // The decrement button held with the mouse and Up with the keyboard: the key's step at
    // its press, and the click's at the release (the hold kept restarting, so it stayed
    // short), and nothing between.
    moveTo(count().button1());
    in.press();
    key(KeySym::Up, true);
    frame();
    EXPECT_EQ(count().value(), 1);
    for (int i = 0; i < 40; ++i) frame(0.05);
    EXPECT_EQ(count().value(), 1);
    key(KeySym::Up, false);
    release();
    EXPECT_EQ(count().value(), 0);

    // Both buttons pressed (the second press handed to its button directly, as one pointer
    // cannot make it): nothing changes until the release ends both.
    for (GenericButton* b : {&count().button1(), &count().button2()}) {
        MouseButtonEvent press(vec2(1, 1), true, 1);
        b->handleMouseButton(press);
    }
    ASSERT_TRUE(count().button1().active() && count().button2().active());
    countChanges.clear();
    for (int i = 0; i < 40; ++i) frame(0.05);
    EXPECT_TRUE(countChanges.empty());
    EXPECT_EQ(count().value(), 0);
    release();
    EXPECT_FALSE(count().button1().active() || count().button2().active());
}

TEST_F(Spinners, HandlersActOnlyInTheirDirectionAndNotOnAClickStoppedInFront) {
    struct Case {
        const char* what;
        bool goingDown, stopped;
        bool acts;
    };
    const Case cases[] = {
        {"a click on its way down", true, false, false},
        {"a click on its way up", false, false, true},
        {"a click stopped on its way down", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        count().value(0);
        ClickEvent click(vec2(1, 1), 1);
        click.goingDown = c.goingDown;
        click.stopped = c.stopped;
        count().button2().handleEvent(click);
        EXPECT_EQ(count().value(), c.acts ? 1 : 0);
    }
    for (const bool goingDown : {true, false}) {
        SCOPED_TRACE(goingDown ? "a key on its way down" : "a key on its way up");
        count().value(0);
        KeyboardEvent up(KeySym::Up, true, none, 0);
        up.goingDown = goingDown;
        EXPECT_EQ(count().handleEvent(up), goingDown);  // every key stops on the way up
        EXPECT_EQ(count().value(), goingDown ? 0 : 1);
        KeyboardEvent released(KeySym::Up, false, none, 0);
        count().handleEvent(released);
    }
    // An input spinner passes keys on its way down, but for Return.
    for (const KeySym k : {KeySym::Return, keySymOf('x'), KeySym::Up}) {
        KeyboardEvent e(k, true, none, 0);
        e.goingDown = true;
        EXPECT_EQ(amount().handleEvent(e), k != KeySym::Return);
        KeyboardEvent r(k, false, none, 0);
        r.goingDown = true;
        amount().handleEvent(r);
    }
    EXPECT_EQ(amount().spinner().value(), 0);  // Up went to its spinner on the way down only
    // The hold runs on the time update's way down only.
    count().grabFocus();
    key(KeySym::Up, true);
    frame();
    const float held = count().holdTime();
    TimeUpdateEvent upward(0.5f);
    count().handleEvent(upward);
    EXPECT_EQ(count().holdTime(), held);
    TimeUpdateEvent downward(0.5f);
    downward.goingDown = true;
    count().handleEvent(downward);
    EXPECT_GT(count().holdTime(), held);
}

TEST_F(Spinners, TheValueSetterDoesNotClampAndWrapsTheChange) {
    d.gui.setProperty<std::int32_t>("main.count.max", 10);
    d.gui.setProperty<std::int32_t>("main.count.value", 10);
    countChanges.clear();
    d.gui.setProperty<std::int32_t>("main.count.value", 1000);
    EXPECT_EQ(count().value(), 1000);
    EXPECT_EQ(countChanges, std::vector<std::int32_t>{990});
    count().value(INT_MIN);
    countChanges.clear();
    count().value(1000);
    EXPECT_EQ(countChanges,
              std::vector<std::int32_t>{static_cast<std::int32_t>(1000LL - INT_MIN - (1LL << 32))});
    // A step from beyond the limits is refused.
    click(count().button2());
    EXPECT_EQ(count().value(), 1000);
}

TEST_F(Spinners, AnInputSpinnersTextStaysEmptyUntilTheValueFirstChanges) {
    EXPECT_EQ(amount().input().textAsUtf8(), "");
    EXPECT_EQ(d.gui.getProperty<std::int32_t>("main.amount.value"), 0);
    d.gui.setProperty<std::int32_t>("main.amount.value", -42);
    EXPECT_EQ(amount().spinner().value(), -42);
    EXPECT_EQ(amount().input().textAsUtf8(), "-42");
    click(amount().spinner().button2());
    EXPECT_EQ(amount().input().textAsUtf8(), "-41");
    EXPECT_EQ(amount().spinner().widgetTypeName(), "IntSpinner");
}

TEST_F(Spinners, TypingIntoAnIntInputSpinner) {
    InputArea& field = amount().input();
    amount().spinner().min(0).max(100);
    focusField(field);
    // The way up reaches the input spinner before the field, which then inserts the
    // character: the value follows at the release.
    key(keySymOf('1'), true, '1');
    frame();
    EXPECT_EQ(field.textAsUtf8(), "1");
    EXPECT_EQ(amount().value(), 0);
    key(keySymOf('1'), false, '1');
    frame();
    EXPECT_EQ(amount().value(), 1);
    typeText("2");
    EXPECT_EQ(amount().value(), 12);
    EXPECT_EQ(field.textAsUtf8(), "12");
    EXPECT_EQ(field.caret, 2);  // as typed, not written again
    // Text that is no number, or one beyond the limits, is replaced by the value.
    typeText("abc");
    EXPECT_EQ(field.textAsUtf8(), "12");
    EXPECT_EQ(amount().value(), 12);
    type(KeySym::End);
    typeText("5");
    EXPECT_EQ(field.textAsUtf8(), "12");
    // A cleared field changes nothing.
    type(KeySym::End);
    key(KeySym::Home, true, none, 1);
    key(KeySym::Home, false, none, 1);
    type(KeySym::BackSpace);
    EXPECT_EQ(field.textAsUtf8(), "");
    EXPECT_EQ(amount().value(), 12);
    // Up and Down reach the spinner while the field has the focus.
    type(KeySym::Up);
    EXPECT_EQ(amount().value(), 13);
    EXPECT_EQ(field.textAsUtf8(), "13");
}

TEST_F(Spinners, ReturnStopsBeforeTheFieldButTabAndEscapeGoIn) {
    InputArea& field = amount().input();
    amount().value(12);
    focusField(field);
    type(KeySym::Home);
    type(KeySym::Return, '\r');
    EXPECT_EQ(field.textAsUtf8(), "12");
    type(KeySym::Tab, '\t');
    EXPECT_EQ(field.textAsUtf8(), "\t12");  // a leading blank: the number still reads
    EXPECT_EQ(amount().value(), 12);
    type(KeySym::Escape, 0x1B);  // inserted, then no number: written again
    EXPECT_EQ(field.textAsUtf8(), "12");
}

TEST_F(Spinners, AFloatShowsTwoDecimalsAndReadsThemBack) {
    focusField(share().input());
    d.gui.setProperty<float>("main.share.value", 0.333f);
    EXPECT_EQ(share().input().textAsUtf8(), "0.33");
    EXPECT_EQ(share().value(), 0.333f);
    // The next key event that reaches it on the way up reads the text back.
    key(KeySym::Shift_L, true, none, 1);
    frame();
    EXPECT_EQ(share().value(), 0.33f);
}

TEST(SpinnerDefinitions, MissingPartsAndAnUnlinkedValueAreErrorsNamingThem) {
    const auto made = [](std::string_view text) {
        test::WidgetDriver d;
        d.useConfig(text);
        return errorMessage([&] { d.quietFrame(); });
    };
    const std::string buttons = "widget SpinnerButton { new Dummy arrow; }\n";
    EXPECT_EQ(made(buttons + R"(
widget Spinner { new SpinnerButton down; button1 = sub(down); }
new IntSpinner lone;)"),
              "Custom widget 'IntSpinner' has no part 'button2': its definition must expose one "
              "with button2 = sub(<inner widget>);");
    EXPECT_THAT(
        made(buttons + R"(
widget Spinner { new SpinnerButton a; new Dummy b; button1 = sub(a); button2 = sub(b); }
new FloatSpinner lone;)"),
        HasSubstr("the part 'button2' is a qk.lumera.Dummy, not a qk.lumera.GenericButton"));
    EXPECT_EQ(made("new DoubleSpinner lone;"), "Custom widget 'Spinner' not defined in the config");

    test::WidgetDriver d;
    d.useConfig(buttons + R"(
widget Spinner { new SpinnerButton a; new SpinnerButton b; button1 = sub(a); button2 = sub(b); }
widget InputSpinner { new InputArea f; new Spinner s; input = sub(f); spinner = sub(s); }
new UbyteInputSpinner unlinked;)");
    d.quietFrame();
    EXPECT_EQ(errorMessage([&] { d.gui.getProperty<ubyte>("unlinked.value"); }),
              "Property 'value' of a qk.lumera.InputSpinner<unsigned char> is not linked to "
              "anything");
    EXPECT_THAT(errorMessage([&] { d.gui.setProperty<ubyte>("unlinked.value", 1); }),
                HasSubstr("is not linked for writing"));
}

}  // namespace
}  // namespace qk::lumera
