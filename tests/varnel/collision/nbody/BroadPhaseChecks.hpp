/*
 * Walks the broad phase's arrays and lists without changing them, and reports the first
 * inconsistency as text that a test can compare with "". The structural check goes from proxies to
 * bounds, back from bounds to proxies, then through the free lists and the pair table, testing an
 * index before it is used. The two pair collectors return sets in the same form, smaller id first,
 * so the table's contents can be compared directly with the brute-force answer.
 */
#pragma once
// An independent check of the broad phase's structure, and a brute-force overlap reference.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qk/core/Format.hpp"
#include "varnel/collision/nbody/vrBroadPhase.hpp"

namespace varnel::testing {

// The first broken invariant, or "" when all hold: bound arrays sorted, every bound's parity
// matching its proxy's index, every live proxy's indices pointing at its own bounds, stabbing
// counts equal to a recount, the free lists whole, the pair table's chains in their buckets.
inline std::string checkBroadPhase(const vrBroadPhase& bp) {
    // Each proxy owns one lower and one upper bound per axis, so with 3 proxies the entries in use
    // on an axis are 0 to 5.
    const std::int32_t boundCount = 2 * bp.proxyCount;
    std::int32_t live = 0;
    for (std::int32_t id = 0; id < maxProxies; ++id) {
        const vrProxy& p = bp.proxyPool[static_cast<std::size_t>(id)];
        if (!p.isValid()) continue;
        ++live;
        if (p.timeStamp > bp.timeStamp) return qk::format("proxy {} stamp ahead", id);
        for (int axis = 0; axis < 2; ++axis) {
            const std::int32_t lo = p.lowerBounds[axis], hi = p.upperBounds[axis];
            // Guards the array reads below: with lo >= 0, hi < boundCount and lo < hi, both
            // indices are in range and distinct.
            if (lo < 0 || hi >= boundCount || lo >= hi)
                return qk::format("proxy {} axis {}: indices {} {}", id, axis, lo, hi);
            const auto& b = bp.bounds[static_cast<std::size_t>(axis)];
            if (b[static_cast<std::size_t>(lo)].proxyId != id ||
                !b[static_cast<std::size_t>(lo)].isLower())
                return qk::format("proxy {} axis {}: lower bound {} not its own", id, axis, lo);
            if (b[static_cast<std::size_t>(hi)].proxyId != id ||
                !b[static_cast<std::size_t>(hi)].isUpper())
                return qk::format("proxy {} axis {}: upper bound {} not its own", id, axis, hi);
        }
    }
    // boundCount was derived from proxyCount, so the count must agree with the pool before the
    // bounds are scanned.
    if (live != bp.proxyCount)
        return qk::format("{} live proxies, proxyCount {}", live, bp.proxyCount);

    for (int axis = 0; axis < 2; ++axis) {
        const auto& b = bp.bounds[static_cast<std::size_t>(axis)];
        // Running count of intervals entered but not yet left. For the order lower A, lower B,
        // upper A, upper B it reads 1, 2, 1, 0, and each bound must store the value reached after
        // itself.
        std::int32_t open = 0;
        for (std::int32_t i = 0; i < boundCount; ++i) {
            const vrBound& bound = b[static_cast<std::size_t>(i)];
            // Equal neighbours pass; only a decrease breaks the order.
            if (i > 0 && b[static_cast<std::size_t>(i - 1)].value > bound.value)
                return qk::format("axis {}: unsorted at {}", axis, i);
            if (bound.proxyId < 0 || bound.proxyId >= maxProxies)
                return qk::format("axis {}: bound {} has proxy {}", axis, i, bound.proxyId);
            const vrProxy& p = bp.proxyPool[static_cast<std::size_t>(bound.proxyId)];
            if (!p.isValid()) return qk::format("axis {}: bound {} of a free proxy", axis, i);
            // The reverse of the first pass: a stale or duplicated bound can name a live proxy,
            // but that proxy's index then points elsewhere.
            const std::int32_t own = bound.isLower() ? p.lowerBounds[axis] : p.upperBounds[axis];
            if (own != i)
                return qk::format("axis {}: bound {} is not where its proxy says ({})", axis, i,
                                  own);
            // The intervals containing position i: lower <= i < upper.
            open += bound.isLower() ? 1 : -1;
            if (bound.stabbingCount != open)
                return qk::format("axis {}: stabbing count {} at {}, recount {}", axis,
                                  bound.stabbingCount, i, open);
        }
        if (open != 0) return qk::format("axis {}: {} intervals left open", axis, open);
    }

    std::int32_t freeCount = 0;
    for (std::int32_t id = bp.freeProxy; id != nullProxy;
         id = bp.proxyPool[static_cast<std::size_t>(id)].next()) {
        // The count also ends the walk: a list with a cycle would exceed maxProxies instead of
        // looping forever.
        if (id < 0 || id >= maxProxies || ++freeCount > maxProxies) return "proxy free list broken";
        if (bp.proxyPool[static_cast<std::size_t>(id)].isValid())
            return qk::format("live proxy {} on the free list", id);
    }
    // Free and live slots must add up to the whole pool, so a slot lost from both is noticed here.
    if (freeCount != maxProxies - bp.proxyCount)
        return qk::format("{} free proxies listed", freeCount);
    // Holds only between broad phase operations, so call this check there and not from within a
    // query.
    if (bp.queryResultCount != 0) return "query results left over";

    const vrPairManager& pm = bp.pairManager;
    std::int32_t inTable = 0;
    for (std::uint32_t bucket = 0; bucket < static_cast<std::uint32_t>(pairTableCapacity);
         ++bucket) {
        for (std::int32_t i = pm.hashTable[bucket]; i != nullPair;
             i = pm.pairs[static_cast<std::size_t>(i)].next) {
            // inTable is not reset per bucket, so it bounds all chains together and stops at a
            // cycle as well as giving the total compared below.
            if (i < 0 || i >= maxPairs || ++inTable > maxPairs) return "pair chain broken";
            const vrPair& pair = pm.pairs[static_cast<std::size_t>(i)];
            // One order per pair gives one hash key: 5 and 3 must be stored as (3, 5), and a proxy
            // paired with itself fails too.
            if (pair.proxyId1 >= pair.proxyId2) return qk::format("pair {} ids out of order", i);
            if (vrPairHash(pair.proxyId1, pair.proxyId2) != bucket)
                return qk::format("pair {} in the wrong bucket", i);
        }
    }
    if (inTable != pm.pairCount)
        return qk::format("{} pairs in the table, pairCount {}", inTable, pm.pairCount);
    std::int32_t freePairs = 0;
    for (std::int32_t i = pm.freePair; i != nullPair;
         i = pm.pairs[static_cast<std::size_t>(i)].next)
        if (i < 0 || i >= maxPairs || ++freePairs > maxPairs) return "pair free list broken";
    if (freePairs != maxPairs - pm.pairCount) return qk::format("{} free pairs listed", freePairs);
    return "";
}

using IdPair = std::pair<std::int32_t, std::int32_t>;

// The pairs held by the pair manager, as (smaller id, larger id).
inline std::set<IdPair> tablePairs(const vrPairManager& pm) {
    // Follows the chains with no range or cycle test, so they must be whole, which checkBroadPhase
    // establishes. Being a set, the result shows a pair stored twice only once.
    std::set<IdPair> out;
    for (std::int32_t head : pm.hashTable)
        for (std::int32_t i = head; i != nullPair; i = pm.pairs[static_cast<std::size_t>(i)].next)
            out.insert({pm.pairs[static_cast<std::size_t>(i)].proxyId1,
                        pm.pairs[static_cast<std::size_t>(i)].proxyId2});
    return out;
}

// Live proxies whose quantized boxes overlap (touching counts), by brute force.
inline std::set<IdPair> bruteForcePairs(
    const std::vector<std::pair<std::int32_t, vrBoundValues>>& boxes) {
    std::set<IdPair> out;
    // Starting j after i visits each unordered pair of boxes once and never compares a box with
    // itself.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const vrBoundValues& a = boxes[i].second;
            const vrBoundValues& b = boxes[j].second;
            bool overlap = true;
            // Boxes must meet on both axes. On one axis, 2 to 7 and 6 to 11 overlap since 2 <= 11
            // and 6 <= 7, while 2 to 7 and 8 to 11 do not since 8 > 7.
            for (int axis = 0; axis < 2; ++axis)
                overlap = overlap && a.lowerValues[axis] <= b.upperValues[axis] &&
                          b.lowerValues[axis] <= a.upperValues[axis];
            if (overlap) {
                std::int32_t x = boxes[i].first, y = boxes[j].first;
                // The boxes may be listed in any id order, so the ids are sorted here to match the
                // table's keys.
                out.insert({std::min(x, y), std::max(x, y)});
            }
        }
    return out;
}

}  // namespace varnel::testing
