/*
 * Checks the broad phase on small scenes worked out by hand: quantised bound values, touching
 * boxes, pair callbacks, queries, stamp wrap-around, refused input and full pools. The fixture
 * gives a test a fresh broad phase over an 800 by 500 world, a callback that records calls, and
 * tags used as user data. Tests place boxes, move them, commit, and compare the recorded calls
 * with the expected pairs. Creation and destruction report pairs before they return, while moves
 * report at the next commit, so several tests clear the recorded calls between steps.
 */
#include "varnel/collision/nbody/vrBroadPhase.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <string>

#include "qk/core/Exception.hpp"
#include "varnel/collision/nbody/BroadPhaseChecks.hpp"
#include "varnel/collision/nbody/RecordingCallback.hpp"

namespace varnel {
namespace {

using testing::checkBroadPhase;
using testing::RecordingCallback;
using testing::Tag;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
const vrAABB gameWorld({-400.0f, -250.0f}, {400.0f, 250.0f});

vrAABB box(float x0, float y0, float x1, float y1) { return vrAABB({x0, y0}, {x1, y1}); }

// Turns a refusal into a comparable text: the message of a qk::Exception, or an empty string when
// the call returns normally. Other exception types pass through and fail the test.
std::string errorOf(auto&& f) {
    try {
        f();
    } catch (const qk::Exception& e) {
        return e.what();
    }
    return "";
}

class BroadPhaseTest : public ::testing::Test {
protected:
    BroadPhaseTest() {
        for (std::size_t i = 0; i < tags.size(); ++i) tags[i].id = static_cast<int>(i);
    }
    // In a fresh fixture, ids are handed out from 0 upwards, so tag and proxy id agree as long as
    // tags are used in order and no slot has been freed.
    std::int32_t create(int tag, const vrAABB& b) {
        return bp.createProxy(b, &tags[static_cast<std::size_t>(tag)]);
    }
    void expectConsistent() { EXPECT_EQ(checkBroadPhase(bp), ""); }

