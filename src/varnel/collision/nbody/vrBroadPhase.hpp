#pragma once
// Sweep and prune over quantized boxes. Every proxy has a lower and an upper bound in each of
// two sorted arrays (x and y); a move slides its bounds through the arrays one neighbour at a
// time, and each bound passed begins or ends an overlap on that axis. Overlaps on both axes go
// to the pair manager as buffered changes.
#include <array>
#include <cstdint>
#include <vector>

#include "varnel/collision/nbody/vrPairManager.hpp"
#include "varnel/common/vrMath.hpp"

namespace varnel {

class vrBound {
public:
    std::int32_t value = 0;  // quantized coordinate: even for a lower bound, odd for an upper
    std::int32_t proxyId = 0;
    // Intervals on this axis that contain this position (lower <= position < upper).
    std::int32_t stabbingCount = 0;

    void copyFrom(const vrBound& other) { *this = other; }
    bool isLower() const { return (value & 1) == 0; }
    bool isUpper() const { return (value & 1) == 1; }
    vrBound clone() const { return *this; }
};

class vrProxy {
public:
    // Indices of the proxy's bounds in the x and y arrays. While the proxy is free,
    // lowerBounds[0] links to the next free proxy.
    std::int32_t lowerBounds[2] = {0, 0};
    std::int32_t upperBounds[2] = {0, 0};
    // Scratch count of a query; invalidOverlapCount while the proxy is free.
    std::int32_t overlapCount = invalidOverlapCount;
    // The query stamp at which overlapCount was last reset.
    std::int32_t timeStamp = 0;
    void* userData = nullptr;

    std::int32_t next() const { return lowerBounds[0]; }
    void setNext(std::int32_t id) { lowerBounds[0] = id; }
    bool isValid() const { return overlapCount != invalidOverlapCount; }
};

// The quantized box of a proxy.
struct vrBoundValues {
    std::int32_t lowerValues[2] = {0, 0};
    std::int32_t upperValues[2] = {0, 0};
};

class vrBroadPhase {
public:
    // Sizes every pool once; moves, commits, creation and destruction allocate nothing.
    vrBroadPhase(const vrAABB& worldAABB_, vrPairCallback* callback);
    vrBroadPhase(const vrBroadPhase&) = delete;
    vrBroadPhase& operator=(const vrBroadPhase&) = delete;

    bool testOverlap(const vrProxy& p1, const vrProxy& p2) const;
    // Null for the null id, an id out of range or a free slot.
    vrProxy* getProxy(std::int32_t id);

    // Inserts a proxy and reports its pairs to the callback before returning. Raises when the
    // box is not valid or a pool is exhausted; nothing has changed then.
    std::int32_t createProxy(const vrAABB& box, void* userData);
    // Removes a live proxy and reports the end of its pairs before returning. Raises for an
    // id that is not a live proxy.
    void destroyProxy(std::int32_t id);
    // Moves a live proxy; its pair changes wait for commit(). The null id and ids out of
    // range are ignored; an invalid box or a free slot raises.
    void moveProxy(std::int32_t id, const vrAABB& box);
    void commit();

    // The user data of the proxies overlapping the box: maxCount entries, those after the
    // ones found null, or an empty array when none is found.
    std::vector<void*> query(const vrAABB& box, std::int32_t maxCount);
    void validate() {}
    // True when the box lies strictly inside the world box; a NaN box is out of range.
    bool inRange(const vrAABB& box) const;

    // The box as bound values; NaN coordinates quantize to the world's lower edge.
    vrBoundValues computeBounds(const vrAABB& box) const;

    // Read directly by the debug drawing.
    vrPairManager pairManager;
    std::vector<vrProxy> proxyPool;
    std::int32_t freeProxy = 0;
    std::array<std::vector<vrBound>, 2> bounds;  // x, y; the first 2 proxyCount are in use
    std::vector<std::int32_t> queryResults;
    std::int32_t queryResultCount = 0;
    vrAABB worldAABB;
    vrVec2 quantizationFactor;  // 2^31 / world extent, in single precision
    std::int32_t proxyCount = 0;
    std::int32_t timeStamp = 1;

private:
    bool testOverlap(const vrBoundValues& b, const vrProxy& p) const;
    void query(std::int32_t& lowerQueryOut, std::int32_t& upperQueryOut, std::int32_t lowerValue,
               std::int32_t upperValue, int axis, std::int32_t boundCount);
    void incrementOverlapCount(std::int32_t proxyId);
    void incrementTimeStamp();
    // During a move: buffers the pair, or notes that the pair pool is full so that the move
    // can finish consistently before raising.
    void bufferPairDuringMove(std::int32_t id1, std::int32_t id2);
    std::int32_t liveProxyOrThrow(std::int32_t id, const char* operation) const;
    // Stores the position of every bound in [from, to) of the axis as its proxy's index.
    void reindexBounds(int axis, std::int32_t from, std::int32_t to);

    bool pairPoolFull_ = false;
};

}  // namespace varnel
