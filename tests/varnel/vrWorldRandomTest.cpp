// A seeded random soak of the world: bodies of every solid shape kind and an edge-chain
// floor are created, stepped, teleported, pushed out of the box (frozen) and back, made
// static and dynamic again, tethered by joints, given extra shapes and destroyed, in random
// order, with and without a contact filter. After every operation the world's lists must
// agree with each other and with the broad phase, and the listener's running count of
// touching points must equal every contact's manifold. Run under the sanitizers this also
// catches a freed shape or contact still reachable from a list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrEdge.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/dynamics/contact/vrContact.hpp"
#include "varnel/dynamics/joints/vrDistanceJoint.hpp"
#include "varnel/vrWorld.hpp"
#include "varnel/vrWorldCallbacks.hpp"

namespace varnel {
namespace {

using Pair = std::pair<const vrShape*, const vrShape*>;

// Keeps, per ordered shape pair, the number of points reported as touching.
class CountingListener : public vrContactListener {
public:
    void add(const vrContactPoint& p) override {
        check(p);
        ++live[{p.shape1, p.shape2}];
    }
    void persist(const vrContactPoint& p) override {
        check(p);
        if (live[{p.shape1, p.shape2}] <= 0) ++persistWithoutAdd;
    }
    void remove(const vrContactPoint& p) override {
        check(p);
        if (--live[{p.shape1, p.shape2}] < 0) ++removeWithoutAdd;
    }
    void result(const vrContactResult& r) override {
        if (!std::isfinite(r.normalImpulse) || !std::isfinite(r.tangentImpulse)) ++badRecords;
    }

    void check(const vrContactPoint& p) {
        if (!p.shape1 || !p.shape2 || !p.shape1->body || !p.shape2->body) ++badRecords;
        if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) ||
            std::fabs(p.normal.length() - 1.0f) > 1e-3f) {
            ++badRecords;
        }
    }

    std::map<Pair, int> live;
    int persistWithoutAdd = 0;
    int removeWithoutAdd = 0;
    int badRecords = 0;
};

// Like the game's: a body that may not freeze is put back inside.
class WrapListener : public vrBoundaryListener {
public:
    void violation(vrBody* body) override {
        ++calls;
        body->setPosition(vrVec2(0.0f, 20.0f));
    }
    int calls = 0;
};

// Counts what the world reports destroyed with a body.
class CountingDestruction : public vrDestructionListener {
public:
    void jointDestroyed(vrJoint*) override { ++joints; }
    void shapeDestroyed(vrShape*) override { ++shapes; }
    int joints = 0;
    int shapes = 0;
};

