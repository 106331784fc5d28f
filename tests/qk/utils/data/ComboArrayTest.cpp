/*
 * Checks an array that keeps up to 32 elements inside itself and moves to a counted heap buffer
 * beyond that. The tests append known sequences, compare size, capacity and content, and use the
 * byte counter of qk::Memory to see when a buffer is taken, shared out by copying, handed over by
 * moving or released.
 */
#include "qk/utils/data/ComboArray.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "qk/utils/Memory.hpp"

namespace {

using Array = qk::ComboArray<std::int32_t>;

// The array must hold 0, 1, 2 and so on up to n - 1. A failed ASSERT leaves only this helper; the
// calling test goes on.
void expectInOrder(const Array& a, std::size_t n) {
    ASSERT_EQ(a.size(), n);
    const auto d = a.data();
    ASSERT_EQ(d.size(), n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(d[i], static_cast<std::int32_t>(i)) << i;
}

TEST(ComboArray, StaysInlineThenSpillsAndDoubles) {
    const std::size_t base = qk::Memory::bytesInUse();
    Array a;
    EXPECT_TRUE(a.empty());
    const struct {
        std::size_t count;  // elements after appending up to here
        bool inlined;
        std::size_t capacity;
    } steps[] = {
        {1, true, 32},    {32, true, 32},    {33, false, 64},   {64, false, 64},
        {65, false, 128}, {128, false, 128}, {129, false, 256},
    };
    // The array is not reset between steps, so each row continues from the one before: the 33rd
    // element takes 64 * 4 = 256 bytes, the 65th doubles that.
    for (const auto& s : steps) {
        while (a.size() < s.count) a.append(static_cast<std::int32_t>(a.size()));
        EXPECT_EQ(a.isInline(), s.inlined) << s.count;
        EXPECT_EQ(a.capacity(), s.capacity) << s.count;
        EXPECT_EQ(qk::Memory::bytesInUse(), base + (s.inlined ? 0 : s.capacity * 4)) << s.count;
        expectInOrder(a, s.count);
    }
    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(a.isInline());
    EXPECT_EQ(qk::Memory::bytesInUse(), base);  // spilled, then cleared: nothing held

    // It starts inline again.
    a.appendAll({0, 1, 2});
    EXPECT_TRUE(a.isInline());
    expectInOrder(a, 3);
    a.clear();
    EXPECT_TRUE(a.empty());
}

TEST(ComboArray, CopyMoveAndDestructionKeepTheCount) {
    const std::size_t base = qk::Memory::bytesInUse();
    {
        Array spilled;
        for (std::int32_t i = 0; i < 40; ++i) spilled.append(i);
        Array small;
        small.appendAll({0, 1});

        // Forty elements need a capacity of 64, and the copy gets a buffer of its own, hence two
        // times 256 bytes.
        Array copy = spilled;
        expectInOrder(copy, 40);
        EXPECT_EQ(qk::Memory::bytesInUse(), base + 2 * 64 * 4);
        // The move hands the buffer over: the count stays the same and the source is empty.
        Array moved = std::move(copy);
        expectInOrder(moved, 40);
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(qk::Memory::bytesInUse(), base + 2 * 64 * 4);
        // Assigning an inline array over a spilled one releases the target's buffer, leaving only
        // that of spilled.
        moved = small;
        expectInOrder(moved, 2);
        EXPECT_EQ(qk::Memory::bytesInUse(), base + 64 * 4);
        Array movedSmall = std::move(small);
        expectInOrder(movedSmall, 2);
        // The values 0 and 1 land at places 40 and 41, within the capacity of 64.
        spilled.appendAll(movedSmall.data());
        EXPECT_EQ(spilled.size(), 42u);
        EXPECT_EQ(spilled.data()[41], 1);
    }
    EXPECT_EQ(qk::Memory::bytesInUse(), base);
}

}  // namespace
