/*
 * Checks the input channel by pushing numbered key and mouse records and comparing what the
 * readers were handed with the push order. A record's number travels in its unicode or position.x,
 * and each Recorder writes what it gets into a log shared by the test's readers, so one vector
 * comparison covers reader, type and order. The channel keeps a queue per record type beside an
 * order queue, and several tests look into both to see that they stay in step. Record types must
 * be registered before a channel or reader is built, which the suite set-up does.
 */
#include "qk/input/Input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "qk/core/Startup.hpp"

namespace {

using qk::InputChannel;
using qk::KeyboardInput;
using qk::MouseInput;

// What a reader saw: the record's type and a number the test put into it.
struct Seen {
    int reader;
    char type;  // 'k' or 'm'
    int seq;
    // Compares all three fields, so whole logs can be checked with one EXPECT_EQ.
    bool operator==(const Seen&) const = default;
};
// Lets GoogleTest print a mismatch readably: reader 1 seeing key 2 shows as {1k2}.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{" << s.reader << s.type << s.seq << "}";
}

// The number goes into unicode, the field from which Recorder reads it back.
KeyboardInput key(int seq) {
    KeyboardInput k;
    k.unicode = static_cast<std::uint32_t>(seq);
    return k;
}
// The number goes into position.x, which Recorder logs; the y value is not looked at there.
MouseInput mouse(int seq) {
    MouseInput m;
    m.position = qk::vec2i(seq, -seq);
    return m;
}

// Records everything it is handed into a shared log; mouse records only when asked to.
class Recorder : public qk::InputReader {
public:
    // Keeps a pointer to the log, which must outlive the recorder. The handlers capture this, so
    // the recorder must also stay at its address while a channel can call it.
    Recorder(std::vector<Seen>& log, int id, bool mouseToo = true) : log_(&log), id_(id) {
        setHandler<KeyboardInput>([this](const KeyboardInput& k) {
            // Logs before calling the hook, so a record whose hook throws still shows up in the
            // log. The throwing-reader test counts on that.
            log_->push_back({id_, 'k', static_cast<int>(k.unicode)});
            if (onKey) onKey(k);
        });
        // Without this the table entry for mouse records stays unset, which gives the tests a
        // reader that takes keys alone.
        if (mouseToo)
            setHandler<MouseInput>([this](const MouseInput& m) {
                log_->push_back({id_, 'm', m.position.x});
            });
    }
    std::function<void(const KeyboardInput&)> onKey;

private:
    std::vector<Seen>* log_;
    int id_;
};

class Input : public ::testing::Test {
protected:
    // Runs before any fixture object is made. Channels and readers size their tables by the number
    // of registered types, so registering later would leave them too small.
    static void SetUpTestSuite() {
        qk::addInputModules(qk::startup());
        qk::startup().initAll();
    }
    // Records still queued over all typed queues; must always equal the order queue's length.
    static std::size_t queuedRecords(InputChannel& c) {
        // The casts hold because KeyboardInput is registered as type 0 and MouseInput as type 1,
        // which the registration order test pins. A new order there needs new indices here.
        return static_cast<qk::InputQueueT<KeyboardInput>&>(*c.queues[0]).records.length() +
               static_cast<qk::InputQueueT<MouseInput>&>(*c.queues[1]).records.length();
    }
    std::vector<Seen> log;
};

TEST_F(Input, FreshRecordsHoldTheirInitialValues) {
    const KeyboardInput k;
    EXPECT_EQ(k.modifiers, 0u);
    EXPECT_EQ(k.keySym, qk::KeySym::None);
    EXPECT_EQ(static_cast<std::uint32_t>(k.keySym), 0xFFFFFFu);
    EXPECT_EQ(k.unicode, 0xFFFFu);
    EXPECT_EQ(k.type, KeyboardInput::Down);

    const MouseInput m;
    for (const qk::vec2i& v : {m.position, m.move, m.global}) {
        EXPECT_EQ(v.x, 0);
        EXPECT_EQ(v.y, 0);
    }
    EXPECT_EQ(m.button, 1u);
    EXPECT_EQ(m.type, MouseInput::Move);

    const qk::JoystickInput j;
    // NaN marks an axis without a value. It compares unequal even to itself, so isnan is needed
    // rather than EXPECT_EQ.
    for (float a : j.axes) EXPECT_TRUE(std::isnan(a));
    EXPECT_EQ(j.words[0] | j.words[1], 0u);
    const qk::TimeInput t;
    for (auto b : t.bytes) EXPECT_EQ(b, 0);
}

