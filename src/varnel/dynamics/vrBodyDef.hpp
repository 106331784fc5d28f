#pragma once
// The description a world builds a body from. Read only while the body is created.
#include "varnel/collision/shapes/vrShape.hpp"

namespace varnel {

class vrBodyDef {
public:
    explicit vrBodyDef(vrVec2 position = vrVec2{}, float angle = 0.0f);

    vrMassData massData;
    void* userData = nullptr;
    vrVec2 position;  // the body origin, world coordinates
    float angle;      // radians
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool allowSleep = true;
    bool allowFreeze = true;  // frozen when it leaves the world box
    bool isSleeping = false;
    bool fixedRotation = false;
    bool isBullet = false;  // continuous collision against every body, not only static ones
};

}  // namespace varnel
