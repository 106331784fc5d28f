#include "qk/lumera/widgets/KeyRepeat.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace qk::lumera {
namespace {

const RepeatKey keyA{keySymOf('a'), U'a', 0};
const RepeatKey shiftedA{keySymOf('a'), U'A', 1};

struct Timeline : ::testing::Test {
    // Lets frames of dt pass up to time t (seconds since the press) and answers the repeats
    // made so far.
    int until(float t, float dt = 0.01f) {
        while (now + dt / 2 < t) {
            now += dt;
            repeat.advance(dt, [&](const RepeatKey& k) { fired.push_back(k); });
        }
        return static_cast<int>(fired.size());
    }

    KeyRepeat repeat;
    std::vector<RepeatKey> fired;
    float now = 0;
};

TEST_F(Timeline, RepeatsHalfASecondAfterThePressThenTwentyTimesASecond) {
    EXPECT_FALSE(repeat.repeating());
    EXPECT_EQ(until(1.0f), 0);  // nothing held: time passes without repeats
    now = 0;
    repeat.press(keyA);
    EXPECT_TRUE(repeat.repeating());
    EXPECT_EQ(until(0.49f), 0);
    EXPECT_NEAR(repeat.delay(), 0.49f, 1e-4f);
    EXPECT_EQ(until(0.54f), 0);
    EXPECT_EQ(repeat.delay(), KeyRepeat::firstDelay);  // capped from here on
    EXPECT_EQ(until(0.56f), 1);
    EXPECT_EQ(until(0.61f), 2);
    EXPECT_EQ(until(0.74f), 4);
    EXPECT_EQ(until(1.03f), 10);
    for (const RepeatKey& k : fired) EXPECT_EQ(k.unicode, U'a');
}

TEST_F(Timeline, ALongFrameMakesEveryRepeatThatFellDue) {
    repeat.press(keyA);
    repeat.advance(0.77f, [&](const RepeatKey& k) { fired.push_back(k); });
    EXPECT_EQ(fired.size(), 5u);
    EXPECT_NEAR(repeat.accum(), 0.02f, 1e-4f);
    // A negative or NaN step does not make repeats of its own.
    repeat.advance(-3.0f, [&](const RepeatKey& k) { fired.push_back(k); });
    EXPECT_EQ(fired.size(), 5u);
}

TEST_F(Timeline, AHandlerThatStopsTheRepeatGetsNoMoreCalls) {
    repeat.press(keyA);
    int calls = 0;
    repeat.advance(2.0f, [&](const RepeatKey&) {
        ++calls;
        repeat.stop();
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(repeat.repeating());
}

TEST_F(Timeline, ANewPressRestartsTheHoldWithTheNewKey) {
    repeat.press(keyA);
    EXPECT_EQ(until(0.62f), 2);
    const RepeatKey keyB{keySymOf('b'), U'b', 0};
    repeat.press(keyB);
    EXPECT_EQ(repeat.delay(), 0.0f);
    EXPECT_EQ(until(1.11f), 2);  // 0.49 s into the new hold
    EXPECT_EQ(until(1.18f), 3);
    EXPECT_EQ(fired.back().keySym, keySymOf('b'));
}

struct ReleaseCase {
    const char* what;
    RepeatKey released;
    bool keepsRepeating;
};

TEST(KeyRepeat, ReleaseStopsForTheRepeatKeyOrOtherModifiersOnly) {
    const ReleaseCase cases[] = {
        {"the repeat key", keyA, false},
        {"another key with the same modifiers", {keySymOf('x'), U'x', 0}, true},
        {"another key with other modifiers", {keySymOf('x'), U'x', 0x40}, false},
        {"the repeat key's symbol with another character", {keySymOf('a'), U'b', 0}, true},
        {"the repeat key's character with another symbol", {KeySym::F1, U'a', 0}, true},
        {"the repeat key with other modifiers", {keySymOf('a'), U'a', 0x100}, false},
        {"a Shift key", {KeySym::Shift_L, 0xFFFF, 1}, false},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.what);
        KeyRepeat r;
        r.press(keyA);
        r.release(c.released);
        EXPECT_EQ(r.repeating(), c.keepsRepeating);
    }
    // A shifted letter repeating: a release that still carries the Shift bit keeps it, the
    // letter's own release stops it whatever its modifiers.
    KeyRepeat r;
    r.press(shiftedA);
    r.release({KeySym::Shift_L, 0xFFFF, 1});  // Shift still among the modifiers
    EXPECT_TRUE(r.repeating());
    r.release({keySymOf('a'), U'A', 0});
    EXPECT_FALSE(r.repeating());
    r.stop();
    EXPECT_TRUE(std::isnan(r.delay()) && std::isnan(r.accum()));
}

}  // namespace
}  // namespace qk::lumera
