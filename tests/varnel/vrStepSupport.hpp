/*
 * Builds one-shape bodies in a world the caller owns, and logs contact callbacks for later checks.
 * A builder leaves its body static unless it is asked for a dynamic one, whose mass is then
 * computed from its shape. A test sets the listener on the world, steps it and queries the log,
 * which keeps growing until it is cleared.
 */
#pragma once
// Small worlds for the step, contact and island tests: boxes, balls, a ground, and a listener
// that records every call in order.
#include <cstdint>
#include <vector>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/vrWorld.hpp"
#include "varnel/vrWorldCallbacks.hpp"

namespace varnel::test {

struct Material {
    float density = 1.0f;
    float friction = 0.6f;
    float restitution = 0.0f;
};

// hx and hy are half extents. With dynamic false the material's density is ignored: the shape gets
// zero and no mass is set, so the body stays static.
inline vrBody* addBox(vrWorld& world, vrVec2 position, float hx, float hy, Material m = {},
                      float angle = 0.0f, bool dynamic = true) {
    vrBodyDef bd(position, angle);
    vrBody* body = world.createBody(bd);
    vrPolyDef pd(dynamic ? m.density : 0.0f);
    pd.setAsBox(hx, hy);
    pd.friction = m.friction;
    pd.restitution = m.restitution;
    body->createShape(pd);
    if (dynamic) body->setMassFromShapes();
    return body;
}

inline vrBody* addGround(vrWorld& world, float top = 0.0f, float halfWidth = 50.0f,
                         Material m = {}) {
    // The slab is 1 thick, so its centre lies 0.5 below the surface: a top of 0 gives a centre at
    // -0.5 and a slab from -1 to 0.
    return addBox(world, vrVec2(0.0f, top - 0.5f), halfWidth, 0.5f, m, 0.0f, false);
}

inline vrBody* addBall(vrWorld& world, vrVec2 position, float radius, Material m = {},
                       bool dynamic = true) {
    vrBody* body = world.createBody(vrBodyDef(position, 0.0f));
    vrCircleDef cd(dynamic ? m.density : 0.0f, radius);
    cd.friction = m.friction;
    cd.restitution = m.restitution;
    body->createShape(cd);
    if (dynamic) body->setMassFromShapes();
    return body;
}

inline vrAABB bigBox() { return vrAABB(vrVec2(-200.0f, -200.0f), vrVec2(200.0f, 200.0f)); }

class RecordingListener : public vrContactListener {
public:
    enum Kind { added, persisted, removed, solved };
    // Only the member that matches kind carries data; the other is value-initialised.
    struct Event {
        Kind kind;
        vrContactPoint point;    // add, persist, remove
        vrContactResult result;  // solved
    };

    void add(const vrContactPoint& p) override { events.push_back({added, p, {}}); }
    void persist(const vrContactPoint& p) override { events.push_back({persisted, p, {}}); }
    void remove(const vrContactPoint& p) override { events.push_back({removed, p, {}}); }
    void result(const vrContactResult& r) override { events.push_back({solved, {}, r}); }

    int count(Kind k) const {
        int n = 0;
        for (const Event& e : events) n += e.kind == k ? 1 : 0;
        return n;
    }
    std::vector<Kind> kinds() const {
        std::vector<Kind> out;
        for (const Event& e : events) out.push_back(e.kind);
        return out;
    }
    // The kinds other than results, in order.
    std::vector<Kind> pointKinds() const {
        // Solver results can fall between point callbacks, so added, solved, persisted comes out
        // as added, persisted.
        std::vector<Kind> out;
        for (const Event& e : events) {
            if (e.kind != solved) out.push_back(e.kind);
        }
        return out;
    }
    void clear() { events.clear(); }

    std::vector<Event> events;
};

}  // namespace varnel::test
