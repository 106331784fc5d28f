// Random create, move, destroy, commit and query sequences checked against brute force.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "varnel/collision/nbody/BroadPhaseChecks.hpp"
#include "varnel/collision/nbody/vrBroadPhase.hpp"

namespace varnel {
namespace {

using testing::IdPair;

// Keeps the client's view of the pairs and counts calls that contradict it.
class TrackingCallback : public vrPairCallback {
public:
    // Both argument orders map to one key, so a pair reported twice without a removal between
    // counts as an error. The returned token is what the broad phase must hand back later.
    void* pairAdded(void* a, void* b) override {
        const auto key = ordered(a, b);
        if (live.count(key)) ++errors;
        // Tokens are addresses in a block of 65536 bytes, so they differ until the index wraps;
        // their contents are never read.
        void* token = &tokens[next++ % tokens.size()];
        live[key] = token;
        return token;
    }
    // A removal is right only for a live pair carrying its own token. A mismatch leaves the
    // entries as they are, so the set comparison in checkPairs can fail as well.
    void pairRemoved(void* a, void* b, void* pairUserData) override {
        const auto it = live.find(ordered(a, b));
        if (it == live.end() || it->second != pairUserData)
            ++errors;
        else
            live.erase(it);
    }
    static std::pair<void*, void*> ordered(void* a, void* b) {
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    }

    std::map<std::pair<void*, void*>, void*> live;
    int errors = 0;
    std::vector<char> tokens = std::vector<char>(1 << 16);
    std::size_t next = 0;
};

// The quantisation written out on its own: clamp, scale in double, saturate, set the parity.
std::int32_t quantized(float v, float lo, float hi, float factor, bool upper) {
    v = v < lo ? lo : (v > hi ? hi : v);
    const double p =
        (static_cast<double>(v) - static_cast<double>(lo)) * static_cast<double>(factor);
    const std::int32_t q = p >= 2147483648.0 ? 0x7FFFFFFF : static_cast<std::int32_t>(p);
    // Lower bounds are even and upper bounds odd: a scaled value of 6 gives 6 as lower and 7 as
    // upper, and 7 gives the same two. At an equal coordinate the lower value is therefore the
    // smaller, and touching boxes overlap.
    return upper ? (q | 1) : (q & ~1);
}

// Mirrors the live proxies by id with unquantised boxes and the index of their shape, as the
// reference for what the broad phase stores.
struct Model {
    struct Entry {
        vrAABB box;
        std::size_t shape;
    };
    std::map<std::int32_t, Entry> live;

    // World box and factor are read from the broad phase, so both sides scale alike and the values
    // can be compared exactly.
    vrBoundValues values(const vrBroadPhase& bp, const vrAABB& b) const {
        const vrVec2 lo = bp.worldAABB.lowerBound, hi = bp.worldAABB.upperBound,
                     f = bp.quantizationFactor;
        vrBoundValues v;
        v.lowerValues[0] = quantized(b.lowerBound.x, lo.x, hi.x, f.x, false);
        v.lowerValues[1] = quantized(b.lowerBound.y, lo.y, hi.y, f.y, false);
        v.upperValues[0] = quantized(b.upperBound.x, lo.x, hi.x, f.x, true);
        v.upperValues[1] = quantized(b.upperBound.y, lo.y, hi.y, f.y, true);
        return v;
    }
};

// Applies each operation to the broad phase and the model, then compares structure and bounds.
// Pairs are compared only after create, destroy and commit, because moves leave their changes
// buffered.
void runRandomSequence(std::uint32_t seed, int operations, std::int32_t maxLive, float spread) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const auto uniform = [&](float a, float b) {
        return std::uniform_real_distribution<float>(a, b)(rng);
    };
    const auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };

    TrackingCallback callback;
    const vrAABB world({-100.0f, -60.0f}, {100.0f, 60.0f});
    vrBroadPhase bp(world, &callback);
    Model model;
    // An operation creates at most one proxy and shapes are never reused, so each proxy ever made
    // has its own address and old entries of proxyOfShape stay harmless.
    std::vector<char> shapes(static_cast<std::size_t>(operations) + 1000);
    std::size_t nextShape = 0;
    std::map<void*, std::int32_t> proxyOfShape;

    // Boxes on a coarse grid now and then, so that equal coordinates and touching boxes occur;
    // some reach past the world box and are clamped.
    const auto randomBox = [&](vrVec2 near, float range) {
        vrVec2 c(near.x + uniform(-range, range), near.y + uniform(-range, range));
        vrVec2 h(uniform(0.0f, 6.0f), uniform(0.0f, 6.0f));
        if (chance(25)) {
            c = vrVec2(std::round(c.x), std::round(c.y));
            h = vrVec2(std::round(h.x), std::round(h.y));
        }
        if (chance(3)) h = vrVec2(0.0f, 0.0f);
        return vrAABB(c - h, c + h);
    };
    // Needs a non-empty model, since the modulus is its size; the callers check this first.
    const auto randomLive = [&] {
        auto it = model.live.begin();
        std::advance(it, static_cast<long>(rng() % model.live.size()));
        return it->first;
    };

