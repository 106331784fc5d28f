/*
 * Turns the broad phase's pair events into contacts and files each by the kinds of its shapes. Two
 * rigid shapes go into the world's contact list and both bodies' edge lists, a rigid shape with a
 * particle goes into the world's fluidContacts under its key, and two particles are recorded in
 * each other's neighbour tables. pairAdded returns the contact, which comes back to pairRemoved as
 * the pair's user data and leads to destroy, where the same division by kind undoes the links.
 * collide walks the rigid list alone.
 */
#include "varnel/dynamics/contact/vrContactManager.hpp"

#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/collision/shapes/vrShape.hpp"
#include "varnel/dynamics/contact/generator/vrFluidContact.hpp"
#include "varnel/dynamics/vrBody.hpp"
#include "varnel/vrWorld.hpp"
#include "varnel/vrWorldCallbacks.hpp"

namespace varnel {

namespace {

// The head is taken by reference, so the body's own list pointer moves to the new node.
void linkEdge(vrContactEdge& edge, vrContactEdge*& head) {
    edge.prev = nullptr;
    edge.next = head;
    if (head) head->prev = &edge;
    head = &edge;
}

void unlinkEdge(vrContactEdge& edge, vrContactEdge*& head) {
    if (edge.prev) edge.prev->next = edge.next;
    if (edge.next) edge.next->prev = edge.prev;
    // The first node has no predecessor to redirect, so the body's head pointer must be moved on
    // instead.
    if (&edge == head) head = edge.next;
    edge.prev = nullptr;
    edge.next = nullptr;
}

}  // namespace

vrContactManager::vrContactManager(vrWorld* world_) : world(world_) {}

vrContactManager::~vrContactManager() = default;

bool vrContactManager::keyInUse(std::uint32_t key) const {
    for (const auto& c : owned_) {
        if (c && c->hashKey == key) return true;
    }
    return false;
}

vrContact* vrContactManager::adopt(std::unique_ptr<vrContact> contact) {
    // Keys come from a counter of this world; only after it wraps could one still be in use.
    while (nextKey_ == 0 || (keysWrapped_ && keyInUse(nextKey_))) {
        // Key 0 is skipped: after 4294967295 the counter stands at 0, so the next contact tries 1,
        // then 2, until one is free.
        if (nextKey_ == 0) keysWrapped_ = true;
        ++nextKey_;
    }
    const std::uint32_t key = nextKey_++;
    if (nextKey_ == 0) keysWrapped_ = true;
    contact->hashKey = key;
    vrContact* c = contact.get();
    // ownerSlot must equal the index in owned_, because release and destroy find the contact by
    // it.
    if (freeSlots_.empty()) {
        c->ownerSlot = static_cast<std::uint32_t>(owned_.size());
        owned_.push_back(std::move(contact));
        // Room for the slot given back when this contact ends, so that ending allocates nothing.
        freeSlots_.reserve(owned_.capacity());
    } else {
        c->ownerSlot = freeSlots_.back();
        freeSlots_.pop_back();
        owned_[c->ownerSlot] = std::move(contact);
    }
    return c;
}

void vrContactManager::release(vrContact* c) {
    // The slot is read first, because reset frees c.
    const std::uint32_t slot = c->ownerSlot;
    owned_[slot].reset();
    freeSlots_.push_back(slot);
}

void* vrContactManager::pairAdded(void* proxyUserData1, void* proxyUserData2) {
    auto* s1 = static_cast<vrShape*>(proxyUserData1);
    auto* s2 = static_cast<vrShape*>(proxyUserData2);
    const bool fluid1 = s1->type() == fluidShape;
    const bool fluid2 = s2->type() == fluidShape;

    if (fluid1 && fluid2) {
        auto* p1 = static_cast<vrFluidParticle*>(s1);
        auto* p2 = static_cast<vrFluidParticle*>(s2);
        vrContact* c = adopt(std::make_unique<vrFluidContact>(s1, s2));
        // A particle not yet numbered would be filed under a wrong index in a simulated one's
        // table; the world gives an added particle's proxy afresh, and the pair is reported
        // again then. Two particles outside any simulation keep tables of their own making.
        if (p1->isSimulated() == p2->isSimulated()) {
            p1->addNeighbor(p2);
            p2->addNeighbor(p1);
        }
        return c;
    }
    // These pairs skip the body tests and the contact filter below, and collide never reaches
    // them.
    if (fluid1 || fluid2) {
        std::unique_ptr<vrContact> made = factory.create(s1, s2);
        if (!made) return nullptr;
        vrContact* c = adopt(std::move(made));
        world->fluidContacts[c->hashKey] = c;
        return c;
    }

    vrBody* b1 = s1->body;
    vrBody* b2 = s2->body;
    // A refused pair returns null, which pairRemoved later takes as nothing to destroy.
    if (b1->isStatic && b2->isStatic) return nullptr;
    if (b1 == b2) return nullptr;
    if (b1->isConnected(b2)) return nullptr;
    if (vrContactFilter* filter = world->contactFilter();
        filter && !filter->shouldCollide(s1, s2)) {
        return nullptr;
    }
    std::unique_ptr<vrContact> made = factory.create(s1, s2);
    if (!made) return nullptr;
    vrContact* c = adopt(std::move(made));

    // The factory may have swapped the shapes.
    vrBody* B1 = c->shape1()->body;
    vrBody* B2 = c->shape2()->body;
    c->prev = nullptr;
    c->next = world->contactList;
    if (world->contactList) world->contactList->prev = c;
    world->contactList = c;
    // Each body's node names the opposite body, so a walk over one body's list leads to the bodies
    // it meets.
    c->node1.contact = c;
    c->node1.other = B2;
    linkEdge(c->node1, B1->contactList);
    c->node2.contact = c;
    c->node2.other = B1;
    linkEdge(c->node2, B2->contactList);
    ++world->contactCount;
    return c;
}

void vrContactManager::pairRemoved(void*, void*, void* pairUserData) {
    if (!pairUserData) return;
    destroy(static_cast<vrContact*>(pairUserData));
}

void vrContactManager::destroy(vrContact* c) {
    // The test reads c itself, so the pointer must lead to a contact that still exists.
    if (c->ownerSlot >= owned_.size() || owned_[c->ownerSlot].get() != c) return;  // not ours
    vrShape* s1 = c->shape1();
    vrShape* s2 = c->shape2();
    const bool fluid1 = s1->type() == fluidShape;
    const bool fluid2 = s2->type() == fluidShape;

    if (fluid1 && fluid2) {
        auto* p1 = static_cast<vrFluidParticle*>(s1);
        auto* p2 = static_cast<vrFluidParticle*>(s2);
        if (p1->isSimulated() == p2->isSimulated()) {
            p1->removeNeighbor(p2);
            p2->removeNeighbor(p1);
        }
        release(c);
        return;
    }
    if (fluid1 || fluid2) {
        world->fluidContacts.erase(c->hashKey);
        release(c);
        return;
    }

    vrBody* b1 = s1->body;
    vrBody* b2 = s2->body;
    if (c->manifoldCount() > 0) {
        if (vrContactListener* listener = world->contactListener()) {
            // Reported before the unlinking and release below, while the points and shapes can
            // still be read.
            for (std::int32_t i = 0; i < c->manifold.pointCount; ++i) {
                listener->remove(c->pointFor(c->manifold.points[i], c->manifold.normal));
            }
        }
        // A body resting on this contact would otherwise sleep on in the air.
        b1->wakeUp();
        b2->wakeUp();
    }

    // Unlinking comes before release, since release frees c together with both of its edge nodes.
    if (c->prev) c->prev->next = c->next;
    if (c->next) c->next->prev = c->prev;
    if (c == world->contactList) world->contactList = c->next;
    unlinkEdge(c->node1, b1->contactList);
    unlinkEdge(c->node2, b2->contactList);
    release(c);
    --world->contactCount;
}

void vrContactManager::collide() {
    vrContactListener* listener = world->contactListener();
    for (vrContact* c = world->contactList; c; c = c->next) {
        // One waking body is enough for an update. The loop reads c->next after update, so nothing
        // called from there may destroy c.
        if (c->shape1()->body->isSleeping() && c->shape2()->body->isSleeping()) continue;
        c->update(listener);
    }
}

}  // namespace varnel
