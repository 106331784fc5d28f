#pragma once
// Waves of bullets fired into a static wedge of polygons: the continuous pass's heavy case.
// Each wave's bullets are destroyed before the next is fired, so the proxies stay well inside
// the broad phase's pool.
#include <cstdint>
#include <vector>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel::test {

class BulletWedge {
public:
    static constexpr int bulletsPerWave = 120;
    static constexpr int stepsPerWave = 40;
    static constexpr float speed = 200.0f;

    BulletWedge()
        : world(vrAABB(vrVec2(-200.0f, -200.0f), vrVec2(200.0f, 200.0f)), vrVec2(), false) {
        // Two arms of thick plates meeting at the origin, open towards -x, and a solid tip.
        wedge = world.createBody(vrBodyDef(vrVec2(), 0.0f));
        const int plates = 10;
        for (int arm = -1; arm <= 1; arm += 2) {
            const float s = static_cast<float>(arm);
            for (int i = 0; i < plates; ++i) {
                // Plate i runs from 2i to 2i + 2 along the arm's direction (-0.857, +-0.514).
                const float a = 2.0f * static_cast<float>(i) + 1.0f;
                const vrVec2 centre(-0.857f * a, s * 0.514f * a);
                vrPolyDef pd(0.0f);
                pd.setAsOrientedBox(1.05f, 0.5f, centre, -s * 0.540f);
                wedge->createShape(pd);
            }
        }
        vrPolyDef tip(0.0f);
        tip.vertices = {vrVec2(-3.0f, -1.5f), vrVec2(1.0f, 0.0f), vrVec2(-3.0f, 1.5f)};
        wedge->createShape(tip);
    }

    // Fires the next wave after destroying the last one.
    void fire() {
        for (vrBody* b : bullets) world.destroyBody(b);
        bullets.clear();
        for (int i = 0; i < bulletsPerWave; ++i) {
            const float x = -70.0f - 12.0f * next();
            const float y = 18.0f * (next() - 0.5f);
            vrBodyDef bd(vrVec2(x, y), 6.3f * next());
            bd.isBullet = true;
            vrBody* b = world.createBody(bd);
            if (i % 2 == 0) {
                vrCircleDef cd(1.0f, 0.15f + 0.15f * next());
                cd.restitution = 0.2f;
                b->createShape(cd);
            } else {
                vrPolyDef pd(1.0f);
                pd.setAsBox(0.1f + 0.15f * next(), 0.1f + 0.15f * next());
                pd.restitution = 0.2f;
                b->createShape(pd);
            }
            b->setMassFromShapes();
            // Aimed into the wedge's mouth, a little spread out.
            b->linearVelocity = vrVec2(speed, speed * 0.2f * (next() - 0.5f));
            b->angularVelocity = 20.0f * (next() - 0.5f);
            bullets.push_back(b);
        }
        ++waves;
    }

    void step() { world.step(1.0f / 60.0f, 10, 8); }

    // Whether a bullet that moved from `from` to `to` in one step went through an arm: from
    // the mouth's side of the arm's centre line to beyond its outer face, alongside the arm.
    static bool throughAnArm(vrVec2 from, vrVec2 to) {
        for (float s : {-1.0f, 1.0f}) {
            const vrVec2 dir(-0.857f, s * 0.514f);
            auto along = [&](vrVec2 p) { return dot(dir, p); };
            auto inward = [&](vrVec2 p) { return s * cross(dir, p); };
            const bool alongside = along(from) > 0.5f && along(from) < armLength - 0.5f &&
                                   along(to) > 0.5f && along(to) < armLength - 0.5f;
            if (alongside && inward(from) > 0.0f && inward(to) < -0.5f) return true;
        }
        return false;
    }
    static constexpr float armLength = 20.0f;

    vrWorld world;
    vrBody* wedge = nullptr;
    std::vector<vrBody*> bullets;
    int waves = 0;

private:
    // A fixed little generator, so every run fires the same waves.
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
    }
    std::uint32_t state_ = 12345u;
};

}  // namespace varnel::test
