#include "travane/korrin.hpp"

#include "travane/boundaryListener.hpp"
#include "travane/contactListener.hpp"
#include "travane/drazhi.hpp"
#include "travane/planet.hpp"
#include "travane/vyx.hpp"

namespace travane {

using namespace varnel;
using qk::KeySym;

Korrin::Korrin(Settings& settings_)
    : settings(settings_),
      boundaryListener(std::make_unique<BoundaryListener>(*this)),
      contactListener(std::make_unique<ContactListener>(*this)) {}

// The world goes first: it holds the listeners, and the ships' bodies are its own.
Korrin::~Korrin() { world.reset(); }

void Korrin::init() {
    worldBounds = vrAABB(vrVec2(-400.0f, -250.0f), vrVec2(400.0f, 250.0f));
    world = std::make_unique<vrWorld>(worldBounds, vrVec2(0.0f, 0.0f), doSleep);
    world->setBoundaryListener(boundaryListener.get());
    world->setContactListener(contactListener.get());
    viewCentre = vrVec2(10.0f, 10.0f);
    ship1 = std::make_unique<Drazhi>(*world);
    ship2 = std::make_unique<Vyx>(*world);
    ship2->body->setAngle(0.7853982f);  // π/4, in place of the kind's own start angle
    // Nothing of the planet but its body, which the world keeps, outlives its construction.
    Planet planet(*world);
}

bool Korrin::onMouseButton(qk::lumera::MouseButtonEvent&) { return false; }

bool Korrin::onKey(qk::lumera::KeyboardEvent& e) {
    switch (e.keySym) {
        case KeySym::space:
            if (e.keyDown) settings.showProxyBounds = !settings.showProxyBounds;
            break;
        case KeySym::Escape:
            if (e.keyDown) quit = true;
            break;
        case KeySym::Up:
            thrust = e.keyDown;
            break;
        // A turn is one torque step per press; the release stops whatever spin the ship has,
        // a collision's included.
        case KeySym::Left:
            if (e.keyDown)
                ship1->turnLeft();
            else
                ship1->body->angularVelocity = 0.0f;
            break;
        case KeySym::Right:
            if (e.keyDown)
                ship1->turnRight();
            else
                ship1->body->angularVelocity = 0.0f;
            break;
        default:
            break;
    }
    return false;
}

bool Korrin::onMouseMove(qk::lumera::MouseMoveEvent&) { return false; }

bool Korrin::onTimeUpdate(qk::lumera::TimeUpdateEvent&) { return true; }

bool Korrin::onMouseEnter(qk::lumera::MouseEnterEvent&) { return true; }

bool Korrin::onMouseLeave(qk::lumera::MouseLeaveEvent&) { return true; }

void Korrin::boundaryViolated(vrBody* body) {
    const vrVec2 p = body->position();
    const vrVec2 lower = worldBounds.lowerBound;
    const vrVec2 upper = worldBounds.upperBound;
    if (p.x > upper.x) {
        body->setPosition(vrVec2(lower.x + 5.0f, p.y));
    } else if (p.x < lower.x) {
        body->setPosition(vrVec2(upper.x - 5.0f, p.y));
    } else if (p.y > upper.y) {
        body->setPosition(vrVec2(p.x, lower.y + 5.0f));
    } else if (p.y < lower.y) {
        body->setPosition(vrVec2(p.x, upper.y - 5.0f));
    }
}

}  // namespace travane
