/*
 * Runs PlainArray through growing, resizing, appending, moving and shrinking, with the byte
 * counter of qk::Memory read before and after to show that its memory is counted and given back.
 */
#include "qk/utils/data/PlainArray.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PlainArray, GrowsKeepingItsElementsAndCountsItsMemory) {
    const std::size_t before = qk::Memory::bytesInUse();
    {
        qk::PlainArray<int> a;
        for (int i = 0; i < 1000; ++i) a.push_back(i);
        ASSERT_EQ(a.size(), 1000u);
        for (int i = 0; i < 1000; ++i) EXPECT_EQ(a[static_cast<std::size_t>(i)], i);
        EXPECT_GT(qk::Memory::bytesInUse(), before);
        a.resize(3);
        a.resize(5);  // new elements are zero
        EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{0, 1, 2, 0, 0}));
        const std::vector<int> more{7, 8};
        // The reversed range adds 8, then 7, and pop_back drops the 7: six elements remain, with 8
        // last.
        a.append(more.rbegin(), more.rend());
        a.pop_back();
        EXPECT_EQ(a.back(), 8);
        qk::PlainArray<int> b = std::move(a);
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(b.size(), 6u);
        b.shrink_to_fit();
        EXPECT_EQ(b[5], 8);
    }
    EXPECT_EQ(qk::Memory::bytesInUse(), before);
}

}  // namespace
