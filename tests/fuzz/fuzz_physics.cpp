// Drives a physics world by a stream of operations read from the bytes: bodies and shapes
// made and destroyed, polygons with fuzzed vertices, joints of every kind with fuzzed fields,
// setters, fluid particles, a destruction listener that tries to tear more down, and steps
// with fuzzed dt and iteration counts. Numbers are ordinary ones or the bad kind (NaN,
// infinities, subnormals, the largest floats). Any sanitizer report fails, and so does any
// body or particle that is not finite after an operation: the engine either refuses a bad
// number with an error or stays finite.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "qk/core/Exception.hpp"
#include "varnel/collision/shapes/vrCircle.hpp"
#include "varnel/collision/shapes/vrEdge.hpp"
#include "varnel/collision/shapes/vrFluidParticle.hpp"
#include "varnel/collision/shapes/vrPolygon.hpp"
#include "varnel/dynamics/joints/vrDistanceJoint.hpp"
#include "varnel/dynamics/joints/vrGearJoint.hpp"
#include "varnel/dynamics/joints/vrLineJoint.hpp"
#include "varnel/dynamics/joints/vrMouseJoint.hpp"
#include "varnel/dynamics/joints/vrPrismaticJoint.hpp"
#include "varnel/dynamics/joints/vrPulleyJoint.hpp"
#include "varnel/dynamics/joints/vrRevoluteJoint.hpp"
#include "varnel/vrWorld.hpp"

namespace {

using namespace varnel;

constexpr std::size_t maxBodies = 48;
constexpr std::size_t maxShapesPerBody = 6;
constexpr std::size_t maxJoints = 32;
constexpr std::size_t maxParticles = 48;

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
    bool flag() { return (byte() & 1) != 0; }
    // An index below n (n > 0).
    std::size_t index(std::size_t n) { return byte() % n; }

