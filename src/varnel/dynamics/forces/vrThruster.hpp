#pragma once
// A switchable engine fixed to a body: force and point both in body coordinates.
#include "varnel/common/vrMath.hpp"
#include "varnel/dynamics/forces/vrForceGenerator.hpp"

namespace varnel {

class vrThruster : public vrForceGenerator {
public:
    // Switching on wakes a sleeping body.
    virtual void setOn(bool flag);
    virtual bool isOn() const { return on; }
    void updateForce() override;

    vrVec2 force;
    vrVec2 point;
    bool on = false;
};

}  // namespace varnel
