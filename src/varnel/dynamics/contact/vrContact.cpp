/*
 * Carries what the contact kinds share: pooled memory, the mixing of surface values, the per-step
 * update and the bookkeeping after a collision test. update calls the evaluate of the concrete
 * contact, which collides the shapes and ends in finishSinglePoint, finishMatching or
 * pushParticleOut. The first two set manifoldCount_, which update compares with its earlier value
 * to notice that a touch has ended.
 */
#include "varnel/dynamics/contact/vrContact.hpp"

#include <cmath>

#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/collision/shapes/vrShape.hpp"
#include "varnel/dynamics/vrBody.hpp"
#include "varnel/vrWorldCallbacks.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define VR_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VR_POOL_ASAN 1
#endif
#endif
#ifdef VR_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace varnel {

namespace {

// Free blocks by size class (16 bytes a class), linked through their first word. A block that
// waits for reuse is poisoned under the address sanitizer, so that a use after destruction is
// still reported.
class ContactPool {
public:
    // Reuses the block of this class that was given back last, or allocates a new one of the full
    // class size, so that it can later serve any size in the class. A request for 100 bytes is
    // class 7 and gets 112.
    void* take(std::size_t size) {
        const std::size_t k = sizeClass(size);
        // Class 63 is the last one pooled, so requests above 1008 bytes go to the global
        // allocator.
        if (k >= classCount) return ::operator new(size);
        Free* block = free_[k];
        if (!block) return ::operator new(k* granule);
        unpoison(block, k * granule);
        free_[k] = block->next;
        return block;
    }

    // The size must fall in the same class as in take, as it alone decides which list, or the
    // global allocator, gets the block.
    void give(void* memory, std::size_t size) noexcept {
        const std::size_t k = sizeClass(size);
        if (k >= classCount) {
            ::operator delete(memory);
            return;
        }
        auto* block = static_cast<Free*>(memory);
        block->next = free_[k];
        free_[k] = block;
        // The link word stays unpoisoned because the list still uses it.
        poison(block + 1, k * granule - sizeof(Free));
    }

private:
    struct Free {
        Free* next;
    };
    static constexpr std::size_t granule = 16;
    static constexpr std::size_t classCount = 64;  // blocks up to 1 KiB