class WorldSoak {
public:
    explicit WorldSoak(unsigned seed)
        : rng(seed),
          world(vrAABB(vrVec2(-50, -50), vrVec2(50, 50)), vrVec2(0, -10), seed % 2 == 0) {
        world.setContactListener(&listener);
        // Odd seeds run under the group and bit rules.
        if (seed % 2 == 1) world.setContactFilter(&filter);
        world.setBoundaryListener(&wrap);
        world.setDestructionListener(&destruction);
        // An open floor running right to left (front up) with a step in it.
        vrEdgeDef floor;
        floor.vertices = {{45, -30}, {10, -30}, {5, -28}, {-10, -28}, {-15, -30}, {-45, -30}};
        floor.isLoop = false;
        world.groundBody()->createShape(floor);
        // A static block on the floor.
        vrPolyDef block(0.0f);
        block.setAsOrientedBox(3, 1, vrVec2(20, -29), 0.2f);
        world.groundBody()->createShape(block);
    }

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    void addShape(vrBody* body, float density) {
        const vrVec2 offset(uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f));
        if (below(3) == 0) {
            vrCircleDef cd(density, uniform(0.2f, 1.2f));
            cd.localPosition = offset;
            cd.restitution = uniform(0.0f, 0.5f);
            cd.isSensor = below(15) == 0;
            cd.filter.groupIndex = below(4) - 1;  // -1, 0, 1 or 2
            body->createShape(cd);
        } else if (below(2) == 0) {
            vrPolyDef pd(density);
            pd.setAsOrientedBox(uniform(0.2f, 1.5f), uniform(0.2f, 1.5f), offset, uniform(-3, 3));
            pd.friction = uniform(0.1f, 1.0f);
            body->createShape(pd);
        } else {
            // A regular polygon of 3 to 8 sides.
            const int n = 3 + below(6);
            const float r = uniform(0.3f, 1.2f);
            std::vector<vrVec2> v;
            for (int i = 0; i < n; ++i) {
                const float a = 6.2831855f * static_cast<float>(i) / static_cast<float>(n);
                v.push_back(offset + r * vrVec2(std::cos(a), std::sin(a)));
            }
            body->createShape(vrPolyDef(density, v));
        }
    }

    void createBody() {
        vrBodyDef bd(vrVec2(uniform(-40, 40), uniform(-25, 40)), uniform(-3, 3));
        bd.allowFreeze = below(3) != 0;
        bd.isBullet = below(10) == 0;
        vrBody* body = world.createBody(bd);
        const bool isStatic = below(8) == 0;
        const int shapes = 1 + below(3);
        for (int i = 0; i < shapes; ++i) addShape(body, isStatic ? 0.0f : uniform(0.5f, 2.0f));
        body->setMassFromShapes();
        body->linearVelocity = vrVec2(uniform(-5, 5), uniform(-5, 5));
        body->angularVelocity = uniform(-3, 3);
        bodies.push_back(body);
    }

    vrBody* anyBody() {
        return bodies.empty()
                   ? nullptr
                   : bodies[static_cast<std::size_t>(below(static_cast<int>(bodies.size())))];
    }

    void operate() {
        vrBody* b = anyBody();
        lastOp = below(12);
        switch (lastOp) {
            case 10:
                // A tether between two bodies, which may forbid their collision.
                if (b && bodies.size() > 1) {
                    vrBody* other = anyBody();
                    if (other == b) break;
                    vrDistanceJointDef def;
                    def.type = distanceJoint;
                    def.body1 = b;
                    def.body2 = other;
                    def.length = distance(b->position(), other->position());
                    def.frequencyHz = 0.0f;
                    def.dampingRatio = 0.0f;
                    def.collideConnected = below(2) == 0;
                    EXPECT_NE(world.createJoint(def), nullptr);
                }
                break;
            case 11:
                if (world.jointList()) {
                    EXPECT_TRUE(world.destroyJoint(world.jointList()));
                }
                break;
            case 9:
                // Made static and back: its proxies are refiltered each time.
                if (b && !b->isFrozen()) {
                    const vrMassData dynamic{b->mass(), b->localCenter(), b->inertia()};
                    b->setMass(vrMassData{});
                    if (dynamic.mass > 0.0f) b->setMass(dynamic);
                }
                break;
            case 0:
            case 1:
                if (bodies.size() < 60) createBody();
                break;
            case 2:
                if (b) {
                    EXPECT_TRUE(world.destroyBody(b));
                    bodies.erase(std::find(bodies.begin(), bodies.end(), b));
                }
                break;
            case 3:
                // Pushed wholly out of the box: frozen, with its proxies gone.
                if (b && !b->isFrozen()) {
                    EXPECT_FALSE(b->setTransform(vrVec2(80, 0), 0.0f));
                    EXPECT_TRUE(b->isFrozen());
                }
                break;
            case 4:
                // Back inside: it must collide again.
                if (b && b->isFrozen()) {
                    b->setPosition(vrVec2(uniform(-30, 30), uniform(0, 30)));
                    EXPECT_TRUE(b->unfreeze());
                }
                break;
            case 5:
                if (b && !b->isFrozen())
                    b->setTransform(vrVec2(uniform(-40, 40), uniform(-20, 40)), uniform(-3, 3));
                break;
            case 6:
                if (b) {
                    addShape(b, b->isStatic ? 0.0f : 1.0f);
                    b->setMassFromShapes();
                }
                break;
            case 7:
                if (b && b->shapeCount() > 1) b->destroyShape(b->shapeList());
                break;
            default:
                if (b)
                    b->applyImpulse(vrVec2(uniform(-20, 20), uniform(-20, 20)), b->worldCenter());
                break;
        }
    }

    // Everything the lists and the broad phase say of each other.
    void checkInvariants() {
        std::set<const vrBody*> live;
        int bodyCount = 0;
        for (const vrBody* b = world.bodyList(); b; b = b->next) {
            live.insert(b);
            ++bodyCount;
        }
        ASSERT_EQ(bodyCount, world.bodyCount());

        std::set<const vrJoint*> joints;
        for (const vrJoint* j = world.jointList(); j; j = j->next) {
            joints.insert(j);
            ASSERT_TRUE(live.count(j->body1()) && live.count(j->body2()));
        }
        ASSERT_EQ(static_cast<int>(joints.size()), world.jointCount());

        std::set<const vrContact*> contacts;
        int contactCount = 0;
        for (const vrContact* c = world.contactList; c; c = c->next) {
            contacts.insert(c);
            ++contactCount;
            const vrBody* b1 = c->shape1()->body;
            const vrBody* b2 = c->shape2()->body;
            ASSERT_TRUE(live.count(b1) && live.count(b2));
            ASSERT_NE(b1, b2);
            ASSERT_FALSE(b1->isStatic && b2->isStatic);
            EXPECT_FALSE(b1->isConnected(b2));  // no tether between them forbids it
            if (world.contactFilter()) {
                EXPECT_TRUE(filter.shouldCollide(c->shape1(), c->shape2()));
            }
            EXPECT_EQ(c->node1.other, b2);
            EXPECT_EQ(c->node2.other, b1);
            // The points the listener heard of are the manifold's.
            const auto it = listener.live.find({c->shape1(), c->shape2()});
            const int heard = it == listener.live.end() ? 0 : it->second;
            EXPECT_EQ(heard, c->manifoldCount() > 0 ? c->manifold.pointCount : 0);
            for (int i = 0; i < c->manifold.pointCount && c->manifoldCount() > 0; ++i) {
                EXPECT_TRUE(std::isfinite(c->manifold.points[i].separation));
            }
        }
        ASSERT_EQ(contactCount, world.contactCount);

        int proxies = 0;
        for (const vrBody* b : live) {
            ASSERT_TRUE(std::isfinite(b->sweep.c.x) && std::isfinite(b->sweep.c.y) &&
                        std::isfinite(b->sweep.a));
            for (const vrJointEdge* e = b->jointList; e; e = e->next) {
                ASSERT_TRUE(joints.count(e->joint));
                EXPECT_TRUE((e->joint->body1() == b && e->other == e->joint->body2()) ||
                            (e->joint->body2() == b && e->other == e->joint->body1()));
            }
            // Each edge of the body's list is one of the world's contacts, with this body at
            // one end and the other body at the other.
            for (const vrContactEdge* e = b->contactList; e; e = e->next) {
                ASSERT_TRUE(contacts.count(e->contact));
                const vrBody* b1 = e->contact->shape1()->body;
                const vrBody* b2 = e->contact->shape2()->body;
                EXPECT_TRUE((b1 == b && e->other == b2) || (b2 == b && e->other == b1));
            }
            int shapes = 0;
            for (const vrShape* s = b->shapeList(); s; s = s->next) {
                ++shapes;
                EXPECT_EQ(s->body, b);
                if (b->isFrozen()) {
                    ASSERT_EQ(s->proxyId, nullProxy) << "after operation " << lastOp;
                }
                if (s->proxyId == nullProxy) continue;
                ++proxies;
                vrProxy* p = world.broadPhase->getProxy(s->proxyId);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(p->userData, s);
            }
            EXPECT_EQ(shapes, b->shapeCount());
        }
        EXPECT_EQ(proxies, world.proxyCount());
        EXPECT_GE(world.pairCount(), contactCount);
        EXPECT_EQ(listener.persistWithoutAdd, 0);
        EXPECT_EQ(listener.removeWithoutAdd, 0);
        EXPECT_EQ(listener.badRecords, 0);
    }

    int lastOp = -1;
    std::mt19937 rng;
    CountingListener listener;
    CountingDestruction destruction;
    vrContactFilter filter;
    WrapListener wrap;
    vrWorld world;
    std::vector<vrBody*> bodies;
};

