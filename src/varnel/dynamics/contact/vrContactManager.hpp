#pragma once
// The broad phase's pair callback: makes a contact for each new pair of shapes that may
// collide, destroys it when the pair ends, and evaluates every contact once per step. It owns
// every contact it makes.
#include <cstdint>
#include <memory>
#include <vector>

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

    // Each contact at its ownerSlot; freed slots are taken again first, so that the table
    // stops growing once it holds as many contacts as the world ever had at once.
    std::vector<std::unique_ptr<vrContact>> owned_;
    std::vector<std::uint32_t> freeSlots_;
    std::uint32_t nextKey_ = 1;
    bool keysWrapped_ = false;  // from then on a new key is checked against the live ones
    bool keyInUse(std::uint32_t key) const;
    void release(vrContact* contact);
};

}  // namespace varnel
