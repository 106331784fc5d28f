/*
 * Keeps a rigid body's pose, velocities, mass and shapes consistent with each other and with the
 * world's broad phase. The sweep holds the centre of mass and angle at the start and end of a
 * motion, and the transform used by shapes and joints is derived from it, so code that writes the
 * sweep directly must call synchronizeTransform afterwards. Shapes are owned by a vector and also
 * chained in a raw list, and both change together. Many mutators work out and check their results
 * in locals before storing them, so that a refused value leaves the body as it was.
 */
#include "varnel/dynamics/vrBody.hpp"

#include <algorithm>
#include <cmath>

#include "qk/core/Format.hpp"

#include "varnel/collision/nbody/vrBroadPhase.hpp"
#include "varnel/collision/shapes/vrEdge.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/common/vrChecks.hpp"
#include "varnel/common/vrConstants.hpp"
#include "varnel/dynamics/joints/vrJoint.hpp"
#include "varnel/vrWorld.hpp"

namespace varnel {

namespace {

// Two consecutive unit directions that turn back on each other by more than 180 degrees less
// angularSlop: the offset lines of such a corner meet absurdly far away, or nowhere.
bool foldsBack(vrVec2 d1, vrVec2 d2) { return dot(d1, d2) < -std::cos(angularSlop); }

vrVec2 unitDirection(vrVec2 a, vrVec2 b) {
    vrVec2 d = b - a;
    d.normalize();
    return d;
}

const char* const foldedChain = "Edge chain folds back on itself";

// What mass data comes to must be finite too: a mass or inertia too small for its inverse to
// be (a subnormal), or a centre that overflows when placed, would poison the solvers.
void checkMassResult(const char* operation, float invMass, float invI, vrVec2 center) {
    if (!std::isfinite(invMass) || !std::isfinite(invI) || !center.isValid()) {
        throw vrInvalidValueException(qk::format(
            "{}: mass properties give inverse mass {}, inverse inertia {} and centre ({}, {}), "
            "which must be finite",
            operation, valueText(invMass), valueText(invI), valueText(center.x),
            valueText(center.y)));
    }
}

// Finite input can still place a body out of the floats' range.
void checkPlaced(const char* operation, const vrTransform& transform, vrVec2 center) {
    if (!transform.position.isValid() || !center.isValid()) {
        throw vrInvalidValueException(
            qk::format("{}: the body's origin ({}, {}) and centre ({}, {}) must be finite",
                       operation, valueText(transform.position.x), valueText(transform.position.y),
                       valueText(center.x), valueText(center.y)));
    }
}

}  // namespace

// Joins the end of edge1 to the start of edge2 and gives both the same corner data. The fold test
// comes before either edge is changed. The returned angle of edge2 is meant as angle1 for the next
// corner, so a chain computes each edge's angle just once on the way along.
float connectEdges(vrEdge& edge1, vrEdge& edge2, float angle1) {
    const vrVec2 d1 = edge1.direction();
    const vrVec2 d2 = edge2.direction();
    if (foldsBack(d1, d2)) throw vrEdgeChainException(foldedChain);
    const vrVec2 normal = edge2.normal();
    const float angle2 = std::atan2(d2.y, d2.x);
    // The tangent of half the turn tells how far along edge2 the two offset lines meet. A quarter
    // turn gives tan(45 degrees) = 1, a straight joint 0. An angle difference that is off by a
    // full turn does no harm, as the halved angle is then off by half a turn and the tangent
    // repeats.
    const float k = std::tan((angle2 - angle1) * 0.5f);
    // The core point lies toiSlop behind the vertex, measured against the normal, and is shifted
    // along edge2 by k times as much.
    const vrVec2 core = edge2.vertex1() + toiSlop * (k * d2 - normal);
    // The sum of two unit directions bisects the corner. The fold test above keeps this sum away
    // from zero, so it can be normalised.
    vrVec2 cornerDir = d1 + d2;
    cornerDir.normalize();
    // The corner is convex when edge1 runs towards the side that edge2's normal faces.
    const bool convex = dot(d1, normal) > 0.0f;
    edge1.setNextEdge(&edge2, core, cornerDir, convex);
    edge2.setPrevEdge(&edge1, core, cornerDir, convex);
    return angle2;
}

// Builds the pose before the mass, because the world centre needs the transform. An unusable mass
// throws from here, so no body comes into being.
vrBody::vrBody(const vrBodyDef& def, vrWorld* world)
    : linearDamping(def.linearDamping),
      angularDamping(def.angularDamping),
      userData(def.userData),
      world_(world) {
    if (def.allowSleep) flags |= allowSleepFlag;
    if (def.allowFreeze) flags |= allowFreezeFlag;
    if (def.isSleeping) flags |= sleepFlag;
    if (def.fixedRotation) flags |= fixedRotationFlag;
    if (def.isBullet) flags |= bulletFlag;

    transform.position = def.position;
    transform.R.setAngle(def.angle);
    sweep.localCenter = def.massData.center;
    // Start and end of the sweep are equal, so a new body has no motion to sweep through.
    sweep.c0 = sweep.c = mul(transform, sweep.localCenter);
    sweep.a0 = sweep.a = def.angle;
    sweep.t0 = 1.0f;

    // A mass or inertia of 0 or less is none: kept as 0, since the position pass scales by
    // the mass itself.
    if (def.massData.mass > 0.0f) {
        mass_ = def.massData.mass;
        invMass_ = 1.0f / mass_;
    }
    // With fixed rotation a given inertia is ignored, and the body then responds to impulses as if
    // it could not be turned.
    if ((flags & fixedRotationFlag) == 0 && def.massData.I > 0.0f) I = def.massData.I;
    if (I > 0.0f) invI = 1.0f / I;
    // A mass of 1e-40 is positive but its inverse overflows a float to infinity; it is refused
    // here before any solver can use it.
    checkMassResult("createBody", invMass_, invI, sweep.c);
    // Both inverses must be 0. A body without mass but with inertia is not static, since it can
    // still turn.
    isStatic = invMass_ == 0.0f && invI == 0.0f;
}

vrBody::~vrBody() {
    // The shapes' proxies are gone by now (destroyShapes), or the broad phase goes with the
    // world; only the links between the shapes need unwinding, which their destructors do.
    shapeList_ = nullptr;
    shapes_.clear();
}

vrBroadPhase& vrBody::broadPhase() const { return *world_->broadPhase; }

bool vrBody::locked() const { return world_->isLocked(); }

// Takes ownership of the shape and enters it in the broad phase, the vector and the list.
void vrBody::link(std::unique_ptr<vrShape> shape) {
    vrShape* s = shape.get();
    // Making room first means the push_back below cannot fail for lack of memory after the proxy
    // exists, which would leave a proxy pointing to a destroyed shape.
    shapes_.reserve(shapes_.size() + 1);
    s->body = this;
    // The broad phase may refuse the proxy (pools full); the body is then as it was. A frozen
    // body has no proxies: its new shape gets one when the body is unfrozen, with the others.
    if (!isFrozen()) s->createProxy(broadPhase(), transform);
    shapes_.push_back(std::move(shape));
    // New shapes go to the head, so the list runs from newest to oldest, the reverse of the
    // vector.
    s->next = shapeList_;
    shapeList_ = s;
    ++shapeCount_;
    s->updateSweepRadius(sweep.localCenter);
}

// Takes a shape out of the broad phase, the list and the vector, in that order. A shape that
// belongs to another body is ignored.
void vrBody::unlink(vrShape* shape) {
    auto owned = std::find_if(shapes_.begin(), shapes_.end(),
                              [shape](const auto& p) { return p.get() == shape; });
    if (owned == shapes_.end()) return;  // not one of ours
    shape->destroyProxy(broadPhase());
    // Walking by the address of each link lets the head be removed in the same way as any other
    // shape.
    for (vrShape** at = &shapeList_; *at; at = &(*at)->next) {
        if (*at == shape) {
            *at = shape->next;
            break;
        }
    }
    shape->body = nullptr;
    shape->next = nullptr;
    --shapeCount_;
    // This destroys the shape, so it has to come last: the pointer is dead afterwards.
    shapes_.erase(owned);
}

// Returns null without creating anything while the world is locked or is notifying about
// destruction. Edge definitions take their own path, because one of them can yield several shapes.
vrShape* vrBody::createShape(const vrShapeDef& def) {
    if (locked() || world_->isNotifyingDestruction()) return nullptr;
    if (def.type == edgeShape) return createEdgeChain(def);
    std::unique_ptr<vrShape> shape = vrShape::create(def);
    vrShape* s = shape.get();
    link(std::move(shape));
    return s;
}

// Turns a vertex list into linked edge shapes and returns the first edge, or null if the vertices
// give no edge, as with an empty list or a single vertex in an open chain.
vrShape* vrBody::createEdgeChain(const vrShapeDef& def) {
    const auto* chain = dynamic_cast<const vrEdgeDef*>(&def);
    if (!chain) throw vrShapeException("Edge shape definition is not an edge chain definition");
    const std::vector<vrVec2>& v = chain->vertices;
    const std::size_t n = v.size();

    // The chain's edges as vertex pairs: a loop starts with the edge that closes it.
    std::vector<std::pair<vrVec2, vrVec2>> ends;
    // A loop over A, B, C gives the pairs CA, AB, BC; the open chain gives AB, BC. Each pair
    // starts where the one before it ends, which the corner tests and the joining rely on.
    if (n > 0 && chain->isLoop) ends.emplace_back(v[n - 1], v[0]);
    for (std::size_t i = 0; i + 1 < n; ++i) ends.emplace_back(v[i], v[i + 1]);
    if (ends.empty()) return nullptr;

    // Refuse a folded chain before anything is built, so that the body stays as it was.
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        if (foldsBack(unitDirection(ends[i].first, ends[i].second),
                      unitDirection(ends[i + 1].first, ends[i + 1].second))) {
            throw vrEdgeChainException(foldedChain);
        }
    }
    // In a loop the last edge also meets the first, a corner that the test of neighbouring pairs
    // does not reach.
    if (chain->isLoop && foldsBack(unitDirection(ends.back().first, ends.back().second),
                                   unitDirection(ends.front().first, ends.front().second))) {
        throw vrEdgeChainException(foldedChain);
    }

