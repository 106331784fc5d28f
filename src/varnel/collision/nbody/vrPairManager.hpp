#pragma once
// The set of overlapping proxy pairs, kept in a fixed hash table for the broad phase. Changes
// reported while proxies move are buffered; a commit tells the client which pairs really
// began or ended since the previous commit.
#include <cstdint>
#include <vector>

#include "varnel/common/vrConstants.hpp"

namespace varnel {

class vrBroadPhase;

// The client of the pair manager (the world's contact manager).
class vrPairCallback {
public:
    virtual ~vrPairCallback() = default;
    // A pair has begun; the arguments are the proxies' user data. The result is kept as the
    // pair's user data.
    virtual void* pairAdded(void* proxyUserData1, void* proxyUserData2) = 0;
    // A pair that was reported added has ended.
    virtual void pairRemoved(void* proxyUserData1, void* proxyUserData2, void* pairUserData) = 0;
};

class vrPair {
public:
    enum Status : std::uint32_t {
        pairBuffered = 0x1,  // has an entry in the change buffer
        pairRemoved = 0x2,   // the latest buffered change is an end of overlap
        pairFinal = 0x4,     // the client has been told of the pair
    };

    void* userData = nullptr;
    std::int32_t proxyId1 = nullProxy;  // the smaller id
    std::int32_t proxyId2 = nullProxy;  // the larger id
    std::uint32_t status = 0;
    std::int32_t next = nullPair;  // next in the bucket chain, or in the free list

    void setBuffered() { status |= pairBuffered; }
    void clearBuffered() { status &= ~static_cast<std::uint32_t>(pairBuffered); }
    bool isBuffered() const { return (status & pairBuffered) != 0; }
    void clearRemoved() { status &= ~static_cast<std::uint32_t>(pairRemoved); }
    void setRemoved() { status |= pairRemoved; }
    bool isRemoved() const { return (status & pairRemoved) != 0; }
    void setFinal() { status |= pairFinal; }
    bool isFinal() const { return (status & pairFinal) != 0; }
};

struct vrBufferedPair {
    std::int32_t proxyId1 = nullProxy;
    std::int32_t proxyId2 = nullProxy;
};

// The bucket of a pair of proxy ids (in either order).
std::uint32_t vrPairHash(std::int32_t id1, std::int32_t id2);

class vrPairManager {
public:
    // Everything is sized here; nothing is allocated afterwards.
    vrPairManager();
    vrPairManager(const vrPairManager&) = delete;
    vrPairManager& operator=(const vrPairManager&) = delete;

    void initialize(vrBroadPhase* broadPhase_, vrPairCallback* callback_);

    // The pair of the two proxies, created when absent. Raises when all pairs are in use.
    vrPair* addPair(std::int32_t id1, std::int32_t id2);
    // Removes the pair and returns its user data; raises when there is no such pair.
    void* removePair(std::int32_t id1, std::int32_t id2);

    // Records that the two proxies now overlap (the pair exists from this moment on).
    void addBufferedPair(std::int32_t id1, std::int32_t id2);
    // Records that the two proxies no longer overlap; nothing when they have no pair.
    void removeBufferedPair(std::int32_t id1, std::int32_t id2);
    // Applies the recorded changes and calls the client, in the order the pairs were first
    // buffered.
    void commit();

    // The pair in the given bucket; id1 must be the smaller id.
    vrPair* findHashed(std::int32_t id1, std::int32_t id2, std::uint32_t hash);
    vrPair* find(std::int32_t id1, std::int32_t id2);
    static bool equals(const vrPair& pair, std::int32_t id1, std::int32_t id2) {
        return pair.proxyId1 == id1 && pair.proxyId2 == id2;
    }

    // Read directly by the debug drawing: bucket heads and the pair pool, indices below
    // maxPairs and nullPair ending a chain.
    std::vector<vrPair> pairs;
    std::int32_t pairCount = 0;
    std::vector<std::int32_t> hashTable;
    vrBroadPhase* broadPhase = nullptr;
    vrPairCallback* callback = nullptr;
    std::int32_t freePair = 0;
    std::vector<vrBufferedPair> pairBuffer;
    std::int32_t pairBufferCount = 0;
};

}  // namespace varnel
