#pragma once
// The match's contact callback: every point the engine reports added, persisted or removed is
// recorded in the match's table while it has room; solved results are not kept.
#include "travane/korrin.hpp"
#include "varnel/vrWorldCallbacks.hpp"

namespace travane {

class ContactListener : public varnel::vrContactListener {
public:
    explicit ContactListener(Korrin& korrin_) : korrin(&korrin_) {}

    void add(const varnel::vrContactPoint& point) override;
    void persist(const varnel::vrContactPoint& point) override;
    void remove(const varnel::vrContactPoint& point) override;
    void result(const varnel::vrContactResult& point) override;

    Korrin* korrin;

private:
    // Into the next free record; a full table drops the point and changes nothing. The
    // record's velocity is left as it was.
    void record(const varnel::vrContactPoint& point, ContactState state);
};

}  // namespace travane