    std::vector<vrEdge*> edges;
    edges.reserve(ends.size());
    float angle = 0.0f;
    try {
        for (const auto& [a, b] : ends) {
            auto edge = std::make_unique<vrEdge>(a, b, *chain);
            vrEdge* e = edge.get();
            link(std::move(edge));
            if (edges.empty()) {
                // The first edge has no corner yet, so its own angle starts the sequence that
                // connectEdges carries on.
                angle = std::atan2(e->direction().y, e->direction().x);
            } else {
                angle = connectEdges(*edges.back(), *e, angle);
            }
            edges.push_back(e);
        }
        // Closes the loop. At this point angle belongs to the last edge, which is what
        // connectEdges expects for its first argument. Three edges thus get three corners, an open
        // chain of three only two.
        if (chain->isLoop) connectEdges(*edges.back(), *edges.front(), angle);
    } catch (...) {
        // No half-built chain stays on the body.
        for (vrEdge* e : edges) unlink(e);
        throw;
    }
    // Joining moved the core points; the sweep radii follow them.
    for (vrEdge* e : edges) e->updateSweepRadius(sweep.localCenter);
    return edges.front();
}

void vrBody::destroyShape(vrShape* shape) {
    if (locked() || world_->isNotifyingDestruction() || !shape) return;
    unlink(shape);
}