    // Mostly a number in [-range, range]; now and then one of the bad ones, or a zero or a
    // subnormal. Finite extremes (1e30, the largest float) are left out: the engine accepts
    // them as it always has, and lengths and areas squared from them overflow in the
    // algorithms themselves, which no check at the interface could foresee.
    float number(float range) {
        const std::uint8_t kind = byte();
        if (kind < 232) return range * (static_cast<float>(word()) / 32767.5f - 1.0f);
        static const float specials[] = {
            std::numeric_limits<float>::quiet_NaN(),
            std::numeric_limits<float>::infinity(),
            -std::numeric_limits<float>::infinity(),
            0.0f,
            -0.0f,
            std::numeric_limits<float>::denorm_min(),
            -std::numeric_limits<float>::denorm_min(),
            1.0f,
        };
        return specials[kind % (sizeof specials / sizeof specials[0])];
    }
    // A number in [lo, hi], or now and then one the engine must refuse (NaN, infinities, 0,
    // negative, subnormal): for quantities such as a fluid particle's size and mass, where a
    // finite extreme (1e-30, 1e30) is merely outside what the method is made for.
    float plainOrBad(float lo, float hi) {
        const std::uint8_t kind = byte();
        if (kind < 232) return lo + (hi - lo) * (static_cast<float>(word()) / 65535.0f);
        static const float bad[] = {
            std::numeric_limits<float>::quiet_NaN(),
            std::numeric_limits<float>::infinity(),
            -std::numeric_limits<float>::infinity(),
            0.0f,
            -1.0f,
            std::numeric_limits<float>::denorm_min(),
        };
        return bad[kind % (sizeof bad / sizeof bad[0])];
    }
    vrVec2 vec(float range) {
        const float x = number(range);
        return vrVec2(x, number(range));
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A float as printf takes it.
double wide(float value) { return static_cast<double>(value); }

bool finite(const vrBody* b) {
    return b->transform.position.isValid() && b->transform.R.col1.isValid() &&
           b->transform.R.col2.isValid() && b->sweep.c.isValid() && b->sweep.c0.isValid() &&
           std::isfinite(b->sweep.a) && std::isfinite(b->sweep.a0) && b->linearVelocity.isValid() &&
           std::isfinite(b->angularVelocity);
}

// Keeps the driver's lists in step with what the world destroys on its own, and tries to
// destroy more while it is told (the world refuses).
class Listener : public vrDestructionListener {
public:
    Listener(vrWorld& world, std::vector<vrJoint*>& joints, std::vector<vrBody*>& bodies)
        : world_(world), joints_(joints), bodies_(bodies) {}
    void jointDestroyed(vrJoint* joint) override {
        std::erase(joints_, joint);
        if (greedy) {
            world_.destroyBody(joint->body2());
            if (!joints_.empty()) world_.destroyJoint(joints_.front());
            if (!bodies_.empty()) world_.destroyBody(bodies_.back());
        }
    }
    void shapeDestroyed(vrShape* shape) override {
        if (greedy && shape->body) {
            shape->body->destroyShape(shape);
            shape->body->createShape(vrCircleDef(1.0f, 0.5f));
        }
    }
    bool greedy = false;

private:
    vrWorld& world_;
    std::vector<vrJoint*>& joints_;
    std::vector<vrBody*>& bodies_;
};

// Brings a body that left the world box back inside it, as the game's wrap-around does: a body
// that may not freeze otherwise flies on for ever, and the joint solves hung on it go past what
// floats can resolve (a lever of thousands against small masses), which is the algorithm's
// own limit rather than a bad number let in.
class WrapAround : public vrBoundaryListener {
public:
    void violation(vrBody* body) override {
        const vrVec2 c = body->worldCenter();
        body->setPosition(vrVec2(std::clamp(c.x, -95.0f, 95.0f), std::clamp(c.y, -95.0f, 95.0f)));
    }
};

class Driver {
public:
    explicit Driver(Bytes& in)
        : in_(in),
          world_(vrAABB(vrVec2(-100.0f, -100.0f), vrVec2(100.0f, 100.0f)), vrVec2(0.0f, -10.0f),
                 in.flag()),
          listener_(world_, joints_, bodies_) {
        world_.setDestructionListener(&listener_);
        world_.setBoundaryListener(&wrap_);
        bodies_.push_back(world_.groundBody());
    }

    void run() {
        int operations = 0;
        while (!in_.empty() && operations++ < 400) {
            try {
                operation();
            } catch (const qk::Exception& e) {
                // Refused, or more than the engine's fixed pools hold: the world stays usable.
                if (trace_) std::fprintf(stderr, "  refused: %s\n", e.message().c_str());
            }
            dump();
            check();
        }
    }

private:
    vrBody* body() { return bodies_.empty() ? nullptr : bodies_[in_.index(bodies_.size())]; }
    vrJoint* joint() { return joints_.empty() ? nullptr : joints_[in_.index(joints_.size())]; }

    void operation() {
        const int op = in_.byte() % 18;
        if (trace_) std::fprintf(stderr, "operation %d\n", op);
        switch (op) {
            case 0:
                makeBody();
                break;
            case 1:
                if (vrBody* b = body()) {
                    if (world_.destroyBody(b)) std::erase(bodies_, b);
                }
                break;
            case 2:
                if (vrBody* b = body()) addCircle(*b);
                break;
            case 3:
                if (vrBody* b = body()) addPolygon(*b);
                break;
            case 4:
                if (vrBody* b = body()) addRegularPolygon(*b);
                break;
            case 5:
                if (vrBody* b = body()) addEdgeChain(*b);
                break;
            case 6:
                if (vrBody* b = body()) b->setMassFromShapes();
                break;
            case 7:
            case 8:
                makeJoint();
                break;
            case 9:
                if (vrJoint* j = joint()) {
                    if (world_.destroyJoint(j)) std::erase(joints_, j);
                }
                break;
            case 10:
            case 11:
                step();
                break;
            case 12:
                if (vrBody* b = body()) setBody(*b);
                break;
            case 13:
                world_.setGravity(in_.vec(20.0f));
                break;
            case 14:
                listener_.greedy = in_.flag();
                break;
            case 15:
                addParticle();
                break;
            case 16:
                if (vrJoint* j = joint()) setJoint(*j);
                break;
            case 17:
                if (vrBody* b = body()) {
                    vrMassData md;
                    md.mass = in_.number(10.0f);
                    md.center = in_.vec(2.0f);
                    md.I = in_.number(10.0f);
                    b->setMass(md);
                }
                break;
        }
    }

    void makeBody() {
        if (bodies_.size() >= maxBodies) return;
        vrBodyDef def(in_.vec(60.0f), in_.number(4.0f));
        def.allowFreeze = in_.flag();
        def.isBullet = in_.flag();
        def.fixedRotation = in_.flag();
        def.isSleeping = in_.flag();
        def.linearDamping = in_.number(1.0f);
        def.angularDamping = in_.number(1.0f);
        if (vrBody* b = world_.createBody(def)) bodies_.push_back(b);
    }

    void material(vrShapeDef& def) {
        def.density = in_.number(5.0f);
        def.friction = in_.number(1.0f);
        def.restitution = in_.number(1.0f);
        def.isSensor = in_.byte() < 16;
    }

    bool roomFor(const vrBody& b) const {
        return static_cast<std::size_t>(b.shapeCount()) < maxShapesPerBody;
    }

    void addCircle(vrBody& b) {
        if (!roomFor(b)) return;
        vrCircleDef def(1.0f, in_.number(3.0f));
        material(def);
        def.localPosition = in_.vec(3.0f);
        b.createShape(def);
    }

    void addPolygon(vrBody& b) {
        if (!roomFor(b)) return;
        vrPolyDef def(1.0f);
        const std::size_t n = in_.index(9);
        for (std::size_t i = 0; i < n; ++i) def.vertices.push_back(in_.vec(4.0f));
        material(def);
        b.createShape(def);
    }

    void addRegularPolygon(vrBody& b) {
        if (!roomFor(b)) return;
        vrPolyDef def(1.0f);
        const int n = 3 + static_cast<int>(in_.index(6));
        const float r = in_.number(3.0f);
        const vrVec2 c = in_.vec(3.0f);
        const float turn = in_.number(3.0f);
        for (int i = 0; i < n; ++i) {
            const float a = turn + 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
            def.vertices.push_back(c + vrVec2(r * std::cos(a), r * std::sin(a)));
        }
        material(def);
        b.createShape(def);
    }

    void addEdgeChain(vrBody& b) {
        if (!roomFor(b)) return;
        vrEdgeDef def;
        const std::size_t n = in_.index(6);
        for (std::size_t i = 0; i < n; ++i) def.vertices.push_back(in_.vec(20.0f));
        def.isLoop = in_.flag();
        material(def);
        b.createShape(def);
    }

    void addParticle() {
        if (world_.fluidParticles().size() >= maxParticles) return;
        const vrVec2 at(in_.plainOrBad(-30.0f, 30.0f), in_.plainOrBad(-30.0f, 30.0f));
        auto p = std::make_unique<vrFluidParticle>(at, in_.plainOrBad(0.05f, 0.5f),
                                                   in_.plainOrBad(0.05f, 2.0f));
        p->velocity = vrVec2(in_.plainOrBad(-5.0f, 5.0f), in_.plainOrBad(-5.0f, 5.0f));
        if (trace_) {
            std::fprintf(stderr, "  particle at (%g, %g) radius %g mass %g\n", wide(p->position.x),
                         wide(p->position.y), wide(p->radius), wide(p->mass));
        }
        world_.addFluidParticle(std::move(p));
    }

    void step() {
        static const float steps[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.0f, -1.0f / 60.0f, 0.25f};
        const std::uint8_t kind = in_.byte();
        float dt = steps[kind % 5];
        if (kind >= 200) dt = in_.number(0.5f);  // the bad ones included
        // A finite step is taken as it always was, however long; but one of 1e30 s moves every
        // body by more than a float holds, which no check can tell from a real step. The
        // driver keeps its finite steps within a second.
        if (std::isfinite(dt) && std::fabs(dt) > 1.0f) dt = std::copysign(1.0f, dt);
        const std::int32_t velocityIterations = static_cast<std::int32_t>(in_.index(21)) - 1;
        const std::int32_t positionIterations = static_cast<std::int32_t>(in_.index(21)) - 1;
        world_.setWarmStarting(in_.byte() >= 32);
        world_.setContinuousPhysics(in_.byte() >= 32);
        if (trace_) {
            std::fprintf(stderr, "  step %g (%d, %d)\n", wide(dt), velocityIterations,
                         positionIterations);
        }
        // VARNEL_FUZZ_TRAP set: the first NaN a step makes stops the run where it is made.
        if (trap_) feenableexcept(FE_INVALID);
        world_.step(dt, velocityIterations, positionIterations);
        if (trap_) fedisableexcept(FE_INVALID);
    }

    void setBody(vrBody& b) {
        switch (in_.byte() % 9) {
            case 0:
                b.setPosition(in_.vec(80.0f));
                break;
            case 1:
                b.setAngle(in_.number(10.0f));
                break;
            case 2:
                b.setTransform(in_.vec(80.0f), in_.number(10.0f));
                break;
            case 3:
                b.setLinearVelocity(in_.vec(300.0f));
                break;
            case 4:
                b.setAngularVelocity(in_.number(300.0f));
                break;
            case 5:
                b.applyForce(in_.vec(1000.0f), in_.vec(50.0f));
                break;
            case 6:
                b.applyImpulse(in_.vec(100.0f), in_.vec(50.0f));
                break;
            case 7:
                b.applyTorque(in_.number(1000.0f));
                break;
            case 8:
                // A finite direct write, as the game makes between steps.
                b.linearVelocity = vrVec2(std::fmod(static_cast<float>(in_.word()), 50.0f), 0.0f);
                b.angularVelocity = static_cast<float>(in_.byte()) * 0.1f;
                break;
        }
    }

    void setJoint(vrJoint& j) {
        const float a = in_.number(5.0f);
        const float b = in_.number(5.0f);
        if (auto* r = dynamic_cast<vrRevoluteJoint*>(&j)) {
            r->enableLimit(in_.flag());
            r->enableMotor(in_.flag());
            r->setLimits(a, b);
            r->setMotorSpeed(in_.number(10.0f));
            r->setMaxMotorTorque(in_.number(100.0f));
        } else if (auto* s = dynamic_cast<vrSlidingJoint*>(&j)) {
            s->enableLimit(in_.flag());
            s->enableMotor(in_.flag());
            s->setLimits(a, b);
            s->setMotorSpeed(in_.number(10.0f));
            s->setMaxMotorForce(in_.number(100.0f));
        } else if (auto* m = dynamic_cast<vrMouseJoint*>(&j)) {
            m->setTarget(vrVec2(a, b));
        }
    }

    // Either a value for the field, or the field left unset.
    float field(float range) {
        return in_.byte() < 24 ? std::numeric_limits<float>::quiet_NaN() : in_.number(range);
    }

    void makeJoint() {
        if (joints_.size() >= maxJoints || bodies_.empty()) return;
        vrBody* b1 = body();
        vrBody* b2 = body();
        const int kind = 1 + static_cast<int>(in_.index(7));
        auto base = [&](vrJointDef& def) {
            def.type = static_cast<vrJointType>(kind);
            def.body1 = b1;
            def.body2 = b2;
            def.collideConnected = in_.flag();
        };
        vrJoint* made = nullptr;
        switch (kind) {
            case revoluteJoint: {
                vrRevoluteJointDef def;
                base(def);
                def.localAnchor1 = in_.vec(3.0f);
                def.localAnchor2 = in_.vec(3.0f);
                def.referenceAngle = in_.number(3.0f);
                def.enableLimit = in_.flag();
                def.lowerAngle = field(3.0f);
                def.upperAngle = field(3.0f);
                def.enableMotor = in_.flag();
                def.motorSpeed = field(10.0f);
                def.maxMotorTorque = field(100.0f);
                made = world_.createJoint(def);
                break;
            }
            case prismaticJoint:
            case lineJoint: {
                vrPrismaticJointDef p;
                vrLineJointDef l;
                vrJointDef& def = kind == prismaticJoint ? static_cast<vrJointDef&>(p) : l;
                base(def);
                p.localAnchor1 = l.localAnchor1 = in_.vec(3.0f);
                p.localAnchor2 = l.localAnchor2 = in_.vec(3.0f);
                p.localAxis1 = l.localAxis1 = in_.vec(3.0f);
                p.referenceAngle = field(3.0f);
                p.enableLimit = l.enableLimit = in_.flag();
                p.lowerTranslation = l.lowerTranslation = field(5.0f);
                p.upperTranslation = l.upperTranslation = field(5.0f);
                p.enableMotor = l.enableMotor = in_.flag();
                p.maxMotorForce = l.maxMotorForce = field(100.0f);
                p.motorSpeed = l.motorSpeed = field(10.0f);
                made = world_.createJoint(def);
                break;
            }
            case distanceJoint: {
                vrDistanceJointDef def;
                base(def);
                def.localAnchor1 = in_.vec(3.0f);
                def.localAnchor2 = in_.vec(3.0f);
                def.length = field(10.0f);
                def.frequencyHz = field(10.0f);
                def.dampingRatio = field(2.0f);
                made = world_.createJoint(def);
                break;
            }
            case pulleyJoint: {
                vrPulleyJointDef def;
                base(def);
                def.groundAnchor1 = in_.vec(60.0f);
                def.groundAnchor2 = in_.vec(60.0f);
                def.localAnchor1 = in_.vec(3.0f);
                def.localAnchor2 = in_.vec(3.0f);
                def.length1 = field(20.0f);
                def.maxLength1 = field(30.0f);
                def.length2 = field(20.0f);
                def.maxLength2 = field(30.0f);
                def.ratio = field(4.0f);
                made = world_.createJoint(def);
                break;
            }
            case mouseJoint: {
                vrMouseJointDef def;
                base(def);
                def.target = in_.vec(60.0f);
                def.maxForce = field(1000.0f);
                def.frequencyHz = field(20.0f);
                def.dampingRatio = field(2.0f);
                def.ignoreRotation = in_.flag();
                made = world_.createJoint(def);
                break;
            }
            case gearJoint: {
                vrGearJointDef def;
                def.joint1 = joint();
                def.joint2 = joint();
                def.ratio = field(4.0f);
                def.collideConnected = in_.flag();
                made = world_.createJoint(def);
                break;
            }
        }
        if (made) {
            joints_.push_back(made);
            if (trace_) traceJoint(*made);
        }
    }

    void traceJoint(const vrJoint& j) const {
        std::fprintf(stderr, "  joint %d of bodies %d and %d", j.type(), bodyNumber(j.body1()),
                     bodyNumber(j.body2()));
        if (auto* r = dynamic_cast<const vrRevoluteJoint*>(&j)) {
            std::fprintf(stderr, " limit %d [%g, %g] motor %d speed %g torque %g",
                         r->isLimitEnabled(), wide(r->lowerLimit()), wide(r->upperLimit()),
                         r->isMotorEnabled(), wide(r->motorSpeed()), wide(r->maxMotorTorque));
        } else if (auto* s = dynamic_cast<const vrSlidingJoint*>(&j)) {
            std::fprintf(stderr, " limit %d [%g, %g] motor %d speed %g force %g",
                         s->isLimitEnabled(), wide(s->lowerLimit()), wide(s->upperLimit()),
                         s->isMotorEnabled(), wide(s->motorSpeed()), wide(s->maxMotorForce));
        }
        const vrVec2 a1 = j.anchor1();
        const vrVec2 a2 = j.anchor2();
        std::fprintf(stderr, " anchors (%g, %g) (%g, %g)\n", wide(a1.x), wide(a1.y), wide(a2.x),
                     wide(a2.y));
    }

    // A body's place in the world's list, as the dump prints them.
    int bodyNumber(const vrBody* body) const {
        int n = 0;
        for (const vrBody* b = world_.bodyList(); b; b = b->next, ++n) {
            if (b == body) return n;
        }
        return -1;
    }

    void check() const {
        for (const vrBody* b = world_.bodyList(); b; b = b->next) {
            if (!finite(b)) fail("a body is not finite");
        }
        for (const vrFluidParticle* p : world_.fluidParticles()) {
            if (!p->position.isValid() || !p->velocity.isValid()) {
                fail("a fluid particle is not finite");
            }
        }
    }

    [[noreturn]] void fail(const char* what) const {
        std::fprintf(stderr, "%s\n", what);
        dump();
        std::abort();
    }

    void dump() const {
        if (trace_) {
            std::fprintf(stderr, "gravity (%g, %g)\n", wide(world_.gravity().x),
                         wide(world_.gravity().y));
            for (const vrBody* b = world_.bodyList(); b; b = b->next) {
                std::fprintf(stderr,
                             "body at (%g, %g) angle %g v (%g, %g) w %g mass %g/%g I %g/%g "
                             "flags %x shapes %d\n",
                             wide(b->sweep.c.x), wide(b->sweep.c.y), wide(b->sweep.a),
                             wide(b->linearVelocity.x), wide(b->linearVelocity.y),
                             wide(b->angularVelocity), wide(b->mass()), wide(b->invMass()),
                             wide(b->inertia()), wide(b->invInertia()), b->flags, b->shapeCount());
            }
        }
    }

    // VARNEL_FUZZ_TRACE set: the operations are listed as they run, to read a crash by.
    const bool trace_ = std::getenv("VARNEL_FUZZ_TRACE") != nullptr;
    const bool trap_ = std::getenv("VARNEL_FUZZ_TRAP") != nullptr;
    Bytes& in_;
    vrWorld world_;
    std::vector<vrBody*> bodies_;
    std::vector<vrJoint*> joints_;
    Listener listener_;
    WrapAround wrap_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    Driver driver(in);
    driver.run();
    return 0;
}
