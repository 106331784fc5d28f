#pragma once
// The match's boundary callback: the engine reports a body outside the world box, the match
// wraps it around.
#include "varnel/vrWorldCallbacks.hpp"

namespace travane {

class Korrin;

class BoundaryListener : public varnel::vrBoundaryListener {
public:
    explicit BoundaryListener(Korrin& korrin_) : korrin(&korrin_) {}

    // Korrin::boundaryViolated with the body.
    void violation(varnel::vrBody* body) override;

    Korrin* korrin;
};

}  // namespace travane