    static std::size_t sizeClass(std::size_t size) { return (size + granule - 1) / granule; }
#ifdef VR_POOL_ASAN
    static void poison(void* p, std::size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
    static void unpoison(void* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
    static void poison(void*, std::size_t) {}
    static void unpoison(void*, std::size_t) {}
#endif

    Free* free_[classCount] = {};
};

// One for the program: the engine runs on one thread, and a contact's memory is the same
// whichever world made it.
ContactPool& pool() {
    static ContactPool instance;
    return instance;
}

}  // namespace

// The contact classes inherit this, so the std::make_unique calls in their create functions draw
// from the pool with the derived class's size.
void* vrContact::operator new(std::size_t size) { return pool().take(size); }

void vrContact::operator delete(void* memory, std::size_t size) noexcept {
    pool().give(memory, size);
}

// The geometric mean: 0.4 and 0.9 give 0.6, and a frictionless shape makes the whole pair
// frictionless.
float mixFriction(const vrShape& s1, const vrShape& s2) {
    return std::sqrt(s1.friction * s2.friction);
}

// The larger value wins, so one bouncy shape is enough: 0.1 and 0.8 give 0.8.
float mixRestitution(const vrShape& s1, const vrShape& s2) {
    return s1.restitution > s2.restitution ? s1.restitution : s2.restitution;
}

// Null shapes are accepted here, but update needs both.
vrContact::vrContact(vrShape* shape1, vrShape* shape2) : shape1_(shape1), shape2_(shape2) {
    if ((shape1 && shape1->isSensor()) || (shape2 && shape2->isSensor())) flags |= nonSolidFlag;
}

void vrContact::update(vrContactListener* listener) {
    const std::int32_t oldCount = manifoldCount_;
    evaluate(listener);
    // Fluid pairs keep no manifold, so the wake-up and slow flag below do not concern them.
    if (shape2_->type() == fluidShape) return;
    vrBody* b1 = shape1_->body;
    vrBody* b2 = shape2_->body;
    // The touch has just ended, so a sleeping body that rested on the other must wake to start
    // moving.
    if (oldCount > 0 && manifoldCount_ == 0) {
        b1->wakeUp();
        b2->wakeUp();
    }
    // The slow flag is left on only when both bodies are non-static and neither is a bullet. It is
    // worked out again at each update, so a change of body kind is picked up.
    if (b1->isBullet() || b1->isStatic || b2->isStatic || b2->isBullet()) {
        flags &= ~std::uint32_t{slowFlag};
    } else {
        flags |= slowFlag;
    }
}

// Velocity is that of body 2 relative to body 1. Both are asked at call time, so a removed point
// is reported from its old local points but the bodies' present state.
vrContactPoint vrContact::pointFor(const vrManifoldPoint& mp, vrVec2 normal) const {
    const vrBody* b1 = shape1_->body;
    const vrBody* b2 = shape2_->body;
    vrContactPoint cp;
    cp.shape1 = shape1_;
    cp.shape2 = shape2_;
    cp.position = b1->getWorldPoint(mp.localPoint1);
    cp.velocity = b2->getLinearVelocityFromLocalPoint(mp.localPoint2) -
                  b1->getLinearVelocityFromLocalPoint(mp.localPoint1);
    cp.normal = normal;
    cp.separation = mp.separation;
    cp.friction = mixFriction(*shape1_, *shape2_);
    cp.restitution = mixRestitution(*shape1_, *shape2_);
    cp.id = mp.id;
    return cp;
}

// With one point at most there is no id to compare: a point before and a point now count as the
// same contact, and its impulses carry over.
void vrContact::finishSinglePoint(const vrManifold& old, vrContactListener* listener) {
    if (manifold.pointCount > 0) {
        vrManifoldPoint& mp = manifold.points[0];
        if (old.pointCount == 0) {
            mp.normalImpulse = 0.0f;
            mp.tangentImpulse = 0.0f;
            if (listener) listener->add(pointFor(mp, manifold.normal));
        } else {
            mp.normalImpulse = old.points[0].normalImpulse;
            mp.tangentImpulse = old.points[0].tangentImpulse;
            if (listener) listener->persist(pointFor(mp, manifold.normal));
        }
        manifoldCount_ = 1;
    } else {
        manifoldCount_ = 0;
        if (old.pointCount > 0 && listener) listener->remove(pointFor(old.points[0], old.normal));
    }
}

// Matches points by id key. With old ids 1 and 2 and new ids 2 and 3, point 2 persists with its
// impulses, 3 is added with zero impulses and 1 is removed. The persisted array limits the old
// manifold to two points.
void vrContact::finishMatching(const vrManifold& old, vrContactListener* listener) {
    bool persisted[2] = {false, false};
    if (manifold.pointCount > 0) {
        for (std::int32_t i = 0; i < manifold.pointCount; ++i) {
            vrManifoldPoint& mp = manifold.points[i];
            mp.normalImpulse = 0.0f;
            mp.tangentImpulse = 0.0f;
            bool found = false;
            for (std::int32_t j = 0; j < old.pointCount; ++j) {
                // An old point already claimed is skipped, so two new points with equal keys
                // cannot both inherit its impulses.
                if (persisted[j] || old.points[j].id.key() != mp.id.key()) continue;
                persisted[j] = true;
                mp.normalImpulse = old.points[j].normalImpulse;
                mp.tangentImpulse = old.points[j].tangentImpulse;
                found = true;
                if (listener) listener->persist(pointFor(mp, manifold.normal));
                break;
            }
            if (!found && listener) listener->add(pointFor(mp, manifold.normal));
        }
        // Counts manifolds, not points, so it is 1 for two points as well.
        manifoldCount_ = 1;
    } else {
        manifoldCount_ = 0;
    }
    // The loop below only reports removals; the impulses are already settled.
    if (!listener) return;
    for (std::int32_t j = 0; j < old.pointCount; ++j) {
        if (!persisted[j]) listener->remove(pointFor(old.points[j], old.normal));
    }
}

// Needs a fluid particle as shape2. The coefficients are plain products here, unlike mixFriction
// and mixRestitution: frictions of 0.4 and 0.9 give 0.36, not 0.6.
void vrContact::pushParticleOut(vrVec2 penetration, vrVec2 normal) {
    const float friction = shape1_->friction * shape2_->friction;
    const float restitution = shape1_->restitution * shape2_->restitution;
    auto& particle = static_cast<vrFluidParticle&>(*shape2_);
    particle.resolveContact(penetration, normal, restitution, friction);
    // Comes after resolveContact, so the body is handed the particle as the contact left it.
    shape1_->body->applyParticleForce(particle);
}

}  // namespace varnel
