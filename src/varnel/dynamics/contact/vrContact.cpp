#include "varnel/dynamics/contact/vrContact.hpp"

#include <cmath>

#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/collision/shapes/vrShape.hpp"
#include "varnel/dynamics/vrBody.hpp"
#include "varnel/vrWorldCallbacks.hpp"

namespace varnel {

float mixFriction(const vrShape& s1, const vrShape& s2) {
    return std::sqrt(s1.friction * s2.friction);
}

float mixRestitution(const vrShape& s1, const vrShape& s2) {
    return s1.restitution > s2.restitution ? s1.restitution : s2.restitution;
}

vrContact::vrContact(vrShape* shape1, vrShape* shape2) : shape1_(shape1), shape2_(shape2) {
    if ((shape1 && shape1->isSensor()) || (shape2 && shape2->isSensor())) flags |= nonSolidFlag;
}

void vrContact::update(vrContactListener* listener) {
    const std::int32_t oldCount = manifoldCount_;
    evaluate(listener);
    if (shape2_->type() == fluidShape) return;
    vrBody* b1 = shape1_->body;
    vrBody* b2 = shape2_->body;
    if (oldCount > 0 && manifoldCount_ == 0) {
        b1->wakeUp();
        b2->wakeUp();
    }
    if (b1->isBullet() || b1->isStatic || b2->isStatic || b2->isBullet()) {
        flags &= ~std::uint32_t{slowFlag};
    } else {
        flags |= slowFlag;
    }
}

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

void vrContact::finishMatching(const vrManifold& old, vrContactListener* listener) {
    bool persisted[2] = {false, false};
    if (manifold.pointCount > 0) {
        for (std::int32_t i = 0; i < manifold.pointCount; ++i) {
            vrManifoldPoint& mp = manifold.points[i];
            mp.normalImpulse = 0.0f;
            mp.tangentImpulse = 0.0f;
            bool found = false;
            for (std::int32_t j = 0; j < old.pointCount; ++j) {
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
        manifoldCount_ = 1;
    } else {
        manifoldCount_ = 0;
    }
    if (!listener) return;
    for (std::int32_t j = 0; j < old.pointCount; ++j) {
        if (!persisted[j]) listener->remove(pointFor(old.points[j], old.normal));
    }
}

void vrContact::pushParticleOut(vrVec2 penetration, vrVec2 normal) {
    const float friction = shape1_->friction * shape2_->friction;
    const float restitution = shape1_->restitution * shape2_->restitution;
    auto& particle = static_cast<vrFluidParticle&>(*shape2_);
    particle.resolveContact(penetration, normal, restitution, friction);
    shape1_->body->applyParticleForce(particle);
}

}  // namespace varnel
