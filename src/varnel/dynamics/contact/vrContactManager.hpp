#pragma once
// The broad phase's pair callback: makes a contact for each new pair of shapes that may
// collide, destroys it when the pair ends, and evaluates every contact once per step. It owns
// every contact it makes.
#include <cstdint>
#include <map>
#include <memory>

#include "varnel/collision/nbody/vrPairManager.hpp"
#include "varnel/dynamics/contact/vrContactFactory.hpp"

namespace varnel {

class vrWorld;

class vrContactManager : public vrPairCallback {
public:
    explicit vrContactManager(vrWorld* world);
    ~vrContactManager() override;
    vrContactManager(const vrContactManager&) = delete;
    vrContactManager& operator=(const vrContactManager&) = delete;

    void* pairAdded(void* proxyUserData1, void* proxyUserData2) override;
    void pairRemoved(void* proxyUserData1, void* proxyUserData2, void* pairUserData) override;
    // Reports the points of a touching rigid contact as removed, wakes both bodies, unlinks
    // the contact and frees it.
    void destroy(vrContact* contact);
    // Updates every contact of the world's list, newest first, unless both bodies sleep.
    void collide();

    vrWorld* world;
    vrContactFactory factory;

private:
    // Takes ownership under a key no live contact holds.
    vrContact* adopt(std::unique_ptr<vrContact> contact);

    std::map<std::uint32_t, std::unique_ptr<vrContact>> owned_;
    std::uint32_t nextKey_ = 1;
};

}  // namespace varnel
