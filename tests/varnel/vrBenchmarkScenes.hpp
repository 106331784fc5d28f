#pragma once
// The scenes the world's speed is measured on, shared by the benchmarks and by the test that
// keeps their results from changing: the pyramid of boxes, a scene with a joint of every kind
// and a fluid poured into a container with a box floating in it. The game's world is
// vrGameScenario.hpp.
#include <memory>

#include "varnel/dynamics/fluid/FluidSupport.hpp"
#include "varnel/dynamics/joints/vrDistanceJoint.hpp"
#include "varnel/dynamics/joints/vrGearJoint.hpp"
#include "varnel/dynamics/joints/vrLineJoint.hpp"
#include "varnel/dynamics/joints/vrMouseJoint.hpp"
#include "varnel/dynamics/joints/vrPrismaticJoint.hpp"
#include "varnel/dynamics/joints/vrPulleyJoint.hpp"
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"
#include "varnel/vrStepSupport.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel::test {

// Unit boxes stacked in rows (rows, rows - 1, ... 1) on a static ground, friction 0.6, gravity
// (0, -10), never put to sleep, so that every step solves the whole pile.
inline std::unique_ptr<vrWorld> pyramidScene(int rows) {
    auto world = std::make_unique<vrWorld>(bigBox(), vrVec2(0.0f, -10.0f), false);
    addGround(*world, 0.0f, 60.0f);
    for (int row = 0; row < rows; ++row) {
        const int count = rows - row;
        for (int i = 0; i < count; ++i) {
            const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(count - 1)) * 1.05f;
            addBox(*world, vrVec2(x, 0.5f + static_cast<float>(row)), 0.5f, 0.5f);
        }
    }
    return world;
}

