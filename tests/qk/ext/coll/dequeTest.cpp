/*
 * Checks coll::Deque, a queue kept in a ring of blocks with 128 slots each. Elements are pushed at
 * the back and taken at the front, and the table of blocks doubles as the queue gets longer. The
 * tests look at tableSize() and head() to pin down when it grows and where the elements move, and
 * compare long runs with std::deque.
 */
#include "qk/ext/coll/deque.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <random>

namespace {

using coll::Deque;

TEST(Deque, EmptyReadsRaiseIndexOutOfBounds) {
    Deque<std::int32_t> d;
    // The second round starts after a push and a take, so a deque that has become empty must
    // behave like a new one.
    for (int round = 0; round < 2; ++round) {
        try {
            d.takeFront();
            FAIL() << "no error";
        } catch (const coll::IndexOutOfBoundsException& e) {
            EXPECT_EQ(e.message(), "Index out of bounds");
            EXPECT_STREQ(e.typeName(), "coll.share.IndexOutOfBoundsException");
        }
        EXPECT_THROW(d.front(), coll::IndexOutOfBoundsException);
        EXPECT_EQ(d.length(), 0u);
        d.pushBack(7);
        EXPECT_EQ(d.takeFront(), 7);
    }
    EXPECT_EQ(coll::IndexOutOfBoundsException("other text").message(), "other text");
}

TEST(Deque, TableGrowsAtTheFirstThe128thAndThe384thPush) {
    Deque<std::int32_t> d;
    EXPECT_EQ(d.tableSize(), 0u);
    // A table of t blocks doubles when the length reaches (t - 1) * 128: at 128 for two blocks and
    // at 384 for four. The steps sit on both sides of these limits.
    struct Step {
        int pushesSoFar;
        std::size_t table;
    };
    // Table size after the given number of pushes.
    const Step steps[] = {{1, 2}, {127, 2}, {128, 4}, {383, 4}, {384, 8}, {400, 8}};
    int pushed = 0;
    for (const Step& s : steps) {
        while (pushed < s.pushesSoFar) d.pushBack(pushed++);
        EXPECT_EQ(d.tableSize(), s.table) << "after " << pushed << " pushes";
    }
    for (int i = 0; i < 400; ++i) ASSERT_EQ(d.takeFront(), i);
    EXPECT_EQ(d.length(), 0u);
}

TEST(Deque, GrowthWhileWrappedMovesTheHeadPartUp) {
    Deque<std::int32_t> d;
    // Walk the head into the second block of a two-block ring, then wrap.
    int next = 0, expect = 0;
    // The length never exceeds 1 here, so the table stays at two blocks while the head moves on to
    // slot 200.
    for (int i = 0; i < 200; ++i) {
        d.pushBack(next++);
        EXPECT_EQ(d.takeFront(), expect++);
    }
    ASSERT_EQ(d.tableSize(), 2u);
    ASSERT_EQ(d.head(), 200u);
    while (d.length() < 127) d.pushBack(next++);  // 56 at the end, 71 wrapped to the front
    ASSERT_EQ(d.tableSize(), 2u);
    // The head part fills slots 200 to 255 and the rest slots 0 to 70.
    d.pushBack(next++);  // the 128th element: the table doubles while wrapped
    EXPECT_EQ(d.tableSize(), 4u);
    // The head part moves up by the two added blocks, to slots 456 to 511, so it still ends at the
    // end of the ring and runs on into slot 0.
    EXPECT_EQ(d.head(), 200u + 2u * 128u);
    for (int i = 0; i < 300; ++i) d.pushBack(next++);  // a burst that grows it again
    // The length is now 428, past the limit of 384 for four blocks.
    EXPECT_EQ(d.tableSize(), 8u);
    while (d.length() > 0) ASSERT_EQ(d.takeFront(), expect++);
    EXPECT_EQ(expect, next);
}

TEST(Deque, TakenSlotsKeepNothingOfTheirElement) {
    // A slot that kept its element would keep what the element owns alive.
    Deque<std::shared_ptr<int>> d;
    auto owned = std::make_shared<int>(3);
    for (int i = 0; i < 3; ++i) d.pushBack(owned);
    // The local pointer and three slots.
    EXPECT_EQ(owned.use_count(), 4);
    EXPECT_EQ(*d.front(), 3);
    // The returned pointers die at once, so a count above 1 afterwards could only come from the
    // slots.
    for (int i = 0; i < 3; ++i) d.takeFront();
    EXPECT_EQ(owned.use_count(), 1);
}

TEST(Deque, RandomPushesAndTakesMatchAReferenceQueue) {
    // Fixed seeds, so a failure can be repeated.
    for (std::uint32_t seed : {1u, 2u, 3u, 42u, 977u}) {
        std::mt19937 rng(seed);
        Deque<std::int32_t> d;
        std::deque<std::int32_t> ref;
        std::int32_t next = 0;
        for (int op = 0; op < 20000; ++op) {
            // Phases of mostly pushing and mostly taking, so the ring wraps and grows.
            const bool pushPhase = (op / 700) % 2 == 0;
            // Seven in ten operations push in a push phase and three in ten in the other. A push
            // adds up to 40 elements while a take removes one.
            const bool push = std::uniform_int_distribution<int>(0, 9)(rng) < (pushPhase ? 7 : 3);
            if (push) {
                const int burst = std::uniform_int_distribution<int>(1, 40)(rng);
                for (int i = 0; i < burst; ++i) {
                    d.pushBack(next);
                    ref.push_back(next++);
                }
            } else if (ref.empty()) {
                ASSERT_THROW(d.takeFront(), coll::IndexOutOfBoundsException);
            } else {
                // Reading the front must not remove it: the take that follows has to give the same
                // element.
                ASSERT_EQ(d.front(), ref.front()) << "seed " << seed << " op " << op;
                ASSERT_EQ(d.takeFront(), ref.front()) << "seed " << seed << " op " << op;
                ref.pop_front();
            }
            ASSERT_EQ(d.length(), ref.size());
        }
        // Index 0 is the front, wherever the head is in the ring.
        for (std::size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(d.at(i), ref[i]);
    }
}

}  // namespace
