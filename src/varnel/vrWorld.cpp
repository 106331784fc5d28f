#include "varnel/vrWorld.hpp"

#include <algorithm>
#include <cmath>

#include "qk/core/Format.hpp"

#include "varnel/collision/pairwise/vrTimeOfImpact.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/common/vrChecks.hpp"
#include "varnel/common/vrConstants.hpp"
#include "varnel/dynamics/contact/vrContact.hpp"
#include "varnel/dynamics/fluid/vrSPHSimulation.hpp"
#include "varnel/dynamics/joints/vrGearJoint.hpp"
#include "varnel/dynamics/joints/vrJoint.hpp"

namespace varnel {

namespace {

// Sets a flag for its lifetime and clears it however the scope is left, an error included:
// the step's lock, and the mark that a destruction listener runs.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

// A static body's sweep stands still (its start is its end), so only its start time moves:
// interpolating would write its pose, which nothing of a dynamic body may reach.
void advanceSweepStart(vrBody* body, float t) {
    if (!body->isStatic) {
        body->sweep.advance(t);
    } else if (body->sweep.t0 < t && 1.0f - body->sweep.t0 > floatEpsilon) {
        body->sweep.t0 = t;
    }
}

void linkJointEdge(vrJointEdge* edge, vrJointEdge*& head) {
    edge->prev = nullptr;
    edge->next = head;
    if (head) head->prev = edge;
    head = edge;
}

void unlinkJointEdge(vrJointEdge* edge, vrJointEdge*& head) {
    if (edge->prev) edge->prev->next = edge->next;
    if (edge->next) edge->next->prev = edge->prev;
    if (edge == head) head = edge->next;
    edge->prev = nullptr;
    edge->next = nullptr;
}

}  // namespace

vrWorld::vrWorld(const vrAABB& worldAABB, vrVec2 gravity, bool allowSleep_)
    : allowSleep(allowSleep_),
      gravity_(gravity),
      island_(0, 0, 0, nullptr),
      toiIsland_(0, toiIslandCapacity, toiIslandCapacity, nullptr) {
    checkFinite("vrWorld", "gravity", gravity);
    forceRegistry = std::make_unique<vrForceRegistry>();
    contactManager = std::make_unique<vrContactManager>(this);
    broadPhase = std::make_unique<vrBroadPhase>(worldAABB, contactManager.get());
    groundBody_ = createBody(vrBodyDef(vrVec2{}, 0.0f));
}

vrWorld::~vrWorld() {
    // The broad phase goes with the world: nothing leaves it first, and no callback runs.
    forceRegistry->clear();
    jointList_ = nullptr;
    joints_.clear();
    bodyList_ = nullptr;
    groundBody_ = nullptr;
    bodies_.clear();
    fluidSimulation.reset();
}

vrBody* vrWorld::createBody(const vrBodyDef& def) {
    if (lock) return nullptr;
    checkFinite("createBody", "position", def.position);
    checkFinite("createBody", "angle", def.angle);
    checkFinite("createBody", "mass", def.massData.mass);
    checkFinite("createBody", "centre of mass", def.massData.center);
    checkFinite("createBody", "inertia", def.massData.I);
    checkFinite("createBody", "linear damping", def.linearDamping);
    checkFinite("createBody", "angular damping", def.angularDamping);
    std::unique_ptr<vrBody> owned(new vrBody(def, this));
    vrBody* body = owned.get();
    bodies_.push_back(std::move(owned));
    body->prev = nullptr;
    body->next = bodyList_;
    if (bodyList_) bodyList_->prev = body;
    bodyList_ = body;
    ++bodyCount_;
    return body;
}

bool vrWorld::destroyBody(vrBody* body) {
    if (lock || notifying_ || !body) return false;
    auto owned = std::find_if(bodies_.begin(), bodies_.end(),
                              [body](const auto& p) { return p.get() == body; });
    if (owned == bodies_.end()) return false;  // not a body of this world

    // Every generator that reaches the body, not only the one it records.
    forceRegistry->removeActingOn(body);
    body->forceGenerator = nullptr;

    for (vrJointEdge* jn = body->jointList; jn;) {
        vrJointEdge* next = jn->next;
        tellJointDestroyed(jn->joint);
        destroyJoint(jn->joint);
        jn = next;
    }
    // Pulleys hang from the ground body without being joined to it: they go with it too.
    if (body == groundBody_) {
        for (vrJoint* j = jointList_; j;) {
            vrJoint* next = j->next;  // a pulley takes no other joint with it
            if (j->type() == pulleyJoint) {
                tellJointDestroyed(j);
                destroyJoint(j);
            }
            j = next;
        }
    }
    for (vrShape* s = body->shapeList(); s;) {
        vrShape* next = s->next;
        if (destructionListener) {
            const FlagScope scope(notifying_);
            destructionListener->shapeDestroyed(s);
        }
        // Ends the shape's pairs at once, and with them its contacts.
        body->destroyShape(s);
        s = next;
    }

    if (body->prev) body->prev->next = body->next;
    if (body->next) body->next->prev = body->prev;
    if (body == bodyList_) bodyList_ = body->next;
    body->prev = nullptr;
    body->next = nullptr;
    if (body == groundBody_) groundBody_ = nullptr;
    --bodyCount_;
    bodies_.erase(owned);
    return true;
}

void vrWorld::refilterJointPair(vrBody* body1, vrBody* body2) {
    vrBody* b = body1->shapeCount() < body2->shapeCount() ? body1 : body2;
    for (vrShape* s = b->shapeList(); s; s = s->next) s->refilterProxy(*broadPhase, b->transform);
}

void vrWorld::tellJointDestroyed(vrJoint* joint) {
    if (!destructionListener) return;
    const FlagScope scope(notifying_);
    destructionListener->jointDestroyed(joint);
}

vrJoint* vrWorld::createJoint(const vrJointDef& def) {
    if (lock || notifying_) return nullptr;
    std::unique_ptr<vrJoint> made = vrJoint::create(def);
    vrJoint* j = made.get();
    joints_.push_back(std::move(made));
    j->prev = nullptr;
    j->next = jointList_;
    if (jointList_) jointList_->prev = j;
    jointList_ = j;
    ++jointCount_;

    vrBody* b1 = j->body1();
    vrBody* b2 = j->body2();
    vrJointEdge* n1 = j->node1();
    n1->joint = j;
    n1->other = b2;
    linkJointEdge(n1, b1->jointList);
    vrJointEdge* n2 = j->node2();
    n2->joint = j;
    n2->other = b1;
    linkJointEdge(n2, b2->jointList);

    if (!def.collideConnected) refilterJointPair(b1, b2);
    return j;
}

bool vrWorld::destroyJoint(vrJoint* joint) {
    if (lock || notifying_ || !joint) return false;
    auto owned = std::find_if(joints_.begin(), joints_.end(),
                              [joint](const auto& p) { return p.get() == joint; });
    if (owned == joints_.end()) return false;

    // A gear reads the joints it couples every step, so it goes first. It acts on the coupled
    // joint's second body, so it hangs in that body's joint list.
    for (vrJointEdge* jn = joint->body2()->jointList; jn;) {
        vrJoint* other = jn->joint;
        if (other->type() == gearJoint && static_cast<vrGearJoint*>(other)->couples(joint)) {
            tellJointDestroyed(other);
            destroyJoint(other);
            jn = joint->body2()->jointList;  // the list changed under the walk
        } else {
            jn = jn->next;
        }
    }

    const bool collideConnected = joint->collideConnected();

    if (joint->prev) joint->prev->next = joint->next;
    if (joint->next) joint->next->prev = joint->prev;
    if (joint == jointList_) jointList_ = joint->next;
    joint->prev = nullptr;
    joint->next = nullptr;

    vrBody* b1 = joint->body1();
    vrBody* b2 = joint->body2();
    b1->wakeUp();
    b2->wakeUp();
    unlinkJointEdge(joint->node1(), b1->jointList);
    unlinkJointEdge(joint->node2(), b2->jointList);
    joint->node1()->other = nullptr;
    joint->node2()->other = nullptr;

    joints_.erase(owned);
    --jointCount_;
    if (!collideConnected) refilterJointPair(b1, b2);
    return true;
}

bool vrWorld::addForce(std::shared_ptr<vrForceGenerator> generator) {
    forceRegistry->add(std::move(generator));
    return true;
}

bool vrWorld::removeForce(const vrForceGenerator* generator) {
    return forceRegistry->remove(generator);
}

void vrWorld::step(float dt, std::int32_t velocityIterations, std::int32_t positionIterations) {
    if (lock) return;
    // A step too short to invert is as meaningless as an infinite one.
    if (!std::isfinite(dt) || (dt > 0.0f && !std::isfinite(1.0f / dt))) {
        throw vrInvalidValueException(
            qk::format("step: dt must be finite and invertible, not {}", valueText(dt)));
    }
    const FlagScope guard(lock);

    vrTimeStep ts;
    ts.dt = dt;
    ts.inv_dt = dt > 0.0f ? 1.0f / dt : 0.0f;
    ts.dtRatio = inv_dt0 * dt;
    ts.velocityIterations = velocityIterations;
    ts.positionIterations = positionIterations;
    ts.warmStarting = warmStarting;

    contactManager->collide();
    forceRegistry->updateForces();
    if (ts.dt > 0.0f) solve(ts);
    if (continuousPhysics && ts.dt > 0.0f) solveTOI(ts);
    inv_dt0 = ts.inv_dt;
}

void vrWorld::solve(const vrTimeStep& ts) {
    island_.reset(bodyCount_, contactCount, jointCount_, contactListener_);

    for (vrBody* b = bodyList_; b; b = b->next) b->flags &= ~std::uint32_t{vrBody::islandFlag};
    for (vrContact* c = contactList; c; c = c->next)
        c->flags &= ~std::uint32_t{vrContact::islandFlag};
    for (vrJoint* j = jointList_; j; j = j->next) j->setIslandFlag(false);

    if (stack_.size() < static_cast<std::size_t>(bodyCount_)) {
        stack_.resize(static_cast<std::size_t>(bodyCount_));
    }
    constexpr std::uint32_t skipSeed = vrBody::islandFlag | vrBody::sleepFlag | vrBody::frozenFlag;
    for (vrBody* seed = bodyList_; seed; seed = seed->next) {
        if ((seed->flags & skipSeed) != 0 || seed->isStatic) continue;

        island_.clear();
        std::size_t stackCount = 0;
        stack_[stackCount++] = seed;
        seed->flags |= vrBody::islandFlag;

        while (stackCount > 0) {
            vrBody* b = stack_[--stackCount];
            island_.addBody(b);
            b->flags &= ~std::uint32_t{vrBody::sleepFlag};
            // Static bodies join islands but do not connect them.
            if (b->isStatic) continue;

            for (vrContactEdge* cn = b->contactList; cn; cn = cn->next) {
                vrContact* c = cn->contact;
                if ((c->flags & (vrContact::islandFlag | vrContact::nonSolidFlag)) != 0) continue;
                if (c->manifoldCount() == 0) continue;
                island_.addContact(c);
                c->flags |= vrContact::islandFlag;
                vrBody* other = cn->other;
                if ((other->flags & vrBody::islandFlag) != 0) continue;
                stack_[stackCount++] = other;
                other->flags |= vrBody::islandFlag;
            }
            for (vrJointEdge* jn = b->jointList; jn; jn = jn->next) {
                vrJoint* j = jn->joint;
                vrBody* other = jn->other;
                // A frozen body is out of the simulation: neither it nor its joint, whose solve
                // would move it all the same, joins the island.
                if (j->islandFlag() || other->isFrozen()) continue;
                island_.addJoint(j);
                j->setIslandFlag(true);
                if ((other->flags & vrBody::islandFlag) != 0) continue;
                stack_[stackCount++] = other;
                other->flags |= vrBody::islandFlag;
            }
        }

        island_.solve(ts, gravity_, allowSleep);

        // A static body may join the next island as well.
        for (std::int32_t i = 0; i < island_.bodyCount; ++i) {
            vrBody* b = island_.bodies[static_cast<std::size_t>(i)];
            if (b->isStatic) b->flags &= ~std::uint32_t{vrBody::islandFlag};
        }
    }

    for (vrBody* b = bodyList_; b; b = b->next) {
        if ((b->flags & (vrBody::sleepFlag | vrBody::frozenFlag)) != 0 || b->isStatic) {
            // Not solved in this step: what the generators added must not pile up and land
            // all at once when the body wakes.
            b->force = vrVec2{};
            b->torque = 0.0f;
            continue;
        }
        if (!b->synchronizeShapes() && boundaryListener) boundaryListener->violation(b);
    }

    if (fluidSimulation) stepFluid(ts);

    broadPhase->commit();
}

void vrWorld::solveTOI(const vrTimeStep& ts) {
    toiIsland_.reset(bodyCount_, toiIslandCapacity, toiIslandCapacity, contactListener_);
    if (queue_.size() < static_cast<std::size_t>(bodyCount_)) {
        queue_.resize(static_cast<std::size_t>(bodyCount_));
    }

    for (vrBody* b = bodyList_; b; b = b->next) {
        b->flags &= ~std::uint32_t{vrBody::islandFlag};
        b->sweep.t0 = 0.0f;
    }
    constexpr std::uint32_t passFlags = vrContact::islandFlag | vrContact::toiFlag;
    for (vrContact* c = contactList; c; c = c->next) c->flags &= ~passFlags;
    for (vrJoint* j = jointList_; j; j = j->next) j->setIslandFlag(false);

    // Every event's time is at least the one before. Events at one time are fine as long as
    // each contact can have its own, but a run of them longer than the contact count means the
    // pass is going round without getting anywhere (rounding can hand a contact back the time
    // it just had), so it ends there.
    float eventTime = -1.0f;
    std::int32_t eventsAtTime = 0;
    std::int32_t events = 0;
    constexpr std::int32_t maxEventsPerContact = 8;
    constexpr std::int32_t maxEventsBase = 32;
    constexpr float lastTOI = 1.0f - 100.0f * floatEpsilon;

    for (;;) {
        vrContact* minContact = nullptr;
        float minTOI = 1.0f;
        for (vrContact* c = contactList; c; c = c->next) {
            if ((c->flags & (vrContact::slowFlag | vrContact::nonSolidFlag)) != 0) continue;
            float toi = 1.0f;
            if ((c->flags & vrContact::toiFlag) != 0) {
                toi = c->toi();
            } else {
                vrShape* s1 = c->shape1();
                vrShape* s2 = c->shape2();
                vrBody* b1 = s1->body;
                vrBody* b2 = s2->body;
                if ((b1->isStatic || b1->isSleeping()) && (b2->isStatic || b2->isSleeping())) {
                    continue;
                }
                // Both sweeps start at the later of the two start times.
                float t0 = b1->sweep.t0;
                if (b1->sweep.t0 < b2->sweep.t0) {
                    t0 = b2->sweep.t0;
                    advanceSweepStart(b1, t0);
                } else if (b2->sweep.t0 < b1->sweep.t0) {
                    t0 = b1->sweep.t0;
                    advanceSweepStart(b2, t0);
                }
                toi = timeOfImpact(*s1, b1->sweep, *s2, b2->sweep);
                if (toi > 0.0f && toi < 1.0f) {
                    // From a fraction of the rest of the step to one of the whole step.
                    toi = std::min((1.0f - toi) * t0 + toi, 1.0f);
                }
                c->setToi(toi);
                c->flags |= vrContact::toiFlag;
            }
            if (floatEpsilon < toi && toi < minTOI) {
                minContact = c;
                minTOI = toi;
            }
        }
        if (!minContact || minTOI > lastTOI) break;

        if (minTOI > eventTime) {
            eventTime = minTOI;
            eventsAtTime = 0;
        } else if (++eventsAtTime > contactCount) {
            break;
        }
        // Nor may it creep: one contact can hand back a time one rounding step later than the
        // last, event after event (seen: 0.0112823909, ...937, ...965, a third of a billion
        // sub-steps to the end of the step). A step has room for a few events per contact.
        if (++events > maxEventsPerContact * contactCount + maxEventsBase) break;

        vrBody* b1 = minContact->shape1()->body;
        vrBody* b2 = minContact->shape2()->body;
        if (!b1->isStatic) b1->advance(minTOI);
        if (!b2->isStatic) b2->advance(minTOI);
        // The manifold of the new poses; the listener hears of its points.
        minContact->update(contactListener_);
        minContact->flags &= ~std::uint32_t{vrContact::toiFlag};
        if (minContact->manifoldCount() == 0) continue;

        // The sub-island, breadth first from a body that can move. Once its contacts or joints
        // are full, further ones are left out, and so are the bodies only they would bring in.
        vrBody* seed = b1->isStatic ? b2 : b1;
        toiIsland_.clear();
        std::size_t head = 0;
        std::size_t tail = 0;
        queue_[tail++] = seed;
        seed->flags |= vrBody::islandFlag;
        auto reach = [&](vrBody* other) {
            if ((other->flags & vrBody::islandFlag) != 0) return;
            if (!other->isStatic) {
                other->advance(minTOI);
                other->wakeUp();
            }
            queue_[tail++] = other;
            other->flags |= vrBody::islandFlag;
        };
        while (head < tail) {
            vrBody* b = queue_[head++];
            toiIsland_.addBody(b);
            b->flags &= ~std::uint32_t{vrBody::sleepFlag};
            if (b->isStatic) continue;

            constexpr std::uint32_t skipContact =
                vrContact::nonSolidFlag | vrContact::slowFlag | vrContact::islandFlag;
            for (vrContactEdge* cn = b->contactList; cn; cn = cn->next) {
                if (toiIsland_.contactCount >= toiIsland_.contactCapacity()) break;
                vrContact* c = cn->contact;
                if ((c->flags & skipContact) != 0 || c->manifoldCount() == 0) continue;
                toiIsland_.addContact(c);
                c->flags |= vrContact::islandFlag;
                reach(cn->other);
            }
            for (vrJointEdge* jn = b->jointList; jn; jn = jn->next) {
                if (toiIsland_.jointCount >= toiIsland_.jointCapacity()) break;
                vrJoint* j = jn->joint;
                if (j->islandFlag() || jn->other->isFrozen()) continue;  // as in solve
                toiIsland_.addJoint(j);
                j->setIslandFlag(true);
                reach(jn->other);
            }
        }

        vrTimeStep subStep;
        subStep.dt = (1.0f - minTOI) * ts.dt;
        subStep.inv_dt = subStep.dt > 0.0f ? 1.0f / subStep.dt : 0.0f;
        subStep.dtRatio = 0.0f;
        subStep.velocityIterations = ts.velocityIterations;
        subStep.positionIterations = ts.positionIterations;
        subStep.warmStarting = false;
        toiIsland_.solveTOI(subStep);

        // The sub-island's flags go first: a body frozen by its synchronization below takes its
        // contacts with it.
        for (std::int32_t i = 0; i < toiIsland_.contactCount; ++i) {
            toiIsland_.contacts[static_cast<std::size_t>(i)]->flags &= ~passFlags;
        }
        for (std::int32_t i = 0; i < toiIsland_.jointCount; ++i) {
            toiIsland_.joints[static_cast<std::size_t>(i)]->setIslandFlag(false);
        }
        for (std::int32_t i = 0; i < toiIsland_.bodyCount; ++i) {
            vrBody* b = toiIsland_.bodies[static_cast<std::size_t>(i)];
            b->flags &= ~std::uint32_t{vrBody::islandFlag};
            if ((b->flags & (vrBody::frozenFlag | vrBody::sleepFlag)) != 0 || b->isStatic) continue;
            if (!b->synchronizeShapes() && boundaryListener) boundaryListener->violation(b);
            // Their sweeps changed.
            for (vrContactEdge* cn = b->contactList; cn; cn = cn->next) {
                cn->contact->flags &= ~std::uint32_t{vrContact::toiFlag};
            }
        }

        broadPhase->commit();
    }
}

void vrWorld::stepFluid(const vrTimeStep& ts) {
    fluidSimulation->step(gravity_, ts);
    // The table is ordered by key, the keys in order of creation.
    for (const auto& [key, c] : fluidContacts) updateFluidContact(c);
    fluidSimulation->clearForces();
}

void vrWorld::updateFluidContact(vrContact* contact) { contact->update(nullptr); }

vrFluidParticle* vrWorld::addFluidParticle(std::unique_ptr<vrShape> shape) {
    if (!fluidSimulation) fluidSimulation = std::make_unique<vrSPHSimulation>(this);
    if (!shape || shape->type() != fluidShape) {
        // Dropped here, so no proxy may keep pointing at it.
        if (shape) shape->destroyProxy(*broadPhase);
        throw vrShapeException("Invalid shape type");
    }
    {
        const auto* particle = static_cast<const vrFluidParticle*>(shape.get());
        try {
            checkFinite("addFluidParticle", "position", particle->position);
            checkFinite("addFluidParticle", "velocity", particle->velocity);
            checkPositive("addFluidParticle", "radius", particle->radius);
            checkPositive("addFluidParticle", "mass", particle->mass);
            checkFinite("addFluidParticle", "inverse mass", particle->invMass);
        } catch (...) {
            shape->destroyProxy(*broadPhase);
            throw;
        }
    }
    const bool hadProxy = shape->proxyId != nullProxy;
    vrFluidParticle* p = fluidSimulation->addParticle(
        std::unique_ptr<vrFluidParticle>(static_cast<vrFluidParticle*>(shape.release())));
    // Pairs reported before the particle had its index were not entered in any neighbour
    // table; making the proxy afresh reports them again.
    try {
        if (hadProxy) {
            p->refilterProxy(*broadPhase, vrTransform{});
        } else {
            p->createProxy(*broadPhase, vrTransform{});
        }
    } catch (...) {
        // A full broad phase: the particle is not kept half added.
        fluidSimulation->removeParticle(p);
        throw;
    }
    return p;
}

const std::vector<vrFluidParticle*>& vrWorld::fluidParticles() const {
    static const std::vector<vrFluidParticle*> none;
    return fluidSimulation ? fluidSimulation->particles() : none;
}

std::vector<vrShape*> vrWorld::query(const vrAABB& box, std::int32_t maxCount) {
    std::vector<vrShape*> shapes;
    for (void* userData : broadPhase->query(box, maxCount)) {
        shapes.push_back(static_cast<vrShape*>(userData));
    }
    return shapes;
}

std::int32_t vrWorld::raycast(const vrSegment& segment, std::vector<vrShape*>&, bool solidShapes,
                              void* userData) {
    raySegment = segment;
    raySolidShapes = solidShapes;
    rayUserData = userData;
    return 0;
}

vrShape* vrWorld::raycastOne(const vrSegment& segment, float&, vrVec2&, bool solidShapes,
                             void* userData) {
    std::vector<vrShape*> one(1, nullptr);
    raycast(segment, one, solidShapes, userData);
    return nullptr;
}

std::int32_t vrWorld::proxyCount() const { return broadPhase->proxyCount; }

std::int32_t vrWorld::pairCount() const { return broadPhase->pairManager.pairCount; }

void vrWorld::setGravity(vrVec2 g) {
    checkFinite("setGravity", "gravity", g);
    gravity_ = g;
    for (vrBody* b = bodyList_; b; b = b->next) b->wakeUp();
}

}  // namespace varnel
