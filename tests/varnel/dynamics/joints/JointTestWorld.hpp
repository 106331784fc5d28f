#pragma once
// A small world for joint tests: a box wide enough for pendulums and chains, bodies made in
// one line, and steps at the game's rate with generous iterations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/dynamics/joints/vrJoint.hpp"
#include "varnel/vrTestSupport.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel::test {

inline constexpr float stepDt = 1.0f / 60.0f;

class JointTestWorld {
public:
    explicit JointTestWorld(vrVec2 gravity = vrVec2(0.0f, -10.0f))
        : world(vrAABB(vrVec2(-200.0f, -200.0f), vrVec2(200.0f, 200.0f)), gravity, false) {}

    vrBody* box(vrVec2 position, float hx, float hy, float angle = 0.0f, float density = 1.0f) {
        vrBody* b = world.createBody(vrBodyDef(position, angle));
        vrPolyDef shape(density);
        shape.setAsBox(hx, hy);
        b->createShape(shape);
        b->setMassFromShapes();
        return b;
    }

    vrBody* circle(vrVec2 position, float radius, float density = 1.0f) {
        vrBody* b = world.createBody(vrBodyDef(position));
        b->createShape(vrCircleDef(density, radius));
        b->setMassFromShapes();
        return b;
    }

    vrBody* ground() const { return world.groundBody(); }

    void step(int count = 1, std::int32_t velocityIterations = 10,
              std::int32_t positionIterations = 10) {
        for (int i = 0; i < count; ++i) world.step(stepDt, velocityIterations, positionIterations);
    }

    // One step's record as the world builds it, for driving a joint by hand.
    static vrTimeStep timeStep(float dtRatio = 1.0f, bool warmStarting = true) {
        vrTimeStep s;
        s.dt = stepDt;
        s.inv_dt = 1.0f / stepDt;
        s.dtRatio = dtRatio;
        s.velocityIterations = 10;
        s.positionIterations = 10;
        s.warmStarting = warmStarting;
        return s;
    }

    template <class Joint>
    Joint* create(const vrJointDef& def) {
        return dynamic_cast<Joint*>(world.createJoint(def));
    }

    std::vector<vrJoint*> joints() const {
        std::vector<vrJoint*> out;
        for (vrJoint* j = world.jointList(); j; j = j->next) out.push_back(j);
        return out;
    }

    vrWorld world;
};

// Records what the world destroys on its own.
class RecordingDestructionListener : public vrDestructionListener {
public:
    void jointDestroyed(vrJoint* joint) override { joints.push_back(joint); }
    void shapeDestroyed(vrShape* shape) override { shapes.push_back(shape); }

    std::vector<vrJoint*> joints;
    std::vector<vrShape*> shapes;
};

inline constexpr float degrees(float d) { return d * degreesToRadians; }

}  // namespace varnel::test