// The proxies go first, while the list still leads to living shapes. The list head is reset before
// the vector frees them, so it never points to destroyed shapes.
void vrBody::destroyShapes() {
    for (vrShape* s = shapeList_; s; s = s->next) s->destroyProxy(broadPhase());
    shapeList_ = nullptr;
    shapeCount_ = 0;
    shapes_.clear();
}

// Must follow each change of the inverse mass or inertia. Proxies are refiltered only when the
// body actually switches between static and movable, which spares the broad phase the work
// otherwise.
void vrBody::updateStatic() {
    const bool wasStatic = isStatic;
    isStatic = invMass_ == 0.0f && invI == 0.0f;
    if (isStatic != wasStatic) {
        for (vrShape* s = shapeList_; s; s = s->next) s->refilterProxy(broadPhase(), transform);
    }
}

// Does nothing while the world is locked. All new values are computed and checked before the first
// member is written, so an exception leaves mass, centre and shapes untouched.
void vrBody::setMass(const vrMassData& massData) {
    if (locked()) return;
    checkFinite("setMass", "mass", massData.mass);
    checkFinite("setMass", "centre of mass", massData.center);
    checkFinite("setMass", "inertia", massData.I);
    // As at creation, a mass or inertia of 0 or less is none.
    const float mass = massData.mass > 0.0f ? massData.mass : 0.0f;
    const float invMass = mass > 0.0f ? 1.0f / mass : 0.0f;
    const float inertia = (flags & fixedRotationFlag) == 0 && massData.I > 0.0f ? massData.I : 0.0f;
    const float invInertia = inertia > 0.0f ? 1.0f / inertia : 0.0f;
    // The given centre is in body coordinates. The body's origin stays where it is, and only the
    // point it turns about moves.
    const vrVec2 center = mul(transform, massData.center);
    checkMassResult("setMass", invMass, invInertia, center);
    mass_ = mass;
    invMass_ = invMass;
    I = inertia;
    invI = invInertia;
    sweep.localCenter = massData.center;
    // Both ends of the sweep move together, so the new centre is not taken for motion during a
    // step.
    sweep.c0 = sweep.c = center;
    for (vrShape* s = shapeList_; s; s = s->next) s->updateSweepRadius(sweep.localCenter);
    updateStatic();
}

