/*
 * Tracks overlapping proxy pairs in a hash table whose buckets are chains of pool indices, and
 * reports changes to the client in batches. The buffered calls update a pair's status flags and
 * log it in pairBuffer; commit works through that log, calls the client and then frees ended
 * pairs. Bucket chains and the free list share the next field, so a slot is in one or the other.
 * initialize must come before commit, which uses both pointers it sets.
 */
#include "varnel/collision/nbody/vrPairManager.hpp"

#include <utility>

#include "qk/core/Exception.hpp"
#include "qk/core/Format.hpp"
#include "varnel/collision/nbody/vrBroadPhase.hpp"

namespace varnel {

// Sorting first gives either order the same bucket. Ids wider than 16 bits overlap in the packed
// key, which can only lengthen chains, since lookups compare full ids.
std::uint32_t vrPairHash(std::int32_t id1, std::int32_t id2) {
    std::uint32_t a = static_cast<std::uint32_t>(id1);
    std::uint32_t b = static_cast<std::uint32_t>(id2);
    if (a > b) std::swap(a, b);
    // Thomas Wang's integer hash over the packed ids; unsigned so the shifts are logical and
    // the arithmetic wraps.
    std::uint32_t key = (b << 16) | a;
    key = ~key + (key << 15);
    key = key ^ (key >> 12);
    key = key + (key << 2);
    key = key ^ (key >> 4);
    key = key * 2057u;
    key = key ^ (key >> 16);
    return key & pairTableMask;
}

namespace {
void order(std::int32_t& id1, std::int32_t& id2) {
    if (id1 > id2) std::swap(id1, id2);
}
}  // namespace

// Links the pool into the free list: slot 0 leads to 1, 1 to 2 and so on, starting from freePair's
// initial 0.
vrPairManager::vrPairManager()
    : pairs(static_cast<std::size_t>(maxPairs)),
      hashTable(static_cast<std::size_t>(pairTableCapacity), nullPair),
      pairBuffer(static_cast<std::size_t>(maxPairs)) {
    for (std::int32_t i = 0; i < maxPairs; ++i) pairs[static_cast<std::size_t>(i)].next = i + 1;
    pairs.back().next = nullPair;
}

void vrPairManager::initialize(vrBroadPhase* broadPhase_, vrPairCallback* callback_) {
    broadPhase = broadPhase_;
    callback = callback_;
}

vrPair* vrPairManager::findHashed(std::int32_t id1, std::int32_t id2, std::uint32_t hash) {
    std::int32_t index = hashTable[hash];
    while (index != nullPair) {
        vrPair& pair = pairs[static_cast<std::size_t>(index)];
        if (equals(pair, id1, id2)) return &pair;
        index = pair.next;
    }
    return nullptr;
}

vrPair* vrPairManager::find(std::int32_t id1, std::int32_t id2) {
    // Stored pairs hold the smaller id first and equals compares in that order, so (7, 3) must
    // become (3, 7) to match.
    order(id1, id2);
    return findHashed(id1, id2, vrPairHash(id1, id2));
}

vrPair* vrPairManager::addPair(std::int32_t id1, std::int32_t id2) {
    order(id1, id2);
    const std::uint32_t hash = vrPairHash(id1, id2);
    // An existing pair keeps its status and user data, which addBufferedPair relies on when an
    // overlap is reported again.
    if (vrPair* found = findHashed(id1, id2, hash)) return found;

    // A pair dropped here would be a collision lost without a word: refuse loudly instead.
    if (freePair == nullPair)
        throw qk::Exception(qk::format("Pair pool exhausted: all {} pairs are in use", maxPairs));

    const std::int32_t index = freePair;
    vrPair& pair = pairs[static_cast<std::size_t>(index)];
    freePair = pair.next;
    pair.proxyId1 = id1;
    pair.proxyId2 = id2;
    pair.status = 0;
    pair.userData = nullptr;
    pair.next = hashTable[hash];
    hashTable[hash] = index;
    ++pairCount;
    return &pair;
}

void* vrPairManager::removePair(std::int32_t id1, std::int32_t id2) {
    order(id1, id2);
    const std::uint32_t hash = vrPairHash(id1, id2);
    // link addresses whichever index leads to the current pair, bucket head or previous next, so
    // unlinking the first pair needs no special case.
    std::int32_t* link = &hashTable[hash];
    while (*link != nullPair) {
        const std::int32_t index = *link;
        vrPair& pair = pairs[static_cast<std::size_t>(index)];
        if (equals(pair, id1, id2)) {
            *link = pair.next;
            void* userData = pair.userData;
            pair.proxyId1 = nullProxy;
            pair.proxyId2 = nullProxy;
            pair.userData = nullptr;
            pair.status = 0;
            // Overwrites next, so the chain must already have been joined past this slot.
            pair.next = freePair;
            freePair = index;
            --pairCount;
            return userData;
        }
        link = &pair.next;
    }
    throw qk::Exception("Attempted to remove a pair that does not exist");
}

void vrPairManager::addBufferedPair(std::int32_t id1, std::int32_t id2) {
    vrPair* pair = addPair(id1, id2);
    if (!pair->isBuffered()) {
        pair->setBuffered();
        vrBufferedPair& entry = pairBuffer[static_cast<std::size_t>(pairBufferCount++)];
        entry.proxyId1 = pair->proxyId1;
        entry.proxyId2 = pair->proxyId2;
    }
    // An overlap that ends and begins again before a commit cancels out.
    pair->clearRemoved();
}

void vrPairManager::removeBufferedPair(std::int32_t id1, std::int32_t id2) {
    vrPair* pair = find(id1, id2);
    // The broad phase may report the end of an overlap it never reported beginning.
    if (!pair) return;
    if (!pair->isBuffered()) {
        pair->setBuffered();
        vrBufferedPair& entry = pairBuffer[static_cast<std::size_t>(pairBufferCount++)];
        entry.proxyId1 = pair->proxyId1;
        entry.proxyId2 = pair->proxyId2;
    }
    // The pair stays in the table until commit, so a later add can still cancel the removal.
    pair->setRemoved();
}

void vrPairManager::commit() {
    std::int32_t removeCount = 0;
    for (std::int32_t i = 0; i < pairBufferCount; ++i) {
        // Copied because removals are written back to the front of this buffer; removeCount never
        // exceeds i, so unread entries stay intact.
        const vrBufferedPair entry = pairBuffer[static_cast<std::size_t>(i)];
        vrPair* pair = find(entry.proxyId1, entry.proxyId2);
        if (!pair) continue;  // only if a caller removed a buffered pair by hand
        pair->clearBuffered();
        // Read now rather than when the change was buffered, so both proxies must keep their slots
        // and user data until commit.
        void* userData1 = broadPhase->proxyPool[static_cast<std::size_t>(pair->proxyId1)].userData;
        void* userData2 = broadPhase->proxyPool[static_cast<std::size_t>(pair->proxyId2)].userData;
        if (pair->isRemoved()) {
            // A pair that began and ended between two commits was never final, so the client hears
            // nothing of it.
            if (pair->isFinal()) callback->pairRemoved(userData1, userData2, pair->userData);
            // The buffer is reused in place for the removals that follow.
            pairBuffer[static_cast<std::size_t>(removeCount++)] = entry;
        } else if (!pair->isFinal()) {
            pair->userData = callback->pairAdded(userData1, userData2);
            pair->setFinal();
        }
    }
    // Each listed pair must still exist here, or removePair raises; a callback must therefore not
    // remove one itself.
    for (std::int32_t i = 0; i < removeCount; ++i) {
        const vrBufferedPair& entry = pairBuffer[static_cast<std::size_t>(i)];
        removePair(entry.proxyId1, entry.proxyId2);
    }
    pairBufferCount = 0;
}

}  // namespace varnel