TEST_F(Input, WheelButtons) {
    struct Case {
        std::uint32_t code;
        bool wheel;
    };
    // Just the single codes 8, 16, 32 and 64 count as wheel buttons. 24 is 8 and 16 together and
    // is refused, so a plain mask test would not do.
    const Case cases[] = {{1, false}, {2, false}, {4, false}, {8, true},    {16, true},
                          {32, true}, {64, true}, {0, false}, {128, false}, {24, false}};
    for (const Case& c : cases) EXPECT_EQ(qk::isWheelButton(c.code), c.wheel) << c.code;
}

TEST_F(Input, TypesAreIndexedInRegistrationOrderOnce) {
    EXPECT_EQ(qk::typeIndex<KeyboardInput>, 0);
    EXPECT_EQ(qk::typeIndex<MouseInput>, 1);
    EXPECT_EQ(qk::typeIndex<qk::JoystickInput>, 2);
    EXPECT_EQ(qk::typeIndex<qk::TimeInput>, 3);
    const auto count = qk::inputTypeCount;
    // Registering a type again must neither give it a new index nor add a second queue factory, or
    // the count and the channel's queues would drift apart.
    qk::registerInputType<MouseInput>();
    EXPECT_EQ(qk::inputTypeCount, count);
    EXPECT_EQ(qk::queueFactories.size(), static_cast<std::size_t>(count));
    InputChannel c;
    EXPECT_EQ(c.queues.size(), static_cast<std::size_t>(count));
}

TEST_F(Input, HandlesOnlySetEntriesInsideTheTable) {
    Recorder r(log, 0, /*mouseToo=*/false);
    ASSERT_EQ(r.handlers.size(), static_cast<std::size_t>(qk::inputTypeCount));
    struct Case {
        std::int32_t index;
        bool handled;
    };
    // Covers both ways of not being handled: 1 and 3 lie inside the table but have no handler,
    // while -1, the type count itself and 1000 lie outside it.
    const Case cases[] = {
        {-1, false}, {0, true}, {1, false}, {3, false}, {qk::inputTypeCount, false}, {1000, false}};
    for (const Case& c : cases) EXPECT_EQ(r.handles(c.index), c.handled) << c.index;
    // Handling a type without an entry does nothing.
    const MouseInput m;
    // Records are passed as a type index and raw bytes, so the span must cover exactly one record
    // of the type that the index names.
    r.handle(1, std::as_bytes(std::span<const MouseInput, 1>(&m, 1)));
    r.consume(1, std::as_bytes(std::span<const MouseInput, 1>(&m, 1)));
    EXPECT_TRUE(log.empty());
}

