/*
 * Copies the engine's contact points into the match's shared table, tagged by the callback that
 * delivered them. The match's pointCount is both the fill level and the next free index, and
 * nothing here resets it.
 */
#include "travane/contactListener.hpp"

namespace travane {

void ContactListener::add(const varnel::vrContactPoint& point) {
    record(point, ContactState::added);
}

void ContactListener::persist(const varnel::vrContactPoint& point) {
    record(point, ContactState::persisted);
}

void ContactListener::remove(const varnel::vrContactPoint& point) {
    record(point, ContactState::removed);
}

void ContactListener::result(const varnel::vrContactResult&) {}

void ContactListener::record(const varnel::vrContactPoint& point, ContactState state) {
    // Tested before indexing, so recording never takes pointCount past the limit.
    if (korrin->pointCount >= Korrin::maxContactPoints) return;
    ContactPoint& cp = korrin->points[static_cast<std::size_t>(korrin->pointCount)];
    cp.shape1 = point.shape1;
    cp.shape2 = point.shape2;
    cp.normal = point.normal;
    cp.position = point.position;
    cp.id = point.id;
    cp.state = state;
    ++korrin->pointCount;
}

}  // namespace travane
