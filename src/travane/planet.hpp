#pragma once
// The planet: a static circle at the centre of the arena. Its body belongs to the world; the
// ships' attractors, not the planet, make its pull.
#include "varnel/vrWorld.hpp"

namespace travane {

class Planet {
public:
    explicit Planet(varnel::vrWorld& world_);
    virtual ~Planet() = default;
    Planet(const Planet&) = delete;
    Planet& operator=(const Planet&) = delete;

    virtual void init();

    varnel::vrWorld* world;
};

}  // namespace travane
