#include "varnel/vrWorld.hpp"

#include <algorithm>

namespace varnel {

void* vrWorld::PairCallbackPlaceholder::pairAdded(void*, void*) { return nullptr; }

void vrWorld::PairCallbackPlaceholder::pairRemoved(void*, void*, void*) {}

vrWorld::vrWorld(const vrAABB& worldAABB, vrVec2 gravity, bool allowSleep_)
    : broadPhase(std::make_unique<vrBroadPhase>(worldAABB, &pairCallback_)),
      allowSleep(allowSleep_),
      gravity_(gravity) {
    groundBody_ = createBody(vrBodyDef(vrVec2{}, 0.0f));
}

vrWorld::~vrWorld() {
    // The broad phase goes with the world: the bodies need not leave it first.
    bodyList_ = nullptr;
    groundBody_ = nullptr;
    bodies_.clear();
}

vrBody* vrWorld::createBody(const vrBodyDef& def) {
    if (lock) return nullptr;
    std::unique_ptr<vrBody> owned(new vrBody(def, this));
    vrBody* body = owned.get();
    bodies_.push_back(std::move(owned));
    body->prev = nullptr;
    body->next = bodyList_;
    if (bodyList_) bodyList_->prev = body;
    bodyList_ = body;
    ++bodyCount_;
    return body;
}

void vrWorld::destroyBody(vrBody* body) {
    if (!body) return;
    auto owned = std::find_if(bodies_.begin(), bodies_.end(),
                              [body](const auto& p) { return p.get() == body; });
    if (owned == bodies_.end()) return;  // not a body of this world

    body->destroyShapes();
    if (body->prev) body->prev->next = body->next;
    if (body->next) body->next->prev = body->prev;
    if (body == bodyList_) bodyList_ = body->next;
    body->prev = nullptr;
    body->next = nullptr;
    if (body == groundBody_) groundBody_ = nullptr;
    --bodyCount_;
    bodies_.erase(owned);
}

std::vector<vrShape*> vrWorld::query(const vrAABB& box, std::int32_t maxCount) {
    std::vector<vrShape*> shapes;
    for (void* userData : broadPhase->query(box, maxCount)) {
        shapes.push_back(static_cast<vrShape*>(userData));
    }
    return shapes;
}

std::int32_t vrWorld::proxyCount() const { return broadPhase->proxyCount; }

std::int32_t vrWorld::pairCount() const { return broadPhase->pairManager.pairCount; }

void vrWorld::setGravity(vrVec2 g) {
    gravity_ = g;
    for (vrBody* b = bodyList_; b; b = b->next) b->wakeUp();
}

}  // namespace varnel