// Sums mass, centre and inertia over the shapes and stores them once all are checked. With no mass
// in the shapes the inverse mass stays 0.
void vrBody::setMassFromShapes() {
    if (locked()) return;
    float mass = 0.0f;
    float invMass = 0.0f;
    float inertia = 0.0f;
    vrVec2 center;
    for (vrShape* s = shapeList_; s; s = s->next) {
        vrMassData md;
        s->computeMass(md);
        mass += md.mass;
        // Each centre is weighted by its mass and the sum divided later: masses 1 at (0, 0) and 3
        // at (4, 0) give 12 / 4, a centre at (3, 0).
        center += md.mass * md.center;
        inertia += md.I;
    }
    if (mass > 0.0f) {
        invMass = 1.0f / mass;
        center = invMass * center;
    }
    if (inertia > 0.0f && (flags & fixedRotationFlag) == 0) {
        // The parallel axis theorem: a mass of 4 with its centre 3 from the origin takes 4 * 9 =
        // 36 off the summed inertia.
        inertia -= mass * dot(center, center);  // from the body origin to the centre of mass
    } else {
        inertia = 0.0f;
    }
    // Shapes far larger than any world overflow their sums: the body is left as it was.
    if (!std::isfinite(mass) || !center.isValid() || !std::isfinite(inertia)) {
        throw vrInvalidValueException(
            qk::format("setMassFromShapes: the shapes' mass {}, centre ({}, {}) and inertia {} "
                       "must be finite",
                       mass, center.x, center.y, inertia));
    }
    const float invInertia = inertia > 0.0f ? 1.0f / inertia : 0.0f;
    const vrVec2 placed = mul(transform, center);
    checkMassResult("setMassFromShapes", invMass, invInertia, placed);
    mass_ = mass;
    invMass_ = invMass;
    // Rounding in the shift can leave nothing, or less than nothing, of a tiny inertia far from
    // the origin: such a body does not turn rather than turning with an infinite or negative
    // response.
    if (inertia > 0.0f) {
        I = inertia;
        invI = invInertia;
    } else {
        I = 0.0f;
        invI = 0.0f;
    }
    sweep.localCenter = center;
    sweep.c0 = sweep.c = placed;
    for (vrShape* s = shapeList_; s; s = s->next) s->updateSweepRadius(sweep.localCenter);
    updateStatic();
}

// Places the body's origin, not its centre of mass, and moves the proxies at once. It returns
// false if the world is locked, if the body is frozen, or if a shape ends up out of the broad
// phase's range; in that last case the body keeps the new pose but is frozen.
bool vrBody::setTransform(vrVec2 position, float angle) {
    if (locked()) return false;
    checkFinite("setTransform", "position", position);
    checkFinite("setTransform", "angle", angle);
    if (isFrozen()) return false;
    vrTransform placed;
    placed.position = position;
    placed.R.setAngle(angle);
    const vrVec2 center = mul(placed, sweep.localCenter);
    checkPlaced("setTransform", placed, center);
    transform = placed;
    sweep.c0 = sweep.c = center;
    sweep.a0 = sweep.a = angle;
    for (vrShape* s = shapeList_; s; s = s->next) {
        // The same transform is passed as start and end because this is a jump: nothing between
        // the old and the new place should count as swept.
        if (!s->synchronize(broadPhase(), transform, transform)) {
            freeze();
            return false;
        }
    }
    broadPhase().commit();
    return true;
}