TEST(vrWorldRandom, ListsBroadPhaseAndListenerAgreeThroughRandomChurn) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        WorldSoak soak(seed);
        for (int i = 0; i < 30; ++i) soak.createBody();
        for (int step = 0; step < 400; ++step) {
            for (int k = 0; k < 3; ++k) {
                soak.operate();
                soak.checkInvariants();
                if (::testing::Test::HasFatalFailure()) return;
            }
            soak.world.step(1.0f / 60.0f, 8, 3);
            soak.checkInvariants();
            if (::testing::Test::HasFatalFailure()) return;
        }
        // Every body gone: every point that was added has been removed, and every joint and
        // shape reported.
        int jointsLeft = soak.world.jointCount();
        int shapesLeft = 0;
        for (const vrBody* b : soak.bodies) shapesLeft += b->shapeCount();
        soak.destruction = CountingDestruction{};
        while (!soak.bodies.empty()) {
            EXPECT_TRUE(soak.world.destroyBody(soak.bodies.back()));
            soak.bodies.pop_back();
        }
        EXPECT_EQ(soak.destruction.joints, jointsLeft);
        EXPECT_EQ(soak.destruction.shapes, shapesLeft);
        EXPECT_EQ(soak.world.jointCount(), 0);
        soak.checkInvariants();
        EXPECT_EQ(soak.world.contactCount, 0);
        for (const auto& [pair, count] : soak.listener.live) EXPECT_EQ(count, 0);
    }
}

}  // namespace
}  // namespace varnel
