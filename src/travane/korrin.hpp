#pragma once
// One match: the physics world in its arena box, the player's ship, the computer's ship and
// the planet, the flags the keyboard sets, the camera values the drawing keeps, and the table
// of contact points the engine reports. The match owns the world, both ships and its two engine
// listeners; the planet's body belongs to the world. The settings belong to the caller, which
// keeps them alive for the match's life.
//
// The class actually made is Render (travane/render.hpp), which adds the drawing; its
// constructor runs the match's set-up. The event handlers are meant for the handler lists of
// the GUI viewport the match is drawn in.
#include <array>
#include <cstdint>
#include <memory>

#include "qk/lumera/Event.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"
#include "travane/ship.hpp"
#include "varnel/vrWorld.hpp"

namespace travane {

class BoundaryListener;
class ContactListener;

// The simulation and drawing settings: the physics rate and iterations, and which layers the
// drawing shows. Built by the program from initialSettings; the match keeps a reference, the
// drawing reads it every frame and Space toggles showProxyBounds.
struct Settings {
    float stepRate = 60.0f;  // physics steps per simulated second
    std::int32_t velocityPasses = 3;
    std::int32_t positionPasses = 1;
    bool showShapes = true;
    bool showJoints = true;
    bool showForceGenerators = false;  // springs, bungees, buoyancy (with showJoints)
    bool showCoreShapes = false;
    bool showProxyBounds = false;  // the broad phase's proxy boxes
    bool spare = false;            // read by nothing yet
    bool showPairs = false;        // the broad phase's pairs
    bool spares[9] = {};           // read by nothing yet
};

inline constexpr Settings initialSettings{};

// The one base of whatever the game hangs on a body as its user data. The engine keeps user
// data as an untyped pointer, so the game only ever stores a GameObject* there (through
// setGameObject) and can then ask what kind of object it is.
class GameObject {
public:
    GameObject() = default;
    GameObject(const GameObject&) = default;
    GameObject& operator=(const GameObject&) = default;
    virtual ~GameObject() = default;
};

// A body marked for selection; the drawing shows its shapes in the selection colour.
class Select : public GameObject {
public:
    bool selected = false;
};

inline void setGameObject(varnel::vrBody& body, GameObject* object) { body.userData = object; }
inline GameObject* gameObjectOf(const varnel::vrBody& body) {
    return static_cast<GameObject*>(body.userData);
}

enum class ContactState : std::int32_t { added = 0, persisted = 1, removed = 2 };

// One reported contact point as the match records it.
struct ContactPoint {
    varnel::vrShape* shape1 = nullptr;
    varnel::vrShape* shape2 = nullptr;
    varnel::vrVec2 normal;
    varnel::vrVec2 position;
    varnel::vrVec2 velocity;  // not filled by the recorder
    varnel::vrContactId id;
    ContactState state = ContactState::added;
};

class Korrin {
public:
    static constexpr std::int32_t maxContactPoints = 2048;

    virtual ~Korrin();
    Korrin(const Korrin&) = delete;
    Korrin& operator=(const Korrin&) = delete;

    // The world in the arena box with the listeners installed, the two ships (the computer's
    // turned to π/4) and the planet.
    virtual void init();
    virtual void emptyHook() {}

    // The GUI viewport's handlers. False stops an event: a key or a mouse button ends at the
    // viewport; time updates and mouse enter and leave go on.
    virtual bool onMouseButton(qk::lumera::MouseButtonEvent& e);
    // Space toggles the proxy boxes, Escape quits, Up holds thrust, Left and Right turn the
    // player's ship and their release stops its spin; other keys do nothing.
    virtual bool onKey(qk::lumera::KeyboardEvent& e);
    virtual bool onMouseMove(qk::lumera::MouseMoveEvent& e);
    virtual bool onTimeUpdate(qk::lumera::TimeUpdateEvent& e);
    virtual bool onMouseEnter(qk::lumera::MouseEnterEvent& e);
    virtual bool onMouseLeave(qk::lumera::MouseLeaveEvent& e);

    // The wrap-around for a body the engine reports outside the world box: once its origin is
    // past an edge (strictly), its centre of mass goes 5 units inside the opposite edge. One
    // axis per call, x before y; the engine reports again while the body is still out.
    virtual void boundaryViolated(varnel::vrBody* body);

    bool doSleep = false;               // bodies never sleep
    qk::vec2i viewportSize{0, 0};       // at the last drawing
    bool quit = false;                  // set by Escape
    float zoom = 40.0f;                 // camera scale of the last drawing
    std::int32_t pointCount = 0;        // records in points, up to maxContactPoints
    varnel::vrVec2 viewCentre{10, 10};  // camera centre of the last drawing
    std::unique_ptr<varnel::vrWorld> world;
    Settings& settings;
    std::unique_ptr<BoundaryListener> boundaryListener;
    std::unique_ptr<ContactListener> contactListener;
    // The first contact events of the match; later ones are dropped. Nothing reads it yet.
    std::array<ContactPoint, maxContactPoints> points{};
    bool thrust = false;  // while Up is held
    varnel::vrAABB worldBounds;
    std::unique_ptr<Ship> ship1;  // the player's Drazhi
    std::unique_ptr<Ship> ship2;  // the computer's Vyx

protected:
    // Stores the settings and makes the listeners; the subclass's constructor then runs init.
    explicit Korrin(Settings& settings_);
};

}  // namespace travane