    // Members are destroyed in reverse order, so the callback and tags, which the broad phase is
    // given by pointer, outlive it.
    RecordingCallback callback;
    std::array<Tag, 64> tags;
    vrBroadPhase bp{gameWorld, &callback};
};

TEST(vrBroadPhaseQuantization, ValuesOverTheWorldBox) {
    RecordingCallback cb;
    const vrBroadPhase game(gameWorld, &cb);
    // Floats near 2.7 million are 0.25 apart and near 4.3 million 0.5 apart, so 2684354.56 becomes
    // 2684354.5 and 4294967.296 becomes 4294967.5.
    EXPECT_EQ(game.quantizationFactor.x, 2684354.5f);  // single precision, below 2^31 / 800
    EXPECT_EQ(game.quantizationFactor.y, 4294967.5f);  // above 2^31 / 500
    const vrBroadPhase unit(box(0, 0, 1, 1), &cb);

    struct Case {
        const vrBroadPhase* bp;
        float x, y;
        std::int32_t lowerX, upperX, lowerY, upperY;
    };
    const std::int32_t top = 0x7FFFFFFF;
    // For x = 0 in the game world, 400 * 2684354.5 = 1073741800, which is 2^30 - 24: even, so the
    // lower value keeps it and the upper adds one. For y = 0, 250 * 4294967.5 = 1073741875 is odd,
    // so the upper keeps it and the lower drops to 1073741874.
    const Case cases[] = {
        {&game, -400.0f, -250.0f, 0, 1, 0, 1},
        {&game, 0.0f, 0.0f, (1 << 30) - 24, (1 << 30) - 23, 1073741874, 1073741875},
        {&game, 400.0f, 0.0f, 2147483600, 2147483601, 1073741874, 1073741875},
        // 500 * 4294967.5 passes 2^31: saturates instead of overflowing.
        {&game, 0.0f, 250.0f, (1 << 30) - 24, (1 << 30) - 23, top - 1, top},
        // Outside the world box: clamped to its edges.
        {&game, -1000.0f, 1e30f, 0, 1, top - 1, top},
        {&game, 1000.0f, -1e30f, 2147483600, 2147483601, 0, 1},
        {&unit, 0.5f, 1.0f, 1 << 30, (1 << 30) + 1, top - 1, top},
        {&unit, 0.25f, 0.0f, 1 << 29, (1 << 29) + 1, 0, 1},
    };
    for (const Case& c : cases) {
        const vrBoundValues v = c.bp->computeBounds(box(c.x, c.y, c.x, c.y));
        EXPECT_EQ(v.lowerValues[0], c.lowerX) << c.x;
        EXPECT_EQ(v.upperValues[0], c.upperX) << c.x;
        EXPECT_EQ(v.lowerValues[1], c.lowerY) << c.y;
        EXPECT_EQ(v.upperValues[1], c.upperY) << c.y;
    }

    // A NaN never reaches the integer conversion; it lands on an edge, with a valid parity.
    const vrBoundValues v = game.computeBounds(box(nan, nan, nan, nan));
    for (int axis = 0; axis < 2; ++axis) {
        EXPECT_GE(v.lowerValues[axis], 0);
        EXPECT_EQ(v.lowerValues[axis] & 1, 0);
        EXPECT_EQ(v.upperValues[axis] & 1, 1);
    }
}

// Touching counts because of the parity. At x = 1 the scaled value is 401 * 2684354.5 =
// 1076426154.5; the upper bound of box 0 becomes 1076426155 and the lower bound of box 1 becomes
// 1076426154, so they still overlap by one.
TEST_F(BroadPhaseTest, TouchingBoxesOverlap) {
    create(0, box(0, 0, 1, 1));
    create(1, box(1, 0, 2, 1));      // shares an edge on x
    create(2, box(2, 1, 3, 2));      // shares a corner with 1
    create(3, box(3.01f, 3, 4, 4));  // clear of everything
    EXPECT_EQ(callback.summary(), "+0:1 +1:2");
    EXPECT_TRUE(bp.testOverlap(bp.proxyPool[0], bp.proxyPool[1]));
    EXPECT_TRUE(bp.testOverlap(bp.proxyPool[2], bp.proxyPool[1]));
    EXPECT_FALSE(bp.testOverlap(bp.proxyPool[0], bp.proxyPool[2]));
    EXPECT_FALSE(bp.testOverlap(bp.proxyPool[2], bp.proxyPool[3]));
    expectConsistent();
}

// Range is judged more strictly than overlap between proxies: a box that only touches the world's
// edge from outside is out, and a single NaN coordinate is enough to make the answer false.
TEST_F(BroadPhaseTest, InRange) {
    struct Case {
        const char* what;
        vrAABB b;
        bool inRange;
    };
    const Case cases[] = {
        {"inside", box(-10, -10, 10, 10), true},
        {"straddling the left edge", box(-500, 0, -300, 10), true},
        {"straddling a corner", box(390, 240, 410, 260), true},
        {"around the whole world", box(-1000, -1000, 1000, 1000), true},
        {"outside", box(500, 0, 600, 10), false},
        {"outside below", box(0, -300, 10, -260), false},
        {"touching the right edge from outside", box(400, 0, 410, 10), false},
        {"touching the top edge from outside", box(0, 250, 10, 260), false},
        {"NaN lower x", box(nan, 0, 10, 10), false},
        {"NaN upper y", box(0, 0, 10, nan), false},
        {"all NaN", box(nan, nan, nan, nan), false},
    };
    for (const Case& c : cases) EXPECT_EQ(bp.inRange(c.b), c.inRange) << c.what;
}

TEST_F(BroadPhaseTest, CreateAndDestroyReportTheirPairsBeforeReturning) {
    // The first three boxes overlap one another on at most one axis, 0 and 1 on y, 0 and 2 on x,
    // so no pair begins until the large box covers a corner of each.
    create(0, box(0, 0, 2, 2));
    create(1, box(5, 0, 7, 2));
    create(2, box(0, 5, 2, 7));
    create(3, box(20, 20, 21, 21));
    EXPECT_TRUE(callback.calls.empty());

    const std::int32_t big = create(4, box(1, 1, 6, 6));  // overlaps 0, 1 and 2
    EXPECT_EQ(big, 4);
    // In query order: the one starting inside on y first, then the straddlers walking down.
    EXPECT_EQ(callback.summary(), "+2:4 +0:4 +1:4");
    EXPECT_EQ(bp.pairManager.pairCount, 3);
    EXPECT_EQ(bp.pairManager.pairBufferCount, 0);
    expectConsistent();

    const auto addedCalls = callback.calls;
    callback.calls.clear();
    bp.destroyProxy(big);
    ASSERT_EQ(callback.calls.size(), 3u);
    std::set<void*> tokensAdded, tokensRemoved;
    for (const auto& c : addedCalls) tokensAdded.insert(c.pairUserData);
    for (const auto& c : callback.calls) {
        EXPECT_FALSE(c.added);
        tokensRemoved.insert(c.pairUserData);
    }
    EXPECT_EQ(tokensAdded, tokensRemoved);
    EXPECT_EQ(bp.pairManager.pairCount, 0);
    EXPECT_EQ(bp.proxyCount, 4);
    EXPECT_EQ(bp.getProxy(big), nullptr);
    expectConsistent();

    // The freed slot is the next one handed out.
    EXPECT_EQ(create(5, box(30, 30, 31, 31)), big);
    expectConsistent();
}

TEST_F(BroadPhaseTest, MovesWaitForTheCommit) {
    const std::int32_t a = create(0, box(0, 0, 2, 2));
    create(1, box(1, 1, 3, 3));
    ASSERT_EQ(callback.summary(), "+0:1");
    callback.calls.clear();

    // Away and back before a commit: nothing.
    bp.moveProxy(a, box(10, 10, 12, 12));
    // Leaving ends the pair and returning begins it again; the two changes cancel in the buffer,
    // so the commit has nothing to report.
    bp.moveProxy(a, box(0, 0, 2, 2));
    bp.commit();
    EXPECT_TRUE(callback.calls.empty());
    expectConsistent();

    // Away: reported at the commit, not before.
    bp.moveProxy(a, box(10, 10, 12, 12));
    EXPECT_TRUE(callback.calls.empty());
    expectConsistent();
    bp.commit();
    EXPECT_EQ(callback.summary(), "-0:1");

    // Overlapping on one axis only is no pair; on both it is.
    callback.calls.clear();
    bp.moveProxy(a, box(1.5f, 10, 2.5f, 12));
    bp.commit();
    EXPECT_TRUE(callback.calls.empty());
    bp.moveProxy(a, box(-5, 2.5f, 1, 5));  // passes the other box on x, down to it on y
    bp.commit();
    EXPECT_EQ(callback.summary(), "+0:1");
    expectConsistent();

    // Away once more; then jumps clean over the other box, which begin and end nothing.
    callback.calls.clear();
    bp.moveProxy(a, box(-20, -20, -19, -19));
    bp.commit();
    EXPECT_EQ(callback.summary(), "-0:1");
    // The jump from -20 to 30 and back passes the bounds of the box at 1 to 3 on both axes, twice.
    // The recorded calls are not cleared, so the summary must still hold just the earlier removal.
    bp.moveProxy(a, box(30, 30, 31, 31));
    bp.moveProxy(a, box(-20, -20, -19, -19));
    bp.commit();
    EXPECT_EQ(callback.summary(), "-0:1");
    expectConsistent();
}

TEST_F(BroadPhaseTest, QueryResultShape) {
    create(0, box(0, 0, 1, 1));
    create(1, box(2, 0, 3, 1));
    create(2, box(4, 0, 5, 1));
    create(3, box(50, 50, 51, 51));

    // A non-empty result has as many entries as were asked for: the proxies found come first,
    // compared here without regard to order, then nulls. With nothing found, or a limit of 0, the
    // array is empty.
    const std::vector<void*> ten = bp.query(box(0.5f, 0.5f, 4.5f, 0.6f), 10);
    ASSERT_EQ(ten.size(), 10u);
    const std::set<void*> found(ten.begin(), ten.begin() + 3);
    EXPECT_EQ(found, (std::set<void*>{&tags[0], &tags[1], &tags[2]}));
    for (std::size_t i = 3; i < 10; ++i) EXPECT_EQ(ten[i], nullptr);

    const std::vector<void*> two = bp.query(box(0.5f, 0.5f, 4.5f, 0.6f), 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0], nullptr);
    EXPECT_NE(two[1], nullptr);

