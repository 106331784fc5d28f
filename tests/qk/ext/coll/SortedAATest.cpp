/*
 * Checks coll::SortedAA, a map that keeps its keys in sorted order. Keys go in through
 * findOrInsert, and forEach then visits them in order, which is how the tests see the sorting. The
 * balance test also calls valid() to check the structure itself.
 */
#include "qk/ext/coll/SortedAA.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Copies the keys into strings, so the result doesn't depend on the characters the views point to.
std::vector<std::string> keysInOrder(const coll::SortedAA<std::string_view, int>& aa) {
    std::vector<std::string> out;
    aa.forEach([&](std::string_view k, int) { out.emplace_back(k); });
    return out;
}

TEST(SortedAA, KeysSortByteByBytePrefixFirst) {
    coll::SortedAA<std::string_view, int> aa;
    // "\xff" must come last, so bytes compare as unsigned; as signed chars it would sort before
    // "B". The empty key is a valid key.
    const char* keys[] = {"ab", "a", "b", "abc", "\xff", "B", "", "a\x01"};
    for (const char* k : keys) aa.findOrInsert(k) = 1;
    EXPECT_EQ(keysInOrder(aa),
              (std::vector<std::string>{"", "B", "a", "a\x01", "ab", "abc", "b", "\xff"}));
    EXPECT_EQ(aa.size(), 8u);
}

TEST(SortedAA, LookupsFindInsertAndAt) {
    coll::SortedAA<std::string_view, int> aa;
    EXPECT_EQ(aa.find("x"), nullptr);
    aa.findOrInsert("x") = 5;
    EXPECT_EQ(aa.findOrInsert("x"), 5);  // existing key: no second entry
    EXPECT_EQ(aa.size(), 1u);
    ASSERT_NE(aa.find("x"), nullptr);
    EXPECT_EQ(*aa.find("x"), 5);
    EXPECT_EQ(aa.at("x"), 5);
    try {
        aa.at("y");
        FAIL() << "no error";
    } catch (const coll::IndexOutOfBoundsException& e) {
        EXPECT_STREQ(e.what(), "Key not in container");
    }
}

TEST(SortedAA, ComparisonSetOnlyOnce) {
    coll::SortedAA<int, int> aa;
    // Set while the container is still empty. The sign of the result decides the order, so b - a
    // puts the larger key first.
    aa.setCompareFcn([](const int& a, const int& b) { return b - a; });  // descending
    for (int i = 0; i < 5; ++i) aa.findOrInsert(i) = i;
    std::vector<int> order;
    aa.forEach([&](int k, int) { order.push_back(k); });
    EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1, 0}));
    try {
        // Even a null function is refused once one has been set.
        aa.setCompareFcn(nullptr);
        FAIL() << "no error";
    } catch (const coll::CompareFcnSetException& e) {
        EXPECT_STREQ(e.what(), "Cannot set the comparison function twice");
    }
}

TEST(SortedAA, StaysBalancedUnderSortedAndRandomInserts) {
    // Pass 0 inserts ascending and pass 1 descending keys, the orders that turn an unbalanced tree
    // into a list. Pass 2 draws 2000 keys from 0 to 4999, so some repeat.
    for (int pass = 0; pass < 3; ++pass) {
        coll::SortedAA<int, int> aa;
        std::mt19937 rng(7);
        std::vector<int> keys(2000);
        for (int i = 0; i < 2000; ++i)
            keys[static_cast<std::size_t>(i)] =
                pass == 1 ? 2000 - i : (pass == 0 ? i : static_cast<int>(rng() % 5000));
        for (int k : keys) {
            aa.findOrInsert(k) += 1;
        }
        ASSERT_TRUE(aa.valid()) << "pass " << pass;
        // Below the smallest key, which is 0.
        int prev = -1;
        std::size_t n = 0;
        aa.forEach([&](int k, int) {
            // Strictly greater, so a key stored twice fails here too.
            EXPECT_GT(k, prev);
            prev = k;
            ++n;
        });
        EXPECT_EQ(n, aa.size());
    }
}

TEST(SortedAA, MoveLeavesSourceEmpty) {
    coll::SortedAA<int, int> a;
    a.findOrInsert(1) = 10;
    coll::SortedAA<int, int> b(std::move(a));
    // Reading a after the move is intended: the container promises to be empty then.
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.at(1), 10);
}

}  // namespace
