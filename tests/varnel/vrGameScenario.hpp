/*
 * Sets up a match between two ships around a static planet at the origin, for tests to step. The
 * constructor hands the world a wrap listener that the scenario itself owns, then builds each ship
 * from a table of convex pieces and gives it an attractor. During a step the world reports a ship
 * that has left the arena, and the listener moves it to the far side. A test may install its own
 * listeners afterwards, but wrapping then goes on only if they pass violations on to wrap.
 */
#pragma once
// The game's match without the game: the arena world, the two ships with their hulls, the
// planet, one attractor per ship and the wrap-around boundary listener.
#include <memory>
#include <vector>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/dynamics/forces/vrAttractor.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel::test {

struct Hull {
    // Zero makes a piece that collides but adds nothing to the ship's mass.
    float density;
    std::vector<vrVec2> vertices;  // raw, before the ship's scale
};

inline const std::vector<Hull>& drazhiHull() {
    // Built on the first call and shared after that. Every piece is convex and wound
    // counter-clockwise, an order that the positive scale in makeShip keeps.
    static const std::vector<Hull> hull = {
        {0,
         {{42, 49},
          {42, -56},
          {63, -56},
          {70, -49},
          {73.5f, -42},
          {73.5f, 38.5f},
          {70, 45.5f},
          {63, 49}}},
        {5, {{-70, -28}, {42, -31.5f}, {42, 24.5f}, {-70, 24.5f}}},
        {5, {{0, 24.5f}, {0, 42}, {-28, 42}, {-28, 24.5f}}},
        {5, {{-70, 42}, {28, 42}, {28, 63}, {-49, 63}}},
        {5, {{0, -31.5f}, {-28, -31.5f}, {-28, -49}, {0, -49}}},
        {5, {{-70, -49}, {-42, -70}, {28, -70}, {28, -49}}},
    };
    return hull;
}

inline const std::vector<Hull>& vyxHull() {
    static const std::vector<Hull> hull = {
        {5, {{42, 14}, {-28, 21}, {-28, -28}, {42, -21}}},
        {5, {{42, 14}, {70, 14}, {-49, 63}, {-70, 63}, {-28, 21}}},
        {5, {{-28, -28}, {-70, -63}, {-49, -63}, {70, -21}, {42, -21}}},
    };
    return hull;
}

// Moves a body whose origin left the arena 5 units inside the opposite edge, one axis per call.
class WrapAround : public vrBoundaryListener {
public:
    explicit WrapAround(vrAABB box) : box_(box) {}
    void violation(vrBody* body) override {
        ++calls;
        const vrVec2 p = body->position();
        const vrVec2 L = box_.lowerBound;
        const vrVec2 U = box_.upperBound;
        // Past a corner x is handled first: from (405, 260) in the game's arena the body goes to
        // (-395, 260), and y waits for a later report.
        if (p.x > U.x) {
            body->setPosition(vrVec2(L.x + 5.0f, p.y));
        } else if (p.x < L.x) {
            body->setPosition(vrVec2(U.x - 5.0f, p.y));
        } else if (p.y > U.y) {
            body->setPosition(vrVec2(p.x, L.y + 5.0f));
        } else if (p.y < L.y) {
            body->setPosition(vrVec2(p.x, U.y - 5.0f));
        }
    }
    int calls = 0;

private:
    vrAABB box_;
};

class GameScenario {
public:
    static vrAABB arena() { return vrAABB(vrVec2(-400.0f, -250.0f), vrVec2(400.0f, 250.0f)); }

    explicit GameScenario(vrContactListener* contacts = nullptr)
        : world(arena(), vrVec2(), false), wrap(arena()) {
        world.setBoundaryListener(&wrap);
        world.setContactListener(contacts);
        ship1 = makeShip(drazhiHull(), vrVec2(30.0f, 5.0f), 0.0f);
        ship2 = makeShip(vyxHull(), vrVec2(20.0f, 15.0f), 1.5707964f);
        ship2->setAngle(0.7853982f);
        // No mass is set from its shape, so the planet stays static despite its density of 7.5.
        planet = world.createBody(vrBodyDef(vrVec2(), 0.0f));
        vrCircleDef cd(7.5f, 7.0f);
        cd.friction = 1.0f;
        cd.restitution = 0.1f;
        planet->createShape(cd);
    }

    void step() { world.step(1.0f / 60.0f, 3, 1); }

    vrWorld world;
    WrapAround wrap;
    vrBody* ship1 = nullptr;
    vrBody* ship2 = nullptr;
    vrBody* planet = nullptr;

private:
    vrBody* makeShip(const std::vector<Hull>& hull, vrVec2 position, float angle) {
        vrBodyDef bd(position, angle);
        // A ship that may freeze would be frozen outside the arena instead of being reported to
        // the wrap listener.
        bd.allowFreeze = false;
        vrBody* body = world.createBody(bd);
        const float scale = 0.025f;
        for (const Hull& h : hull) {
            vrPolyDef pd(h.density);
            for (vrVec2 v : h.vertices) pd.vertices.push_back(vrVec2(v.x * scale, v.y * scale));
            body->createShape(pd);
        }
        // Comes after the loop because the mass is worked out from all the pieces together.
        body->setMassFromShapes();
        world.addForce(std::make_shared<vrAttractor>(body, vrVec2(), 4.0f, 0.1f, 10.0f));
        return body;
    }
};

}  // namespace varnel::test