// One joint of every kind, each moving: a chain of pins with a limited, driven link; a driven
// slider with limits; a spring and a rod; a wheel on a line; a pulley; a gear between two
// pinned wheels; a box dragged by a mouse joint. Everything falls onto a ground as well.
struct JointScene {
    JointScene() : world(bigBox(), vrVec2(0.0f, -10.0f), false) {
        vrBody* ground = addGround(world, 0.0f, 60.0f);

        // The chain hangs from the ground body above the floor.
        vrBody* previous = world.groundBody();
        for (int i = 0; i < 6; ++i) {
            vrBody* link =
                addBox(world, vrVec2(-20.0f + 1.0f * static_cast<float>(i), 15.0f), 0.5f, 0.125f);
            vrRevoluteJointDef def;
            def.type = revoluteJoint;
            def.body1 = previous;
            def.body2 = link;
            const vrVec2 pin(-20.5f + 1.0f * static_cast<float>(i), 15.0f);
            def.localAnchor1 = previous->getLocalPoint(pin);
            def.localAnchor2 = link->getLocalPoint(pin);
            def.referenceAngle = 0.0f;
            if (i == 2) {
                def.enableLimit = true;
                def.lowerAngle = -0.5f;
                def.upperAngle = 0.25f;
                def.enableMotor = true;
                def.motorSpeed = 1.0f;
                def.maxMotorTorque = 20.0f;
            }
            world.createJoint(def);
            previous = link;
        }

        vrBody* slider = addBox(world, vrVec2(-8.0f, 5.0f), 0.5f, 0.5f);
        {
            vrPrismaticJointDef def;
            def.type = prismaticJoint;
            def.body1 = world.groundBody();
            def.body2 = slider;
            def.localAnchor1 = vrVec2(-8.0f, 5.0f);
            def.localAxis1 = vrVec2(0.6f, 0.8f);
            def.referenceAngle = 0.0f;
            def.enableLimit = true;
            def.lowerTranslation = -2.0f;
            def.upperTranslation = 3.0f;
            def.enableMotor = true;
            def.maxMotorForce = 50.0f;
            def.motorSpeed = 2.0f;
            world.createJoint(def);
        }

        for (int k = 0; k < 2; ++k) {
            vrBody* a =
                addBox(world, vrVec2(-2.0f + 3.0f * static_cast<float>(k), 8.0f), 0.5f, 0.5f);
            vrBody* b = addBall(world, vrVec2(-1.0f + 3.0f * static_cast<float>(k), 6.0f), 0.5f);
            vrDistanceJointDef def;
            def.type = distanceJoint;
            def.body1 = a;
            def.body2 = b;
            def.localAnchor1 = vrVec2(0.5f, 0.0f);
            def.length = 2.0f;
            def.frequencyHz = k == 0 ? 2.0f : 0.0f;
            def.dampingRatio = 0.3f;
            world.createJoint(def);
        }

        vrBody* cart = addBox(world, vrVec2(8.0f, 3.0f), 1.0f, 0.25f);
        vrBody* wheel = addBall(world, vrVec2(8.5f, 2.0f), 0.5f);
        {
            vrLineJointDef def;
            def.type = lineJoint;
            def.body1 = cart;
            def.body2 = wheel;
            def.localAnchor1 = vrVec2(0.5f, -1.0f);
            def.localAxis1 = vrVec2(0.0f, 1.0f);
            def.enableLimit = true;
            def.lowerTranslation = -0.5f;
            def.upperTranslation = 0.5f;
            def.enableMotor = true;
            def.maxMotorForce = 10.0f;
            def.motorSpeed = -1.0f;
            world.createJoint(def);
        }

        vrBody* left = addBox(world, vrVec2(14.0f, 6.0f), 0.5f, 0.5f, {2.0f, 0.6f, 0.0f});
        vrBody* right = addBox(world, vrVec2(18.0f, 6.0f), 0.5f, 0.5f);
        {
            vrPulleyJointDef def;
            def.type = pulleyJoint;
            def.body1 = left;
            def.body2 = right;
            def.groundAnchor1 = vrVec2(14.0f, 12.0f);
            def.groundAnchor2 = vrVec2(18.0f, 12.0f);
            def.length1 = 6.0f;
            def.length2 = 6.0f;
            def.maxLength1 = 9.0f;
            def.maxLength2 = 9.0f;
            def.ratio = 1.5f;
            world.createJoint(def);
        }

        vrJoint* pins[2] = {};
        for (int k = 0; k < 2; ++k) {
            const vrVec2 at(24.0f + 2.0f * static_cast<float>(k), 10.0f);
            vrBody* gearWheel = addBall(world, at, 1.0f);
            vrRevoluteJointDef def;
            def.type = revoluteJoint;
            def.body1 = world.groundBody();
            def.body2 = gearWheel;
            def.localAnchor1 = at;
            def.localAnchor2 = vrVec2();
            if (k == 0) {
                def.enableMotor = true;
                def.motorSpeed = 3.0f;
                def.maxMotorTorque = 100.0f;
            }
            pins[k] = world.createJoint(def);
        }
        {
            vrGearJointDef def;
            def.joint1 = pins[0];
            def.joint2 = pins[1];
            def.ratio = 2.0f;
            world.createJoint(def);
        }

        dragged = addBox(world, vrVec2(30.0f, 2.0f), 0.5f, 0.5f, {}, 0.3f);
        {
            vrMouseJointDef def;
            def.type = mouseJoint;
            def.body1 = ground;
            def.body2 = dragged;
            def.target = vrVec2(30.25f, 2.25f);
            def.maxForce = 200.0f;
            def.frequencyHz = 5.0f;
            def.dampingRatio = 0.7f;
            mouse = static_cast<vrMouseJoint*>(world.createJoint(def));
        }
    }

    // The mouse target walks along a circle.
    void step(int index) {
        const float t = static_cast<float>(index) / 60.0f;
        mouse->setTarget(vrVec2(30.0f + 3.0f * std::cos(t), 5.0f + 3.0f * std::sin(t)));
        world.step(1.0f / 60.0f, 10, 8);
    }

    vrWorld world;
    vrBody* dragged = nullptr;
    vrMouseJoint* mouse = nullptr;
};

// Fluid particles poured in a block into an open container, with a light box dropped in.
inline std::unique_ptr<vrWorld> fluidScene() {
    auto world = std::make_unique<vrWorld>(bigBox(), vrVec2(0.0f, -10.0f), false);
    addContainer(*world, 4.0f, 3.0f);
    for (int j = 0; j < 12; ++j) {
        for (int i = 0; i < 14; ++i) {
            pour(*world, vrVec2(-1.6f + 0.24f * static_cast<float>(i),
                                0.3f + 0.22f * static_cast<float>(j)));
        }
    }
    addBox(*world, vrVec2(0.2f, 4.0f), 0.4f, 0.3f, {0.3f, 0.6f, 0.0f});
    return world;
}

}  // namespace varnel::test
