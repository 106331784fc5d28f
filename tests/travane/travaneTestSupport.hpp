#pragma once
// The game's world as the match makes it, for the game's tests.
#include <gtest/gtest.h>

#include <memory>

#include "varnel/vrTestSupport.hpp"
#include "varnel/vrWorld.hpp"

namespace travane::test {

inline constexpr varnel::vrVec2 arenaLower(-400.0f, -250.0f);
inline constexpr varnel::vrVec2 arenaUpper(400.0f, 250.0f);
inline constexpr float stepDt = 1.0f / 60.0f;

// The arena box, no gravity, no sleeping.
inline std::unique_ptr<varnel::vrWorld> makeGameWorld() {
    return std::make_unique<varnel::vrWorld>(varnel::vrAABB(arenaLower, arenaUpper),
                                             varnel::vrVec2(0.0f, 0.0f), false);
}

inline void gameStep(varnel::vrWorld& world) { world.step(stepDt, 3, 1); }

}  // namespace travane::test
