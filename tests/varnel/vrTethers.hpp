#pragma once
// Joints of each two-body kind made between bodies where they stand, and a ball frozen the way
// the game's rocks are: by flying out of the world box.
#include <gtest/gtest.h>

#include <ostream>

#include "varnel/dynamics/joints/vrDistanceJoint.hpp"
#include "varnel/dynamics/joints/vrLineJoint.hpp"
#include "varnel/dynamics/joints/vrPrismaticJoint.hpp"
#include "varnel/dynamics/joints/vrPulleyJoint.hpp"
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"
#include "varnel/vrStepSupport.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel::test {

// A rigid joint of the given kind holding the two bodies as they are now: the distance joint
// between their centres, the pin half-way between them, the sliders along x, the pulley over
// two wheels 5 above them.
inline vrJoint* tether(vrWorld& world, vrJointType type, vrBody* b1, vrBody* b2) {
    const vrVec2 p1 = b1->worldCenter();
    const vrVec2 p2 = b2->worldCenter();
    const vrVec2 mid = 0.5f * (p1 + p2);
    switch (type) {
        case distanceJoint: {
            vrDistanceJointDef def;
            def.type = type;
            def.body1 = b1;
            def.body2 = b2;
            def.localAnchor1 = b1->getLocalPoint(p1);
            def.localAnchor2 = b2->getLocalPoint(p2);
            def.length = distance(p1, p2);
            def.frequencyHz = 0.0f;
            def.dampingRatio = 0.0f;
            return world.createJoint(def);
        }
        case revoluteJoint: {
            vrRevoluteJointDef def;
            def.type = type;
            def.body1 = b1;
            def.body2 = b2;
            def.localAnchor1 = b1->getLocalPoint(mid);
            def.localAnchor2 = b2->getLocalPoint(mid);
            def.referenceAngle = b2->angle() - b1->angle();
            return world.createJoint(def);
        }
        case prismaticJoint: {
            vrPrismaticJointDef def;
            def.type = type;
            def.body1 = b1;
            def.body2 = b2;
            def.localAnchor1 = b1->getLocalPoint(mid);
            def.localAnchor2 = b2->getLocalPoint(mid);
            def.localAxis1 = b1->getLocalVector(vrVec2(1.0f, 0.0f));
            def.referenceAngle = b2->angle() - b1->angle();
            return world.createJoint(def);
        }
        case lineJoint: {
            vrLineJointDef def;
            def.type = type;
            def.body1 = b1;
            def.body2 = b2;
            def.localAnchor1 = b1->getLocalPoint(mid);
            def.localAnchor2 = b2->getLocalPoint(mid);
            def.localAxis1 = b1->getLocalVector(vrVec2(1.0f, 0.0f));
            return world.createJoint(def);
        }
        case pulleyJoint: {
            vrPulleyJointDef def;
            def.type = type;
            def.body1 = b1;
            def.body2 = b2;
            def.groundAnchor1 = p1 + vrVec2(0.0f, 5.0f);
            def.groundAnchor2 = p2 + vrVec2(0.0f, 5.0f);
            def.localAnchor1 = b1->getLocalPoint(p1);
            def.localAnchor2 = b2->getLocalPoint(p2);
            def.length1 = 5.0f;
            def.length2 = 5.0f;
            def.maxLength1 = def.maxLength2 = 10.0f;
            def.ratio = 1.0f;
            return world.createJoint(def);
        }
        default:
            ADD_FAILURE() << "no tether of kind " << static_cast<int>(type);
            return nullptr;
    }
}

// A ball fired out of the world box, stepped until the world freezes it. Its sweep still runs
// from where the last solve started it to where it ended.
inline vrBody* flownOut(vrWorld& world, vrVec2 position, vrVec2 velocity) {
    vrBody* ball = addBall(world, position, 0.5f);
    ball->linearVelocity = velocity;
    for (int i = 0; i < 10 && !ball->isFrozen(); ++i) world.step(1.0f / 60.0f, 10, 8);
    EXPECT_TRUE(ball->isFrozen());
    return ball;
}

// Everything a step could change of a body, to compare bit for bit.
struct Pose {
    explicit Pose(const vrBody* b)
        : position(b->position()),
          c0(b->sweep.c0),
          c(b->sweep.c),
          a0(b->sweep.a0),
          a(b->sweep.a),
          velocity(b->linearVelocity),
          spin(b->angularVelocity) {}
    bool operator==(const Pose&) const = default;

    vrVec2 position, c0, c;
    float a0, a;
    vrVec2 velocity;
    float spin;
};

inline std::ostream& operator<<(std::ostream& os, const Pose& p) {
    return os << "at (" << p.position.x << ", " << p.position.y << ") sweep (" << p.c0.x << ", "
              << p.c0.y << ")-(" << p.c.x << ", " << p.c.y << ") angle " << p.a0 << "-" << p.a
              << " velocity (" << p.velocity.x << ", " << p.velocity.y << ") spin " << p.spin;
}

}  // namespace varnel::test