// Here the point is where the centre of mass goes, unlike in setTransform. With a local centre of
// (1, 0), angle 0 and point (5, 5), the origin lands at (4, 5). The proxies are not updated here.
void vrBody::setPosition(vrVec2 point) {
    checkFinite("setPosition", "position", point);
    vrTransform placed;
    placed.R.setAngle(sweep.a);
    placed.position = point - mul(placed.R, sweep.localCenter);
    checkPlaced("setPosition", placed, point);
    transform = placed;
    sweep.c0 = sweep.c = point;
}

// Turns the body about its centre of mass, so the origin moves unless the two coincide.
void vrBody::setAngle(float angle) {
    checkFinite("setAngle", "angle", angle);
    vrTransform placed;
    placed.R.setAngle(angle);
    placed.position = sweep.c - mul(placed.R, sweep.localCenter);
    checkPlaced("setAngle", placed, sweep.c);
    transform = placed;
    sweep.a0 = sweep.a = angle;
}

void vrBody::setLinearVelocity(vrVec2 velocity) {
    checkFinite("setLinearVelocity", "velocity", velocity);
    linearVelocity = velocity;
}

void vrBody::setAngularVelocity(float velocity) {
    checkFinite("setAngularVelocity", "velocity", velocity);
    angularVelocity = velocity;
}

// Adds to the force and torque sums and leaves the velocity alone. The overflow test looks at the
// new sums, so even a finite force can be refused, and a refused one neither wakes the body nor
// changes it.
void vrBody::applyForce(vrVec2 f, vrVec2 point) {
    checkFinite("applyForce", "force", f);
    checkFinite("applyForce", "point", point);
    const vrVec2 newForce = force + f;
    // The lever arm starts at the centre of mass: a force of (0, 10) acting 2 to its right adds a
    // torque of 20.
    const float newTorque = torque + cross(point - sweep.c, f);
    if (!newForce.isValid() || !std::isfinite(newTorque)) {
        throw vrInvalidValueException(qk::format(
            "applyForce: force ({}, {}) at ({}, {}) overflows the body's force or torque",
            valueText(f.x), valueText(f.y), valueText(point.x), valueText(point.y)));
    }
    if (isSleeping()) wakeUp();
    force = newForce;
    torque = newTorque;
}

// The particle's force is scaled by particleForceShare before the torque is taken from it, so the
// torque carries both factors.
void vrBody::applyParticleForce(const vrFluidParticle& particle) {
    if (isSleeping()) wakeUp();
    const vrVec2 f = particleForceShare * particle.force;
    const vrVec2 r = particle.position - position();
    force += f;
    torque += particleTorqueFactor * cross(r, f);
}

void vrBody::applyTorque(float t) {
    checkFinite("applyTorque", "torque", t);
    if (!std::isfinite(torque + t)) {
        throw vrInvalidValueException(
            qk::format("applyTorque: torque {} overflows the body's torque", valueText(t)));
    }
    if (isSleeping()) wakeUp();
    torque += t;
}

// Changes the velocity at once, unlike applyForce. An inverse mass of 0.5 turns an impulse of (4,
// 0) into a change of (2, 0).
void vrBody::applyImpulse(vrVec2 impulse, vrVec2 point) {
    checkFinite("applyImpulse", "impulse", impulse);
    checkFinite("applyImpulse", "point", point);
    // A static body is never moved: 0 x an overflowing lever arm is NaN.
    if (isStatic) {
        // A static body is still woken, although its velocity stays as it is.
        if (isSleeping()) wakeUp();
        return;
    }
    const vrVec2 v = linearVelocity + invMass_ * impulse;
    const float w = angularVelocity + invI * cross(point - sweep.c, impulse);
    if (!v.isValid() || !std::isfinite(w)) {
        throw vrInvalidValueException(qk::format(
            "applyImpulse: impulse ({}, {}) at ({}, {}) overflows the body's velocity",
            valueText(impulse.x), valueText(impulse.y), valueText(point.x), valueText(point.y)));
    }
    if (isSleeping()) wakeUp();
    linearVelocity = v;
    angularVelocity = w;
}

vrVec2 vrBody::getWorldPoint(vrVec2 localPoint) const { return mul(transform, localPoint); }

vrVec2 vrBody::getWorldVector(vrVec2 localVector) const { return mul(transform.R, localVector); }

vrVec2 vrBody::getLocalPoint(vrVec2 worldPoint) const { return mulT(transform, worldPoint); }

vrVec2 vrBody::getLocalVector(vrVec2 worldVector) const { return mulT(transform.R, worldVector); }

