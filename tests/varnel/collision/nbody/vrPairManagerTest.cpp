#include "varnel/collision/nbody/vrPairManager.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>

#include "qk/core/Exception.hpp"
#include "varnel/collision/nbody/RecordingCallback.hpp"
#include "varnel/collision/nbody/vrBroadPhase.hpp"

namespace varnel {
namespace {

using testing::RecordingCallback;
using testing::Tag;

// A broad phase holding eight proxies far apart (no pairs of their own), so that the pair
// manager can be driven directly with live ids whose user data are tags 0..7.
class PairManagerTest : public ::testing::Test {
protected:
    PairManagerTest() : bp(vrAABB({0.0f, 0.0f}, {1000.0f, 1000.0f}), &callback) {
        for (int i = 0; i < 8; ++i) {
            tags[static_cast<std::size_t>(i)].id = i;
            const float x = 10.0f + 20.0f * static_cast<float>(i);
            EXPECT_EQ(bp.createProxy(vrAABB({x, 10.0f}, {x + 1.0f, 11.0f}),
                                     &tags[static_cast<std::size_t>(i)]),
                      i);
        }
        EXPECT_TRUE(callback.calls.empty());
    }

    RecordingCallback callback;
    std::array<Tag, 8> tags;
    vrBroadPhase bp;
    vrPairManager& pm = bp.pairManager;
};

// The hash written out in 64-bit arithmetic, truncated to 32 bits after every step.
std::uint32_t referenceHash(std::uint64_t a, std::uint64_t b) {
    if (a > b) std::swap(a, b);
    const std::uint64_t m = 0xFFFFFFFFull;
    std::uint64_t key = ((b << 16) | a) & m;
    key = ((~key & m) + (key << 15)) & m;
    key = key ^ (key >> 12);
    key = (key + (key << 2)) & m;
    key = key ^ (key >> 4);
    key = (key * 2057u) & m;
    key = key ^ (key >> 16);
    return static_cast<std::uint32_t>(key & 0x1FFF);
}

TEST(vrPairHash, UnsignedArithmeticInEitherOrder) {
    const std::int32_t ids[][2] = {
        {0, 1},           {3, 5},           {1022, 1023},    {0, 0x7FFF},
        {0x1234, 0xFFFF}, {0x8000, 0x8001}, {0, 0x7FFFFFFF}, {0x7FFFFFFE, 0x7FFFFFFF}};
    for (const auto& p : ids) {
        const std::uint32_t h = vrPairHash(p[0], p[1]);
        EXPECT_EQ(h,
                  referenceHash(static_cast<std::uint64_t>(p[0]), static_cast<std::uint64_t>(p[1])))
            << p[0] << "," << p[1];
        EXPECT_EQ(h, vrPairHash(p[1], p[0]));
        EXPECT_LT(h, 8192u);
    }
}

TEST_F(PairManagerTest, IdsAreOrderIndependent) {
    vrPair* a = pm.addPair(5, 3);
    vrPair* b = pm.addPair(3, 5);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->proxyId1, 3);
    EXPECT_EQ(a->proxyId2, 5);
    EXPECT_EQ(pm.pairCount, 1);
    EXPECT_EQ(pm.find(5, 3), a);
    EXPECT_EQ(pm.find(3, 5), a);
    EXPECT_EQ(pm.findHashed(3, 5, vrPairHash(3, 5)), a);
    EXPECT_EQ(pm.find(3, 4), nullptr);
    EXPECT_TRUE(vrPairManager::equals(*a, 3, 5));
    EXPECT_FALSE(vrPairManager::equals(*a, 5, 3));
}

TEST_F(PairManagerTest, RemovingAMissingPairRaises) {
    try {
        pm.removePair(1, 2);
        FAIL() << "no error";
    } catch (const qk::Exception& e) {
        EXPECT_STREQ(e.what(), "Attempted to remove a pair that does not exist");
    }
    pm.addPair(1, 2)->userData = &tags[0];
    EXPECT_EQ(pm.removePair(2, 1), &tags[0]);
    EXPECT_EQ(pm.pairCount, 0);
    EXPECT_THROW(pm.removePair(1, 2), qk::Exception);  // only once
}

TEST_F(PairManagerTest, FreedPairsAreReusedLastInFirstOut) {
    const std::int32_t i01 = static_cast<std::int32_t>(pm.addPair(0, 1) - pm.pairs.data());
    const std::int32_t i02 = static_cast<std::int32_t>(pm.addPair(0, 2) - pm.pairs.data());
    const std::int32_t i03 = static_cast<std::int32_t>(pm.addPair(0, 3) - pm.pairs.data());
    EXPECT_EQ(i01, 0);
    EXPECT_EQ(i02, 1);
    EXPECT_EQ(i03, 2);
    pm.removePair(0, 2);
    pm.removePair(0, 1);
    EXPECT_EQ(pm.freePair, i01);
    EXPECT_EQ(pm.pairs[static_cast<std::size_t>(i01)].proxyId1, nullProxy);
    EXPECT_EQ(pm.pairs[static_cast<std::size_t>(i01)].next, i02);
    EXPECT_EQ(pm.addPair(4, 5) - pm.pairs.data(), i01);
    EXPECT_EQ(pm.addPair(4, 6) - pm.pairs.data(), i02);
    EXPECT_EQ(pm.addPair(4, 7) - pm.pairs.data(), 3);
}

TEST_F(PairManagerTest, CancelledChangesGiveNoCallback) {
    // Begun and ended before a commit: no callback, and the pair is gone.
    pm.addBufferedPair(1, 2);
    EXPECT_EQ(pm.pairCount, 1);  // the pair exists before the commit
    pm.removeBufferedPair(2, 1);
    EXPECT_EQ(pm.pairBufferCount, 1);
    pm.commit();
    EXPECT_TRUE(callback.calls.empty());
    EXPECT_EQ(pm.pairCount, 0);
    EXPECT_EQ(pm.find(1, 2), nullptr);
    EXPECT_EQ(pm.pairBufferCount, 0);

    // Ending a pair that was never begun buffers nothing.
    pm.removeBufferedPair(3, 4);
    EXPECT_EQ(pm.pairBufferCount, 0);
    EXPECT_EQ(pm.pairCount, 0);

    // A reported pair that ends and begins again before a commit: no callback, still there.
    pm.addBufferedPair(1, 2);
    pm.commit();
    EXPECT_EQ(callback.summary(), "+1:2");
    pm.removeBufferedPair(1, 2);
    pm.addBufferedPair(2, 1);
    pm.commit();
    EXPECT_EQ(callback.summary(), "+1:2");
    ASSERT_NE(pm.find(1, 2), nullptr);
    EXPECT_TRUE(pm.find(1, 2)->isFinal());
    EXPECT_EQ(pm.pairCount, 1);
}

TEST_F(PairManagerTest, RemovalHandsBackTheAddedUserData) {
    pm.addBufferedPair(6, 3);
    pm.commit();
    ASSERT_EQ(callback.calls.size(), 1u);
    void* token = callback.calls[0].pairUserData;
    EXPECT_EQ(callback.calls[0].userData1, &tags[3]);  // proxy order: smaller id first
    EXPECT_EQ(callback.calls[0].userData2, &tags[6]);
    EXPECT_EQ(pm.find(3, 6)->userData, token);

    pm.removeBufferedPair(3, 6);
    pm.removeBufferedPair(3, 6);  // a repeated end is one change
    EXPECT_EQ(pm.pairBufferCount, 1);
    pm.commit();
    ASSERT_EQ(callback.calls.size(), 2u);
    EXPECT_FALSE(callback.calls[1].added);
    EXPECT_EQ(callback.calls[1].pairUserData, token);
    EXPECT_EQ(callback.calls[1].userData1, &tags[3]);
    EXPECT_EQ(pm.pairCount, 0);
}

TEST_F(PairManagerTest, CallbacksFollowFirstBufferedOrder) {
    pm.addBufferedPair(2, 1);
    pm.addBufferedPair(4, 3);
    pm.addBufferedPair(0, 5);
    pm.addBufferedPair(1, 2);  // already buffered: keeps its place
    pm.commit();
    EXPECT_EQ(callback.summary(), "+1:2 +3:4 +0:5");

    callback.calls.clear();
    pm.removeBufferedPair(3, 4);
    pm.addBufferedPair(6, 2);
    pm.removeBufferedPair(0, 5);
    pm.addBufferedPair(7, 1);
    pm.removeBufferedPair(7, 1);  // never reported: silent
    pm.addBufferedPair(3, 4);     // ended and begun again: silent
    pm.removeBufferedPair(1, 2);
    pm.commit();
    EXPECT_EQ(callback.summary(), "+2:6 -0:5 -1:2");
    EXPECT_EQ(pm.pairCount, 2);
    EXPECT_NE(pm.find(3, 4), nullptr);
    EXPECT_NE(pm.find(2, 6), nullptr);
}

TEST_F(PairManagerTest, FullPoolRaisesNamingThePool) {
    // Pairs of ids never made into proxies: addPair does not look at the proxies.
    std::int32_t made = 0;
    for (std::int32_t a = 100; made < maxPairs; ++a)
        for (std::int32_t b = a + 1; b < 300 && made < maxPairs; ++b, ++made) pm.addPair(a, b);
    EXPECT_EQ(pm.pairCount, maxPairs);
    EXPECT_EQ(pm.freePair, nullPair);

    EXPECT_EQ(pm.addPair(101, 100), pm.find(100, 101));  // an existing pair is still found
    try {
        pm.addPair(1, 2);
        FAIL() << "no error";
    } catch (const qk::Exception& e) {
        EXPECT_STREQ(e.what(), "Pair pool exhausted: all 8192 pairs are in use");
    }
    EXPECT_THROW(pm.addBufferedPair(3, 4), qk::Exception);
    EXPECT_EQ(pm.pairCount, maxPairs);
    EXPECT_EQ(pm.pairBufferCount, 0);
    EXPECT_EQ(pm.find(1, 2), nullptr);

    pm.removePair(100, 101);
    EXPECT_NE(pm.addPair(1, 2), nullptr);  // room again
}

}  // namespace
}  // namespace varnel