    EXPECT_TRUE(bp.query(box(10, 10, 20, 20), 10).empty());
    EXPECT_TRUE(bp.query(box(0, 0, 1, 1), 0).empty());
    // A box that straddles a proxy's start and one that lies inside it.
    EXPECT_EQ(bp.query(box(-5, -5, 0.5f, 0.5f), 1), std::vector<void*>{&tags[0]});
    EXPECT_EQ(bp.query(box(50.2f, 50.2f, 50.3f, 50.3f), 1), std::vector<void*>{&tags[3]});
    expectConsistent();
}

TEST_F(BroadPhaseTest, TimeStampWraps) {
    create(0, box(0, 0, 1, 1));
    create(1, box(0.5f, 0.5f, 2, 2));
    create(2, box(5, 5, 6, 6));
    const auto countFound = [&] {
        const auto r = bp.query(box(0.2f, 0.2f, 1.5f, 1.5f), 8);
        return std::count_if(r.begin(), r.end(), [](void* p) { return p != nullptr; });
    };
    // The first query raises the stamp to 0x7FFFFFFF; the second restarts it at 1 and clears the
    // proxies' stamps to 0. Without the clearing, a stamp left from before the wrap could equal a
    // new one.
    bp.timeStamp = 0x7FFFFFFF - 1;
    EXPECT_EQ(countFound(), 2);
    EXPECT_EQ(bp.timeStamp, 0x7FFFFFFF);
    EXPECT_EQ(countFound(), 2);
    EXPECT_EQ(bp.timeStamp, 1);
    for (const vrProxy& p : bp.proxyPool) EXPECT_EQ(p.timeStamp, 0);
    EXPECT_EQ(countFound(), 2);  // every overlap still found once
    EXPECT_EQ(bp.timeStamp, 2);
    // Creation queries too, and still sees its overlaps after the wrap.
    create(3, box(0, 0, 2, 2));
    EXPECT_EQ(callback.calls.size(), 3u);  // 0:1, then 3 with 0 and 1
    expectConsistent();
}

TEST_F(BroadPhaseTest, InvalidBoxesAreRefused) {
    const std::int32_t a = create(0, box(0, 0, 1, 1));
    const vrAABB bad[] = {box(2, 0, 1, 1), box(0, 2, 1, 1), box(nan, 0, 1, 1), box(0, 0, 1, nan),
                          box(-std::numeric_limits<float>::infinity(), 0, 1, 1)};
    for (const vrAABB& b : bad) {
        EXPECT_EQ(errorOf([&] { bp.moveProxy(a, b); }), "Invalid AABB");
        EXPECT_EQ(errorOf([&] { bp.createProxy(b, &tags[1]); }), "Invalid AABB");
    }
    // A refused creation must not take a slot, and a refused move must leave the bounds at the
    // values of the original box.
    EXPECT_EQ(bp.proxyCount, 1);
    const vrBoundValues v = bp.computeBounds(box(0, 0, 1, 1));
    EXPECT_EQ(bp.bounds[0][static_cast<std::size_t>(bp.proxyPool[0].lowerBounds[0])].value,
              v.lowerValues[0]);
    EXPECT_EQ(bp.bounds[1][static_cast<std::size_t>(bp.proxyPool[0].upperBounds[1])].value,
              v.upperValues[1]);
    expectConsistent();
}

TEST_F(BroadPhaseTest, FreedAndUnknownIdsAreRefused) {
    const std::int32_t a = create(0, box(0, 0, 1, 1));
    const std::int32_t b = create(1, box(3, 3, 4, 4));
    create(2, box(6, 6, 7, 7));
    bp.destroyProxy(b);
    // Ids 0 to 2 were taken, so slot 3 headed the free list when 1 was released; the freed slot
    // goes in front and links to 3.
    ASSERT_EQ(bp.proxyPool[static_cast<std::size_t>(b)].next(), 3);  // a free slot links onward

    EXPECT_EQ(errorOf([&] { bp.destroyProxy(b); }),
              "Cannot destroy proxy 1: the slot is not in use");
    EXPECT_EQ(errorOf([&] { bp.moveProxy(b, box(0, 0, 1, 1)); }),
              "Cannot move proxy 1: the slot is not in use");
    EXPECT_EQ(errorOf([&] { bp.destroyProxy(500); }),
              "Cannot destroy proxy 500: the slot is not in use");
    EXPECT_NE(errorOf([&] { bp.destroyProxy(-1); }), "");
    EXPECT_NE(errorOf([&] { bp.destroyProxy(nullProxy); }), "");
    // Moves of the null id and of ids past the pool are ignored.
    EXPECT_EQ(errorOf([&] { bp.moveProxy(nullProxy, box(0, 0, 1, 1)); }), "");
    EXPECT_EQ(errorOf([&] { bp.moveProxy(maxProxies, box(0, 0, 1, 1)); }), "");
    EXPECT_EQ(bp.getProxy(b), nullptr);
    EXPECT_EQ(bp.getProxy(nullProxy), nullptr);
    EXPECT_EQ(bp.getProxy(-3), nullptr);
    EXPECT_EQ(bp.getProxy(a), &bp.proxyPool[0]);
    expectConsistent();

    // The free list is intact: the slot comes back first, then the untouched ones.
    EXPECT_EQ(create(3, box(10, 10, 11, 11)), b);
    EXPECT_EQ(create(4, box(12, 12, 13, 13)), 3);
    expectConsistent();
}

TEST_F(BroadPhaseTest, FullProxyPoolRaises) {
    for (std::int32_t i = 0; i < maxProxies; ++i) {
        // Boxes are 0.1 wide at a spacing of 0.7, so none touch and no pairs are made. The last
        // starts at -399 + 0.7 * 1023 = 317.1, still inside the world.
        const float x = -399.0f + 0.7f * static_cast<float>(i);
        bp.createProxy(box(x, 0, x + 0.1f, 0.1f), &tags[0]);
    }
    EXPECT_EQ(bp.freeProxy, nullProxy);
    EXPECT_EQ(errorOf([&] { bp.createProxy(box(0, 0, 1, 1), &tags[1]); }),
              "Proxy pool exhausted: all 1024 proxies are in use");
    EXPECT_EQ(bp.proxyCount, maxProxies);
    expectConsistent();
    bp.destroyProxy(17);
    EXPECT_EQ(bp.createProxy(box(0, 0, 1, 1), &tags[1]), 17);
    expectConsistent();
}

TEST_F(BroadPhaseTest, FullPairPoolRaisesAndLeavesAConsistentState) {
    // 128 boxes on one spot make 128 * 127 / 2 = 8128 pairs; 64 remain free.
    for (int i = 0; i < 128; ++i) bp.createProxy(box(0, 0, 1, 1), &tags[0]);
    ASSERT_EQ(bp.pairManager.pairCount, 8128);
    callback.calls.clear();

    // A creation that needs 128 more pairs is refused whole.
    EXPECT_EQ(errorOf([&] { bp.createProxy(box(0, 0, 1, 1), &tags[1]); }),
              "Pair pool exhausted: all 8192 pairs are in use");
    // The refusal leaves no partial result: neither the proxy nor the 64 pairs that would have fit
    // remain, and the client hears nothing.
    EXPECT_EQ(bp.proxyCount, 128);
    EXPECT_EQ(bp.pairManager.pairCount, 8128);
    EXPECT_TRUE(callback.calls.empty());
    expectConsistent();

    // A move into the heap finishes its sweep, keeps what fits, then raises.
    const std::int32_t mover = bp.createProxy(box(100, 100, 101, 101), &tags[2]);
    EXPECT_EQ(errorOf([&] { bp.moveProxy(mover, box(0, 0, 1, 1)); }),
              "Pair pool exhausted: all 8192 pairs are in use");
    expectConsistent();
    // 8128 + 64 = 8192: the move makes 64 of its 128 pairs before the pool runs out.
    EXPECT_EQ(bp.pairManager.pairCount, maxPairs);
    // The raise left the 64 new pairs buffered, so this later commit still reports them.
    bp.commit();
    EXPECT_EQ(callback.calls.size(), 64u);
    expectConsistent();

    // Moving away again ends exactly the pairs that were made; nothing else complains.
    callback.calls.clear();
    // The mover leaves 128 boxes but only 64 pairs exist; ending an overlap that never became a
    // pair must pass silently.
    bp.moveProxy(mover, box(100, 100, 101, 101));
    bp.commit();
    EXPECT_EQ(callback.calls.size(), 64u);
    EXPECT_EQ(bp.pairManager.pairCount, 8128);
    expectConsistent();
}

}  // namespace
}  // namespace varnel