vrVec2 vrBody::getLinearVelocityFromWorldPoint(vrVec2 worldPoint) const {
    // The spin adds a velocity at right angles to the arm: at angular velocity 2, a point 1 to the
    // right of the centre gains (0, 2).
    return linearVelocity + cross(angularVelocity, worldPoint - sweep.c);
}

vrVec2 vrBody::getLinearVelocityFromLocalPoint(vrVec2 localPoint) const {
    return getLinearVelocityFromWorldPoint(getWorldPoint(localPoint));
}

void vrBody::setBullet(bool flag) {
    if (flag) {
        flags |= bulletFlag;
    } else {
        flags &= ~std::uint32_t{bulletFlag};
    }
}

void vrBody::setAllowSleep(bool flag) {
    if (flag) {
        flags |= allowSleepFlag;
    } else {
        flags &= ~std::uint32_t{allowSleepFlag};
        // A body that may no longer sleep must not stay asleep, so it is woken here.
        wakeUp();
    }
}

void vrBody::setAllowFreeze(bool flag) {
    if (flag) {
        flags |= allowFreezeFlag;
    } else {
        flags &= ~std::uint32_t{allowFreezeFlag};
        unfreeze();
    }
}

void vrBody::wakeUp() {
    flags &= ~std::uint32_t{sleepFlag};
    // The rest time starts again from 0, so the body does not fall asleep on time counted before
    // it was woken.
    sleepTime_ = 0.0f;
}

// Returns true if the body is not frozen afterwards, also when it was not to begin with, and false
// while the world is locked.
bool vrBody::unfreeze() {
    if (locked()) return false;
    if (!isFrozen()) return true;
    flags &= ~std::uint32_t{frozenFlag};
    for (vrShape* s = shapeList_; s; s = s->next) {
        // Covers the shapes that freeze() stripped of their proxies as well as those that link()
        // added while the body was frozen.
        if (s->proxyId == nullProxy) s->createProxy(broadPhase(), transform);
    }
    return true;
}

// Clears the motion and also the summed forces, so that nothing applied before the sleep acts when
// the body wakes.
void vrBody::putToSleep() {
    flags |= sleepFlag;
    sleepTime_ = 0.0f;
    linearVelocity = vrVec2{};
    angularVelocity = 0.0f;
    force = vrVec2{};
    torque = 0.0f;
}

// Stops the body and takes its shapes out of the broad phase. The shapes themselves stay, so
// unfreeze() can enter them again.
void vrBody::freeze() {
    flags |= frozenFlag;
    linearVelocity = vrVec2{};
    angularVelocity = 0.0f;
    for (vrShape* s = shapeList_; s; s = s->next) s->destroyProxy(broadPhase());
}

// Updates the proxies for the whole motion of the step, from the start of the sweep to the current
// transform, so that a fast body does not slip past others unnoticed.
bool vrBody::synchronizeShapes() {
    vrTransform start;
    start.R.setAngle(sweep.a0);
    // The sweep stores centres of mass, so the origin at the start is found by taking the rotated
    // local centre away.
    start.position = sweep.c0 - mul(start.R, sweep.localCenter);
    bool inRange = false;
    for (vrShape* s = shapeList_; s; s = s->next) {
        inRange = s->synchronize(broadPhase(), start, transform);
        if (!inRange) break;
    }
    // A body that leaves the range freezes only if its flag allows it; the caller gets false
    // either way.
    if (!inRange && (flags & allowFreezeFlag) != 0) freeze();
    return inRange;
}

void vrBody::synchronizeTransform() {
    transform.R.setAngle(sweep.a);
    transform.position = sweep.c - mul(transform.R, sweep.localCenter);
}

// Moves the start of the sweep to time t and makes the end equal to it, which drops the rest of
// the motion and leaves the body standing at that moment.
void vrBody::advance(float t) {
    sweep.advance(t);
    sweep.c = sweep.c0;
    sweep.a = sweep.a0;
    synchronizeTransform();
}

bool vrBody::isConnected(const vrBody* other) const {
    for (const vrJointEdge* jn = jointList; jn; jn = jn->next) {
        // True here means that the pair should not collide. The first joint found to the other
        // body decides, so a joint that lets its bodies collide gives false although they are
        // joined.
        if (jn->other == other) return !jn->joint->collideConnected();
    }
    return false;
}

}  // namespace varnel