    // Three views must agree: pairs computed from the model's boxes, pairs in the manager's table,
    // and pairs the client was told of.
    const auto checkPairs = [&](const char* after) {
        std::vector<std::pair<std::int32_t, vrBoundValues>> boxes;
        for (const auto& [id, e] : model.live) boxes.emplace_back(id, model.values(bp, e.box));
        const std::set<IdPair> expected = testing::bruteForcePairs(boxes);
        ASSERT_EQ(testing::tablePairs(bp.pairManager), expected) << "after " << after;
        std::set<IdPair> told;
        for (const auto& [key, token] : callback.live) {
            const std::int32_t a = proxyOfShape.at(key.first), b = proxyOfShape.at(key.second);
            told.insert({std::min(a, b), std::max(a, b)});
        }
        ASSERT_EQ(told, expected) << "after " << after;
        ASSERT_EQ(bp.pairManager.pairBufferCount, 0);
        for (const IdPair& p : expected) {
            const vrPair* pair = bp.pairManager.find(p.first, p.second);
            ASSERT_TRUE(pair->isFinal() && !pair->isBuffered());
        }
    };

    for (int op = 0; op < operations; ++op) {
        const int kind = static_cast<int>(rng() % 100);
        const char* what = "";
        // Below the limit this gives 20% creates, 10% destroys, 58% moves, 8% commits and 4%
        // queries. An empty model forces a create; at the limit, draws under 20 fall through to
        // destroy, so the population shrinks again.
        if ((kind < 20 || model.live.empty()) && bp.proxyCount < maxLive) {
            what = "create";
            const vrAABB b = randomBox(vrVec2(0.0f, 0.0f), spread);
            void* shape = &shapes[nextShape++];
            const std::int32_t id = bp.createProxy(b, shape);
            ASSERT_FALSE(model.live.count(id));
            model.live[id] = {b, nextShape - 1};
            proxyOfShape[shape] = id;
        } else if (kind < 30 && !model.live.empty()) {
            what = "destroy";
            const std::int32_t id = randomLive();
            bp.destroyProxy(id);
            model.live.erase(id);
        } else if (kind < 88 && !model.live.empty()) {
            what = "move";
            const std::int32_t id = randomLive();
            Model::Entry& e = model.live[id];
            const vrVec2 centre = 0.5f * (e.box.lowerBound + e.box.upperBound);
            // Three moves in four stay within 2 units of the old centre on each axis, give or take
            // the rounding; the rest may jump across the world.
            e.box = chance(75) ? randomBox(centre, 2.0f) : randomBox(vrVec2(0.0f, 0.0f), spread);
            bp.moveProxy(id, e.box);
        } else if (kind < 96) {
            what = "commit";
            bp.commit();
        } else {
            what = "query";
            const vrAABB q = randomBox(vrVec2(0.0f, 0.0f), spread);
            // At most maxLive proxies exist, so this limit cannot cut the result short; null
            // entries are skipped below.
            const std::vector<void*> found = bp.query(q, maxLive);
            std::set<void*> got;
            for (void* p : found) {
                if (p) {
                    ASSERT_TRUE(got.insert(p).second) << "a proxy found twice";
                }
            }
            const vrBoundValues qv = model.values(bp, q);
            std::set<void*> expected;
            for (const auto& [id, e] : model.live) {
                const vrBoundValues v = model.values(bp, e.box);
                if (v.lowerValues[0] <= qv.upperValues[0] &&
                    qv.lowerValues[0] <= v.upperValues[0] &&
                    v.lowerValues[1] <= qv.upperValues[1] && qv.lowerValues[1] <= v.upperValues[1])
                    expected.insert(&shapes[e.shape]);
            }
            ASSERT_EQ(got, expected) << "query at operation " << op;
        }

        ASSERT_EQ(testing::checkBroadPhase(bp), "") << what << " at operation " << op;
        // Bounds must hold the new quantised values right after a move; only the pair callbacks
        // wait for a commit.
        for (const auto& [id, e] : model.live) {
            const vrProxy& p = bp.proxyPool[static_cast<std::size_t>(id)];
            const vrBoundValues v = model.values(bp, e.box);
            for (int axis = 0; axis < 2; ++axis) {
                ASSERT_EQ(bp.bounds[static_cast<std::size_t>(axis)]
                                   [static_cast<std::size_t>(p.lowerBounds[axis])]
                                       .value,
                          v.lowerValues[axis]);
                ASSERT_EQ(bp.bounds[static_cast<std::size_t>(axis)]
                                   [static_cast<std::size_t>(p.upperBounds[axis])]
                                       .value,
                          v.upperValues[axis]);
            }
        }
        // Creation and destruction commit too, flushing pending moves.
        if (std::string(what) == "create" || std::string(what) == "destroy" ||
            std::string(what) == "commit") {
            checkPairs(what);
            // ASSERT macros inside the lambda return from the lambda alone, so the failure has to
            // be looked up here to stop the sequence.
            if (::testing::Test::HasFatalFailure()) return;
        }
        ASSERT_EQ(callback.errors, 0) << what << " at operation " << op;
    }
}

TEST(vrBroadPhaseRandom, MatchesBruteForce) {
    for (std::uint32_t seed : {1u, 20261221u, 0xC0FFEEu}) {
        // Creations and long jumps centre up to 110 from the origin on both axes while the world
        // ends at 100 and 60, so boxes are often clamped.
        runRandomSequence(seed, 4000, 300, 110.0f);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Creations and long jumps centre within 12 of the origin with half sizes up to 6, so up to 60
// boxes crowd an area of about 36 by 36.
TEST(vrBroadPhaseRandom, CrowdedSmallWorld) {
    // Few proxies, heavy overlap: most moves pass many bounds and change many pairs.
    runRandomSequence(7u, 3000, 60, 12.0f);
}

}  // namespace
}  // namespace varnel
