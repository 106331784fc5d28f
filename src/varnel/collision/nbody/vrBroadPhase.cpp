/*
 * Finds which boxes overlap by keeping their quantized edges sorted on x and on y. Creating a
 * proxy queries both axes, opens gaps for its edges and pairs it with the proxies met on both;
 * destroying one closes the gaps and queries again to end those pairs, while moving one swaps its
 * edges with their neighbours. Three records must agree after each of these: the sorted values,
 * each proxy's indices into them and the stabbing counts. The queries share one result buffer and
 * one time stamp, so whoever runs them empties the buffer and advances the stamp afterwards.
 */
#include "varnel/collision/nbody/vrBroadPhase.hpp"

#include <algorithm>
#include <utility>

#include "qk/core/Exception.hpp"
#include "qk/core/Format.hpp"

namespace varnel {

namespace {

// (v - lower) * factor, truncated toward zero into [0, 0x7FFFFFFF]. The product is taken in
// double: in float, values near the top of the range round up to 2^30 or 2^31 and lose the
// lower/upper ordering. The range tests come first because converting an out-of-range (or
// NaN) double to an integer is undefined.
std::int32_t quantize(float v, float lower, float factor) {
    const double p =
        (static_cast<double>(v) - static_cast<double>(lower)) * static_cast<double>(factor);
    if (!(p > 0.0)) return 0;
    if (p >= quantizationSpan) return 0x7FFFFFFF;
    return static_cast<std::int32_t>(p);
}

// Returns the index of a bound equal to value, or else the place where value would be inserted. In
// 2, 5, 8 a search for 6 ends with low = 2, in front of the 8. An empty array gives 0 and a value
// above all others gives count, so the result may lie one past the last bound.
std::int32_t bisect(const vrBound* bounds, std::int32_t count, std::int32_t value) {
    std::int32_t low = 0;
    std::int32_t high = count - 1;
    while (low <= high) {
        const std::int32_t mid = (low + high) / 2;
        if (bounds[mid].value > value)
            high = mid - 1;
        else if (bounds[mid].value < value)
            low = mid + 1;
        else
            return mid;
    }
    return low;
}

std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

}  // namespace

vrBroadPhase::vrBroadPhase(const vrAABB& worldAABB_, vrPairCallback* callback)
    : proxyPool(at(maxProxies)),
      bounds{std::vector<vrBound>(at(maxBounds)), std::vector<vrBound>(at(maxBounds))},
      queryResults(at(maxProxies), 0),
      worldAABB(worldAABB_) {
    // Chains the slots into the free list 0, 1, 2 and so on, ending in the null id. Their stamps
    // of 0 lie below the initial timeStamp of 1, so the first meeting with a proxy counts as new.
    for (std::int32_t i = 0; i < maxProxies; ++i) {
        vrProxy& p = proxyPool[at(i)];
        p.setNext(i + 1 < maxProxies ? i + 1 : nullProxy);
        p.timeStamp = 0;
        p.overlapCount = invalidOverlapCount;
        p.userData = nullptr;
    }
    freeProxy = 0;
    pairManager.initialize(this, callback);
    const vrVec2 d = worldAABB.upperBound - worldAABB.lowerBound;
    // The world box needs a positive extent on both axes for the factor to be finite. A world 256
    // wide gives 8388608, so a point 0.5 above the lower edge quantizes to 4194304.
    quantizationFactor = vrVec2(2147483648.0f / d.x, 2147483648.0f / d.y);
}

// Compares stored bound values through the proxies' indices, so those indices must be current. A
// lower value is even and an upper one odd, so the two are never equal and the strict comparisons
// leave no tie to settle.
bool vrBroadPhase::testOverlap(const vrProxy& p1, const vrProxy& p2) const {
    for (int axis = 0; axis < 2; ++axis) {
        const std::vector<vrBound>& b = bounds[at(axis)];
        if (b[at(p1.lowerBounds[axis])].value > b[at(p2.upperBounds[axis])].value) return false;
        if (b[at(p1.upperBounds[axis])].value < b[at(p2.lowerBounds[axis])].value) return false;
    }
    return true;
}

bool vrBroadPhase::testOverlap(const vrBoundValues& v, const vrProxy& p) const {
    for (int axis = 0; axis < 2; ++axis) {
        const std::vector<vrBound>& b = bounds[at(axis)];
        if (v.lowerValues[axis] > b[at(p.upperBounds[axis])].value) return false;
        if (v.upperValues[axis] < b[at(p.lowerBounds[axis])].value) return false;
    }
    return true;
}

vrProxy* vrBroadPhase::getProxy(std::int32_t id) {
    if (id < 0 || id >= maxProxies) return nullptr;
    vrProxy& p = proxyPool[at(id)];
    return p.isValid() ? &p : nullptr;
}

bool vrBroadPhase::inRange(const vrAABB& box) const {
    // max(d.x, d.y) < 0 for d = max(box.lower - world.upper, world.lower - box.upper), spelt
    // as four tests so that any NaN makes the box out of range.
    const vrVec2 a = box.lowerBound - worldAABB.upperBound;
    const vrVec2 b = worldAABB.lowerBound - box.upperBound;
    return a.x < 0.0f && b.x < 0.0f && a.y < 0.0f && b.y < 0.0f;
}

// Clamps the box to the world first, so whatever lies outside collapses onto the nearest edge and
// can overlap other boxes there. The parity bits also keep a box without width in order: a
// coordinate that quantizes to 100 gives the bounds 100 and 101.
vrBoundValues vrBroadPhase::computeBounds(const vrAABB& box) const {
    const vrVec2& lo = worldAABB.lowerBound;
    const vrVec2& hi = worldAABB.upperBound;
    const vrVec2 minVertex = vrMax(lo, vrMin(box.lowerBound, hi));
    const vrVec2 maxVertex = vrMax(lo, vrMin(box.upperBound, hi));
    vrBoundValues v;
    // Lower values even, upper values odd: on equal coordinates a lower bound sorts first,
    // so boxes that only touch still overlap.
    v.lowerValues[0] = quantize(minVertex.x, lo.x, quantizationFactor.x) & ~1;
    v.lowerValues[1] = quantize(minVertex.y, lo.y, quantizationFactor.y) & ~1;
    v.upperValues[0] = quantize(maxVertex.x, lo.x, quantizationFactor.x) | 1;
    v.upperValues[1] = quantize(maxVertex.y, lo.y, quantizationFactor.y) | 1;
    return v;
}

// Both axis queries of one operation run under the same stamp. The first meeting brings the
// proxy's stamp up to date and sets its count to 1; the second, on the other axis, proves overlap
// on both and records the id.
void vrBroadPhase::incrementOverlapCount(std::int32_t proxyId) {
    vrProxy& p = proxyPool[at(proxyId)];
    if (p.timeStamp < timeStamp) {
        p.timeStamp = timeStamp;
        p.overlapCount = 1;
    } else {
        p.overlapCount = 2;
        // A proxy is met at most once per axis, so the results never outgrow the pool.
        if (queryResultCount < maxProxies) queryResults[at(queryResultCount++)] = proxyId;
    }
}

void vrBroadPhase::incrementTimeStamp() {
    if (timeStamp == 0x7FFFFFFF) {
        // Starting over at 1 without clearing the proxies would leave old stamps above the new
        // one, and a first meeting would then pass for a second.
        for (vrProxy& p : proxyPool) p.timeStamp = 0;
        timeStamp = 1;
    } else {
        ++timeStamp;
    }
}

// Handles one axis and adds what it meets to the running counts, so queryResults is complete only
// after both axes have been queried. The two indices returned are the insertion places for the
// interval's ends.
void vrBroadPhase::query(std::int32_t& lowerQueryOut, std::int32_t& upperQueryOut,
                         std::int32_t lowerValue, std::int32_t upperValue, int axis,
                         std::int32_t boundCount) {
    const vrBound* b = bounds[at(axis)].data();
    const std::int32_t lowerQuery = bisect(b, boundCount, lowerValue);
    const std::int32_t upperQuery = bisect(b, boundCount, upperValue);

    // Proxies that start inside the interval.
    for (std::int32_t j = lowerQuery; j < upperQuery; ++j)
        if (b[j].isLower()) incrementOverlapCount(b[j].proxyId);

    // Proxies that straddle its start: the stabbing count says how many to find below.
    if (lowerQuery > 0) {
        // The count at the position just below the interval is the number of proxies that cover it
        // and end at or after lowerQuery, so the walk can stop once it has found that many. Take
        // the order A lower, B lower, B upper, A upper, with counts 1, 2, 1, 0, and lowerQuery =
        // 3: the walk starts with s = 1, skips B, whose upper index is 2, and ends at A, whose
        // upper index is 3.
        std::int32_t i = lowerQuery - 1;
        std::int32_t s = b[i].stabbingCount;
        while (s != 0 && i >= 0) {
            if (b[i].isLower()) {
                const vrProxy& p = proxyPool[at(b[i].proxyId)];
                if (lowerQuery <= p.upperBounds[axis]) {
                    incrementOverlapCount(b[i].proxyId);
                    --s;
                }
            }
            --i;
        }
    }
    lowerQueryOut = lowerQuery;
    upperQueryOut = upperQuery;
}

// Tells lower from upper by the parity of the stored value, so the values must be in their final
// places before this runs.
void vrBroadPhase::reindexBounds(int axis, std::int32_t from, std::int32_t to) {
    const vrBound* b = bounds[at(axis)].data();
    for (std::int32_t i = from; i < to; ++i) {
        vrProxy& p = proxyPool[at(b[i].proxyId)];
        if (b[i].isLower())
            p.lowerBounds[axis] = i;
        else
            p.upperBounds[axis] = i;
    }
}

std::int32_t vrBroadPhase::liveProxyOrThrow(std::int32_t id, const char* operation) const {
    // A free slot's lowerBounds[0] holds the free-list link and its other indices are null:
    // working on it would corrupt live bounds.
    if (id < 0 || id >= maxProxies || !proxyPool[at(id)].isValid())
        throw qk::Exception(
            qk::format("Cannot {} proxy {}: the slot is not in use", operation, id));
    return id;
}

std::int32_t vrBroadPhase::createProxy(const vrAABB& box, void* userData) {
    if (freeProxy == nullProxy)
        throw qk::Exception(
            qk::format("Proxy pool exhausted: all {} proxies are in use", maxProxies));
    // An inverted or NaN box would give an upper bound below its lower one.
    if (!box.isValid()) throw qk::Exception("Invalid AABB");

    const std::int32_t boundCount = 2 * proxyCount;
    const vrBoundValues values = computeBounds(box);

    // Both axis queries first: neither depends on the other axis's insertion, and knowing
    // the new pairs up front lets a full pair pool be refused before anything changes.
    std::int32_t lowerIndex[2], upperIndex[2];
    for (int axis = 0; axis < 2; ++axis)
        query(lowerIndex[axis], upperIndex[axis], values.lowerValues[axis],
              values.upperValues[axis], axis, boundCount);
    // The new proxy needs one pair for each result. On refusal the buffer and the stamp still have
    // to be reset, or the next query would take this one's meetings for its own.
    if (queryResultCount > maxPairs - pairManager.pairCount) {
        queryResultCount = 0;
        incrementTimeStamp();
        throw qk::Exception(qk::format("Pair pool exhausted: all {} pairs are in use", maxPairs));
    }

    const std::int32_t id = freeProxy;
    vrProxy& proxy = proxyPool[at(id)];
    // The link to the next free slot shares storage with lowerBounds[0], so it has to be read
    // before reindexBounds() writes the proxy's real index there.
    freeProxy = proxy.next();
    // A count other than the invalid marker is what makes the slot live.
    proxy.overlapCount = 0;
    proxy.userData = userData;

    for (int axis = 0; axis < 2; ++axis) {
        vrBound* b = bounds[at(axis)].data();
        // With four bounds, lo = 1 and hi = 3, the bound at 3 moves to 5 and those at 1 and 2 move
        // to 2 and 3, which leaves 1 and 4 free for the new proxy. The upper part must move first,
        // or the lower part would overwrite it.
        const std::int32_t lo = lowerIndex[axis];
        std::int32_t hi = upperIndex[axis];
        // Two gaps: the bounds above the new upper move up two places, those between one.
        std::copy_backward(b + hi, b + boundCount, b + boundCount + 2);
        std::copy_backward(b + lo, b + hi, b + hi + 1);
        ++hi;

        b[lo].value = values.lowerValues[axis];
        b[lo].proxyId = id;
        // A new bound lies inside the same other intervals as its left neighbour, so it starts
        // from that count. The upper bound has to copy its count before the loop below adds the
        // new interval, since that interval does not cover its own upper end.
        b[lo].stabbingCount = lo == 0 ? 0 : b[lo - 1].stabbingCount;
        b[hi].value = values.upperValues[axis];
        b[hi].proxyId = id;
        b[hi].stabbingCount = b[hi - 1].stabbingCount;

        for (std::int32_t i = lo; i < hi; ++i) ++b[i].stabbingCount;

        reindexBounds(axis, lo, boundCount + 2);
    }
    ++proxyCount;

    for (std::int32_t i = 0; i < queryResultCount; ++i)
        pairManager.addBufferedPair(id, queryResults[at(i)]);
    // The bounds, indices and proxyCount are already final here, so the callback meets a
    // consistent broad phase.
    pairManager.commit();
    queryResultCount = 0;
    incrementTimeStamp();
    return id;
}

void vrBroadPhase::destroyProxy(std::int32_t id) {
    liveProxyOrThrow(id, "destroy");
    vrProxy& proxy = proxyPool[at(id)];
    const std::int32_t boundCount = 2 * proxyCount;

    for (int axis = 0; axis < 2; ++axis) {
        vrBound* b = bounds[at(axis)].data();
        const std::int32_t lo = proxy.lowerBounds[axis];
        const std::int32_t hi = proxy.upperBounds[axis];
        const std::int32_t lowerValue = b[lo].value;
        const std::int32_t upperValue = b[hi].value;

        // Closes both gaps: the bounds between the two removed ones move down one place and those
        // above the upper one move down two.
        std::copy(b + lo + 1, b + hi, b + lo);
        std::copy(b + hi + 1, b + boundCount, b + hi - 1);

        reindexBounds(axis, lo, boundCount - 2);
        // The bounds that lay between the removed ones now occupy lo to hi - 2, and each has lost
        // one enclosing interval. The query below relies on these counts and on the fresh indices,
        // so it comes last.
        for (std::int32_t i = lo; i < hi - 1; ++i) --b[i].stabbingCount;

        std::int32_t ignoredLower, ignoredUpper;
        // The proxy's own bounds have left this array, so it cannot meet itself. Its old values
        // find the partners whose pairs must end.
        query(ignoredLower, ignoredUpper, lowerValue, upperValue, axis, boundCount - 2);
    }

    for (std::int32_t i = 0; i < queryResultCount; ++i)
        pairManager.removeBufferedPair(id, queryResults[at(i)]);
    pairManager.commit();
    queryResultCount = 0;
    incrementTimeStamp();

    // The slot is cleared only after the commit, so the proxy is still valid and still has its
    // user data while the ended pairs are reported.
    proxy.userData = nullptr;
    proxy.overlapCount = invalidOverlapCount;
    proxy.lowerBounds[0] = proxy.lowerBounds[1] = nullProxy;
    proxy.upperBounds[0] = proxy.upperBounds[1] = nullProxy;
    // Has to follow the clearing of lowerBounds, because the link is stored in lowerBounds[0].
    proxy.setNext(freeProxy);
    freeProxy = id;
    --proxyCount;
}

void vrBroadPhase::bufferPairDuringMove(std::int32_t id1, std::int32_t id2) {
    // A full pool matters only for a pair it does not hold yet. One found on the x axis and met
    // again on the y axis already has its entry.
    if (pairManager.freePair == nullPair && pairManager.find(id1, id2) == nullptr) {
        pairPoolFull_ = true;
        return;
    }
    pairManager.addBufferedPair(id1, id2);
}

void vrBroadPhase::moveProxy(std::int32_t id, const vrAABB& box) {
    if (id == nullProxy || id >= maxProxies) return;
    if (!box.isValid()) throw qk::Exception("Invalid AABB");
    liveProxyOrThrow(id, "move");

    vrProxy& proxy = proxyPool[at(id)];
    const std::int32_t boundCount = 2 * proxyCount;
    const vrBoundValues newValues = computeBounds(box);
    // The old values are saved for both axes before either array changes, because the tests for
    // ending pairs need the whole old box.
    vrBoundValues oldValues;
    for (int axis = 0; axis < 2; ++axis) {
        oldValues.lowerValues[axis] = bounds[at(axis)][at(proxy.lowerBounds[axis])].value;
        oldValues.upperValues[axis] = bounds[at(axis)][at(proxy.upperBounds[axis])].value;
    }

    for (int axis = 0; axis < 2; ++axis) {
        vrBound* b = bounds[at(axis)].data();
        // These indices stay right for all four passes: each pass moves one bound of this proxy
        // and shifts only neighbours on that bound's own side, never the proxy's other bound.
        const std::int32_t lowerIndex = proxy.lowerBounds[axis];
        const std::int32_t upperIndex = proxy.upperBounds[axis];
        const std::int32_t lowerValue = newValues.lowerValues[axis];
        const std::int32_t upperValue = newValues.upperValues[axis];
        const std::int32_t deltaLower = lowerValue - b[lowerIndex].value;
        const std::int32_t deltaUpper = upperValue - b[upperIndex].value;
        b[lowerIndex].value = lowerValue;
        b[upperIndex].value = upperValue;

        // A pair begins only when tested with the new box and ends only when tested with the
        // old one, so each change is reported once, when it happens on both axes.
        if (deltaLower < 0) {  // lower bound moves down
            // The two growing passes run before the two shrinking ones, so the proxy's lower bound
            // never has to cross its own upper bound, even when the box jumps past its old place.
            std::int32_t index = lowerIndex;
            while (index > 0 && lowerValue < b[index - 1].value) {
                vrBound& bound = b[index];
                vrBound& prev = b[index - 1];
                const std::int32_t prevId = prev.proxyId;
                vrProxy& prevProxy = proxyPool[at(prevId)];
                // The neighbour ends up inside this proxy's interval and gains one. The moving
                // bound gains one when it enters the neighbour's interval past its upper end, and
                // loses one when it leaves past its lower end.
                ++prev.stabbingCount;
                if (prev.isUpper()) {
                    // The test reads the neighbour's bounds through its indices, so it must come
                    // before the index change and the swap.
                    if (testOverlap(newValues, prevProxy)) bufferPairDuringMove(id, prevId);
                    ++prevProxy.upperBounds[axis];
                    ++bound.stabbingCount;
                } else {
                    ++prevProxy.lowerBounds[axis];
                    --bound.stabbingCount;
                }
                --proxy.lowerBounds[axis];
                std::swap(bound, prev);
                --index;
            }
        }
        if (deltaUpper > 0) {  // upper bound moves up
            std::int32_t index = upperIndex;
            // Equal values have the same parity, so a tie is between two lower or two upper
            // bounds, and passing it neither begins nor ends an overlap.
            while (index < boundCount - 1 && b[index + 1].value <= upperValue) {
                vrBound& bound = b[index];
                vrBound& next = b[index + 1];
                const std::int32_t nextId = next.proxyId;
                vrProxy& nextProxy = proxyPool[at(nextId)];
                ++next.stabbingCount;
                if (next.isLower()) {
                    if (testOverlap(newValues, nextProxy)) bufferPairDuringMove(id, nextId);
                    --nextProxy.lowerBounds[axis];
                    ++bound.stabbingCount;
                } else {
                    --nextProxy.upperBounds[axis];
                    --bound.stabbingCount;
                }
                ++proxy.upperBounds[axis];
                std::swap(bound, next);
                ++index;
            }
        }
        if (deltaLower > 0) {  // lower bound moves up
            std::int32_t index = lowerIndex;
            while (index < boundCount - 1 && b[index + 1].value <= lowerValue) {
                vrBound& bound = b[index];
                vrBound& next = b[index + 1];
                const std::int32_t nextId = next.proxyId;
                vrProxy& nextProxy = proxyPool[at(nextId)];
                --next.stabbingCount;
                if (next.isUpper()) {
                    // Passing a neighbour's upper end separates the two on this axis. There is a
                    // pair to end only if the old box overlapped the neighbour on both axes.
                    if (testOverlap(oldValues, nextProxy))
                        pairManager.removeBufferedPair(id, nextId);
                    --nextProxy.upperBounds[axis];
                    --bound.stabbingCount;
                } else {
                    --nextProxy.lowerBounds[axis];
                    ++bound.stabbingCount;
                }
                ++proxy.lowerBounds[axis];
                std::swap(bound, next);
                ++index;
            }
        }
        if (deltaUpper < 0) {  // upper bound moves down
            std::int32_t index = upperIndex;
            while (index > 0 && upperValue < b[index - 1].value) {
                vrBound& bound = b[index];
                vrBound& prev = b[index - 1];
                const std::int32_t prevId = prev.proxyId;
                vrProxy& prevProxy = proxyPool[at(prevId)];
                --prev.stabbingCount;
                if (prev.isLower()) {
                    if (testOverlap(oldValues, prevProxy))
                        pairManager.removeBufferedPair(id, prevId);
                    ++prevProxy.lowerBounds[axis];
                    --bound.stabbingCount;
                } else {
                    ++prevProxy.upperBounds[axis];
                    ++bound.stabbingCount;
                }
                --proxy.upperBounds[axis];
                std::swap(bound, prev);
                --index;
            }
        }
    }

    // The bounds are consistent again; only now report the pairs that found no room.
    if (pairPoolFull_) {
        // The flag is cleared before raising so that the next move starts fresh. The move itself
        // stands: the proxy keeps its new bounds.
        pairPoolFull_ = false;
        throw qk::Exception(qk::format("Pair pool exhausted: all {} pairs are in use", maxPairs));
    }
}

void vrBroadPhase::commit() { pairManager.commit(); }

// Runs both axis queries under one stamp and changes no bounds or pairs. With maxCount 5 and two
// proxies found, the result has five entries, the last three null; when more are found than
// maxCount, the rest are dropped.
std::vector<void*> vrBroadPhase::query(const vrAABB& box, std::int32_t maxCount) {
    const vrBoundValues values = computeBounds(box);
    std::int32_t lowerQuery, upperQuery;
    query(lowerQuery, upperQuery, values.lowerValues[0], values.upperValues[0], 0, 2 * proxyCount);
    query(lowerQuery, upperQuery, values.lowerValues[1], values.upperValues[1], 1, 2 * proxyCount);

    std::vector<void*> result;
    if (maxCount > 0 && queryResultCount > 0) {
        result.assign(at(maxCount), nullptr);
        const std::int32_t n = std::min(maxCount, queryResultCount);
        for (std::int32_t i = 0; i < n; ++i)
            result[at(i)] = proxyPool[at(queryResults[at(i)])].userData;
    }
    queryResultCount = 0;
    incrementTimeStamp();
    return result;
}

}  // namespace varnel
