/*
 * Checks the byte counter and the buffer helpers of qk::Memory through spans whose size is the
 * capacity, not the filled length. The counter may already hold bytes from elsewhere, so the
 * counting tests read it first as base and compare later readings with base plus the bytes they
 * expect to hold. A span frees nothing by itself, so those tests release what they allocated
 * before the last comparison. The append tests work on a local char array instead and check which
 * part of it was used.
 */
#include "qk/utils/Memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <string_view>

namespace {

namespace Memory = qk::Memory;

std::span<const char> bytes(std::string_view s) { return {s.data(), s.size()}; }

TEST(Memory, BytesInUseFollowsEveryBuffer) {
    const std::size_t base = Memory::bytesInUse();
    std::span<std::int32_t> a;
    Memory::alloc(a, 10, true);
    EXPECT_EQ(Memory::bytesInUse(), base + 40);
    for (auto v : a) EXPECT_EQ(v, 0);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::int32_t>(i) + 1;

    Memory::realloc(a, 25, true);
    EXPECT_EQ(Memory::bytesInUse(), base + 100);
    EXPECT_EQ(a.size(), 25u);
    EXPECT_EQ(a[9], 10);                                            // kept
    for (std::size_t i = 10; i < 25; ++i) EXPECT_EQ(a[i], 0) << i;  // filled

    // Shrinking gives memory back at once: 25 elements to 5 takes the count from 100 bytes to 20,
    // and the first five values survive.
    Memory::realloc(a, 5, false);
    EXPECT_EQ(Memory::bytesInUse(), base + 20);
    EXPECT_EQ(a[4], 5);

    std::span<double> d;
    Memory::realloc(d, 3, false);  // an empty buffer is allocated anew
    EXPECT_EQ(Memory::bytesInUse(), base + 20 + 24);
    Memory::realloc(d, 0, false);  // and a count of 0 frees it
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(Memory::bytesInUse(), base + 20);

    Memory::free(a);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(Memory::bytesInUse(), base);
    Memory::free(a);  // freeing an empty buffer changes nothing
    EXPECT_EQ(Memory::bytesInUse(), base);
}

TEST(Memory, AppendOneGrowthIsCounted) {
    const std::size_t base = Memory::bytesInUse();
    std::span<std::int32_t> buf;
    std::size_t count = 0;
    // The first append makes room for 4, and a full buffer doubles: the fifth append goes from 4
    // to 8, the ninth from 8 to 16.
    const struct {
        std::size_t capacity;  // after appending the element
    } steps[] = {{4}, {4}, {4}, {4}, {8}, {8}, {8}, {8}, {16}};
    for (const auto& s : steps) {
        // The used length lives in count, which appendOne advances. The value is worked out before
        // the call, so the elements become 0, 3, 6 and so on.
        Memory::appendOne(buf, static_cast<std::int32_t>(count * 3), count);
        EXPECT_EQ(buf.size(), s.capacity) << count;
        EXPECT_EQ(Memory::bytesInUse(), base + s.capacity * 4) << count;
    }
    EXPECT_EQ(count, 9u);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(buf[i], static_cast<std::int32_t>(i * 3));

    // Without a count the span's size is also its length, so each call grows it by exactly one
    // element.
    std::span<std::int32_t> exact;
    Memory::appendOne(exact, 7);
    Memory::appendOne(exact, 8);
    ASSERT_EQ(exact.size(), 2u);
    EXPECT_EQ(exact[1], 8);
    EXPECT_EQ(Memory::bytesInUse(), base + 16 * 4 + 8);

    // Freeing what appendOne grew brings the count back exactly (no wrap-around).
    Memory::free(buf);
    Memory::free(exact);
    EXPECT_EQ(Memory::bytesInUse(), base);
}

TEST(Memory, ImpossibleSizesFailWithoutCounting) {
    const std::size_t base = Memory::bytesInUse();
    std::span<std::int64_t> big;
    // The byte size, a quarter of the largest size_t times 8, does not fit size_t. A wrapped
    // product must not pass for a real size.
    EXPECT_THROW(Memory::alloc(big, std::numeric_limits<std::size_t>::max() / 4, false),
                 std::bad_alloc);
    EXPECT_TRUE(big.empty());
    std::span<std::int64_t> small;
    Memory::alloc(small, 2, false);
    EXPECT_THROW(Memory::realloc(small, std::numeric_limits<std::size_t>::max() / 2, true),
                 std::bad_alloc);
    EXPECT_EQ(small.size(), 2u);  // the buffer is left as it was
    Memory::free(small);
    EXPECT_EQ(Memory::bytesInUse(), base);
}

TEST(Memory, AppendCopiesSlicesInOrder) {
    char store[8] = {};
    std::span<char> space(store, sizeof store);
    std::span<char> result;
    // Copied bytes leave the front of space and join result: after five of eight, three are left,
    // starting at store + 5. The empty slice changes nothing.
    Memory::append({bytes("ab"), bytes(""), bytes("cde")}, space, result);
    EXPECT_EQ(std::string(result.data(), result.size()), "abcde");
    EXPECT_EQ(result.data(), store);
    EXPECT_EQ(space.size(), 3u);
    EXPECT_EQ(space.data(), store + 5);
    // A further call extends the same result.
    Memory::append({bytes("fgh")}, space, result);
    EXPECT_EQ(std::string(result.data(), result.size()), "abcdefgh");
    EXPECT_TRUE(space.empty());
}

TEST(Memory, AppendRaisesWhenASliceDoesNotFit) {
    char store[4] = {'.', '.', '.', '.'};
    std::span<char> space(store, sizeof store);
    std::span<char> result;
    // The expected text holds the line of the append call, counted from here, so the distance
    // between the two must stay at two lines.
    const int line = __LINE__ + 2;
    try {
        Memory::append({bytes("ab"), bytes("cde")}, space, result);
        ADD_FAILURE() << "no error";
    } catch (const qk::Exception& e) {
        EXPECT_STREQ(e.what(), "Preallocated buffer is too small in qk.utils.Memory.append");
        EXPECT_EQ(qk::topLevelErrorLine(e),
                  "qk.core.Exception@tests/qk/utils/MemoryTest.cpp(" + std::to_string(line) +
                      "): Preallocated buffer is too small in qk.utils.Memory.append");
    }
    // The first slice stays copied; the rest of the space is what it left.
    EXPECT_EQ(std::string(result.data(), result.size()), "ab");
    EXPECT_EQ(space.size(), 2u);
    EXPECT_EQ(space.data(), store + 2);
    // A slice is copied whole or not at all: two characters of "cde" would have fitted, yet both
    // dots are still there.
    EXPECT_EQ(std::string(store, 4), "ab..");
}

}  // namespace