TEST_F(Input, DrainingAnEmptyChannelCallsNoReader) {
    InputChannel c;
    Recorder r(log, 0);
    c.addReader(r);
    EXPECT_TRUE(c.empty());
    c.dispatchAll();
    EXPECT_TRUE(log.empty());
    // Caught by hand instead of with EXPECT_THROW so that the message can be checked too.
    try {
        c.dispatchOne();
        FAIL() << "no error";
    } catch (const coll::IndexOutOfBoundsException& e) {
        EXPECT_EQ(e.message(), "Index out of bounds");
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(Input, OrderAcrossTypesIsThePushOrder) {
    InputChannel c;
    Recorder r(log, 0);
    c.addReader(r);
    c.push(mouse(1));
    c.push(key(2));
    c.push(mouse(3));
    // Keys and mouse records wait in separate queues, so draining one type after the other would
    // give 1, 3, 2. The order queue is what restores 1, 2, 3.
    c.dispatchAll();
    EXPECT_EQ(log, (std::vector<Seen>{{0, 'm', 1}, {0, 'k', 2}, {0, 'm', 3}}));
}

TEST_F(Input, EveryReaderGetsEveryRecordBeforeItLeavesItsQueue) {
    InputChannel c;
    Recorder first(log, 1);
    Recorder keysOnly(log, 2, /*mouseToo=*/false);
    std::vector<std::size_t> queuedDuringLastReader;
    Recorder last(log, 3);
    // Counts while the record is being handed out, which shows whether it is taken off its queue
    // before or after the readers run.
    last.onKey = [&](const KeyboardInput&) { queuedDuringLastReader.push_back(queuedRecords(c)); };
    c.addReader(first);
    c.addReader(keysOnly);
    c.addReader(last);
    c.addReader(first);  // twice: gets everything twice
    c.push(key(1));
    c.push(mouse(2));
    c.dispatchAll();
    EXPECT_EQ(log, (std::vector<Seen>{{1, 'k', 1},
                                      {2, 'k', 1},
                                      {3, 'k', 1},
                                      {1, 'k', 1},
                                      {1, 'm', 2},
                                      {3, 'm', 2},
                                      {1, 'm', 2}}));
    // While the last reader ran on the key record, that record was still queued beside the
    // mouse record.
    EXPECT_EQ(queuedDuringLastReader, std::vector<std::size_t>{2});
    EXPECT_EQ(queuedRecords(c), 0u);
}

TEST_F(Input, RecordsPushedWhileDrainingArriveInTheSameDrain) {
    InputChannel c;
    Recorder r(log, 0);
    r.onKey = [&](const KeyboardInput& k) {
        // The limit ends the chain: 1 adds 11 and 2 adds 12, but 11 and 12 add nothing. Without it
        // each key would push another and dispatchAll would not come to an end.
        if (k.unicode < 3) c.push(key(static_cast<int>(k.unicode) + 10));
    };
    c.addReader(r);
    c.push(key(1));
    c.push(key(2));
    c.push(mouse(5));
    c.dispatchAll();
    // New records join at the back, so 11 and 12 come after mouse record 5, which was already
    // waiting.
    EXPECT_EQ(log, (std::vector<Seen>{
                       {0, 'k', 1}, {0, 'k', 2}, {0, 'm', 5}, {0, 'k', 11}, {0, 'k', 12}}));
    EXPECT_TRUE(c.empty());
}

TEST_F(Input, ThrowingReaderLeavesLaterRecordsInOrder) {
    InputChannel c;
    Recorder r(log, 0);
    r.onKey = [](const KeyboardInput& k) {
        if (k.unicode == 2) throw std::runtime_error("reader failed");
    };
    Recorder after(log, 1);
    c.addReader(r);
    c.addReader(after);
    c.push(key(1));
    c.push(key(2));
    c.push(mouse(3));
    c.push(key(4));
    // The exception passes through dispatchAll to the caller and stops the drain at key 2, with
    // mouse 3 and key 4 still waiting.
    EXPECT_THROW(c.dispatchAll(), std::runtime_error);
    // The failing record is gone from both queues; the channel stays consistent.
    EXPECT_EQ(c.order.length(), 2u);
    // Must agree with the order queue. If just one of the two had dropped the failing record,
    // later drains would pair types with the wrong records.
    EXPECT_EQ(queuedRecords(c), 2u);
    c.dispatchAll();
    EXPECT_EQ(log, (std::vector<Seen>{{0, 'k', 1},
                                      {1, 'k', 1},
                                      {0, 'k', 2},  // 1 never saw 2
                                      {0, 'm', 3},
                                      {1, 'm', 3},
                                      {0, 'k', 4},
                                      {1, 'k', 4}}));
}

TEST_F(Input, FourHundredRecordsWithoutDrainingKeepTheirOrder) {
    InputChannel c;
    Recorder r(log, 0);
    c.addReader(r);
    struct Step {
        // A running total, not an increment: the second step pushes 127 more to reach 128, and the
        // last one 16 more to reach 400.
        int pushes;
        std::size_t table;
    };
    // The table sizes follow from how many records the deque puts into a block, so a change to its
    // block size or growth rule means new numbers here.
    const Step steps[] = {{1, 2}, {128, 4}, {384, 8}, {400, 8}};
    int pushed = 0;
    for (const Step& s : steps) {
        while (pushed < s.pushes) {
            // Every third record is a key, so both typed queues fill while the order queue grows
            // through all 400.
            if (pushed % 3 == 1)
                c.push(key(pushed));
            else
                c.push(mouse(pushed));
            ++pushed;
        }
        EXPECT_EQ(c.order.tableSize(), s.table) << pushed;
    }
    c.dispatchAll();
    ASSERT_EQ(log.size(), 400u);
    for (int i = 0; i < 400; ++i) EXPECT_EQ(log[static_cast<std::size_t>(i)].seq, i);
}

TEST_F(Input, RandomPushesAndDrainsMatchAReferenceQueue) {
    // Fixed seeds make a failure repeatable with the same standard library. The distributions may
    // give other sequences with another one.
    for (std::uint32_t seed : {7u, 11u, 2024u}) {
        std::mt19937 rng(seed);
        InputChannel c;
        Recorder r(log, 0);
        c.addReader(r);
        std::deque<Seen> expected;
        int seq = 0;
        // The log belongs to the fixture and outlives each seed's channel, so it starts again from
        // empty, in step with checked.
        log.clear();
        std::size_t checked = 0;
        // In the first 250 of each 500 rounds about 6 records come in and up to 4 go out on
        // average, so the backlog grows. In the other 250 about 1.5 come in and it shrinks again.
        for (int round = 0; round < 3000; ++round) {
            // Long stretches of pushing make the ring wrap and then grow.
            const int pushes =
                std::uniform_int_distribution<int>(0, round % 500 < 250 ? 12 : 3)(rng);
            for (int i = 0; i < pushes; ++i) {
                if (std::bernoulli_distribution(0.4)(rng)) {
                    c.push(key(seq));
                    expected.push_back({0, 'k', seq++});
                } else {
                    c.push(mouse(seq));
                    expected.push_back({0, 'm', seq++});
                }
            }
            const int drains = std::uniform_int_distribution<int>(0, 8)(rng);
            // dispatchOne throws on an empty channel, so the loop stops early when there is less
            // to take than was drawn.
            for (int i = 0; i < drains && !c.empty(); ++i) {
                c.dispatchOne();
                // Each dispatchOne must have logged a record; without this check the next line
                // could read past the end of the log.
                ASSERT_LT(checked, log.size());
                ASSERT_EQ(log[checked], expected.front()) << "seed " << seed << " round " << round;
                expected.pop_front();
                ++checked;
            }
            ASSERT_EQ(c.order.length(), expected.size());
            ASSERT_EQ(queuedRecords(c), expected.size());
        }
        // Empties what is left. The log must then grow by exactly the records still in expected,
        // in the same order.
        c.dispatchAll();
        ASSERT_EQ(log.size(), checked + expected.size());
        for (const Seen& s : expected) ASSERT_EQ(log[checked++], s);
    }
}

TEST_F(Input, PushingAnUnregisteredTypeIsAClearError) {
    // A type local to this test, which nothing registers, so the channel has no queue for it.
    struct Unregistered {
        int x = 0;
    };
    InputChannel c;
    try {
        c.push(Unregistered{});
        FAIL() << "no error";
    } catch (const qk::Exception& e) {
        EXPECT_EQ(e.message(), "Input record type is not registered with this channel");
    }
    // The refused push must not leave an entry in the order queue, since no record would stand
    // behind it.
    EXPECT_TRUE(c.empty());
}

TEST_F(Input, SimpleKeyboardReaderTracksHeldKeys) {
    InputChannel c;
    qk::SimpleKeyboardReader keys;
    c.addReader(keys);
    KeyboardInput k;
    k.keySym = qk::KeySym::Escape;
    c.push(k);
    // The same record is changed and pushed again, so this also needs the channel to hold its own
    // copy: Escape must still arrive as Escape.
    k.keySym = qk::keySymOf('a');
    c.push(k);
    k.type = KeyboardInput::Up;
    c.push(k);
    c.dispatchAll();
    // Escape was pressed and not released, a was pressed and released, and Left was not seen at
    // all.
    EXPECT_TRUE(keys.keyDown(qk::KeySym::Escape));
    EXPECT_FALSE(keys.keyDown(qk::keySymOf('a')));
    EXPECT_FALSE(keys.keyDown(qk::KeySym::Left));
}

TEST_F(Input, ConverterStepsBothChannels) {
    InputChannel a, b;
    Recorder ra(log, 1), rb(log, 2);
    a.addReader(ra);
    b.addReader(rb);
    a.push(key(1));
    a.push(key(2));
    b.push(mouse(3));
    b.push(mouse(4));
    qk::InputConverter conv(a, b);
    // One step hands out one record from each channel, first from a and then from b, so two steps
    // empty the two records in each.
    conv.step();
    EXPECT_EQ(log, (std::vector<Seen>{{1, 'k', 1}, {2, 'm', 3}}));
    // Key 2 and mouse 4 are still waiting at this point.
    EXPECT_FALSE(conv.empty());
    conv.step();
    EXPECT_TRUE(conv.empty());
}

}  // namespace
