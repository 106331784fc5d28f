#pragma once
// The 3D scene view: a composite that shows a scene owned by the application through the GL
// viewport "glview" of its definition, with a camera orbiting the scene's origin, picking of
// objects under the mouse, a selection, dragging of the selected objects in the view plane
// (optionally held to world axes by the keys x, s and z) and camera moves with the right
// button.
//
// The scene stays the application's: it hands the view a SceneProxy, six operations through
// which the view walks the scene tree, reads and writes the objects' own frames, picks
// objects along a ray and draws. Objects are opaque SceneObject references; the view never
// owns them, and the selection only holds their addresses (an application that destroys a
// selected object takes it out of the selection first).
//
// The view writes trace lines to standard error: "drag start", "drag end", "click", "sel is
// empty" or "sel is not empty", "node picked!", "clearing selection", and those of
// windowPosToRay. Its two global handlers (the key flags, the release that ends a press)
// hold the view weakly and go once it is gone.
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/qal/core/CoordSys.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"
#include "qk/zof/Common.hpp"

namespace qk::lumera {

class GLViewport;

// An object of the application's scene; the view knows nothing of it but its identity.
class SceneObject {
public:
    virtual ~SceneObject() = default;
};

struct Ray {
    vec3 origin;
    vec3 direction;
    // A ray that was not found (before the first draw, or with a singular projection) has
    // NaN components.
    bool isValid() const { return origin.isValid() && direction.isValid(); }
};

// What the view needs of the application's scene.
struct SceneProxy {
    using ChildVisitor = std::function<int(SceneObject& child, const CoordSys& world)>;
    using PickCallback = std::function<void(SceneObject& hit)>;

    // The scene's root object (null: an empty scene).
    std::function<SceneObject*()> root;
    // Visits each child of object with the child's world frame, given object's world frame;
    // stops at and returns the first non-zero answer of visit.
    std::function<int(SceneObject& object, const CoordSys& world, const ChildVisitor& visit)>
        children;
    // The object's own frame, in its parent's.
    std::function<CoordSys(SceneObject& object)> getFrame;
    std::function<void(SceneObject& object, const CoordSys& frame)> setFrame;
    // Calls hit for every object the ray hits.
    std::function<void(const Ray& ray, const PickCallback& hit)> pick;
    // Draws the scene with OpenGL into a viewport of size pixels.
    std::function<void(std::uintptr_t sceneRoot, vec2i size, qk::zof::GL gl)> draw;

    // Whether all six are set.
    bool complete() const { return root && children && getFrame && setFrame && pick && draw; }
};

using SceneSelection = std::unordered_set<SceneObject*>;

// v rotated by q: v + 2w(q x v) + 2 q x (q x v), with q's vector part and w its scalar part.
vec3 rotateVector(const quat& q, vec3 v);
// The world frame of an object whose own frame is own, inside a parent whose world frame is
// parent: the own origin rotated by the parent's rotation and added to the parent's origin,
// the rotations multiplied (parent first).
CoordSys composeFrames(const CoordSys& parent, const CoordSys& own);

class SceneView : public CustomWidgetT<Group> {
public:
    // Called for every drag phase in place of dragSelection when set.
    using DragHandler =
        std::function<void(SceneView& view, int phase, std::uint32_t keys, std::int32_t buttons,
                           SceneSelection& selection, vec2 position, vec2 delta)>;

    // Key flag bits handed to drag handlers.
    static constexpr std::uint32_t xKeyFlag = 1, sKeyFlag = 2, zKeyFlag = 4, shiftKeyFlag = 8,
                                   controlKeyFlag = 16, altKeyFlag = 32;
    // Drag phases: a button released without dragging, a drag's start, move and end.
    static constexpr int clickPhase = 0, dragStartPhase = 1, dragMovePhase = 2, dragEndPhase = 3;
    // The mouse moves at least this many pixels from the press before a drag starts.
    static constexpr float dragDistance = 3.0f;

    std::string_view widgetTypeName() const override { return "SceneView"; }
    SceneView& applyPropsText(std::string_view text) override;

    // The camera's axes: x, y and -z rotated by the rotation of frame.
    virtual vec3 rightVector() const;
    virtual vec3 upVector() const;
    virtual vec3 forwardVector() const;
    // Moves the camera's offset in its own rotated frame.
    virtual void move(vec3 v);
    // Angles in degrees.
    virtual void addYaw(float degrees);
    virtual void addPitch(float degrees);
    virtual void addRoll(float degrees);
    // frame from the angles and position: yaw x pitch x roll, the origin the offset rotated,
    // in 16.16 fixed point.
    virtual void updateOrientation();
    // Global: the key flags follow every key, focused or not; stays installed.
    virtual bool updateKeyState(KeyboardEvent& e);
    virtual bool onKeyboard(KeyboardEvent& e);
    // Whether p lies at least dragDistance from the press.
    virtual bool isDragDistance(vec2 p) const;
    // The default drag behaviour: selection by picking, moving the selected objects with the
    // left button, the camera with the right one. Does nothing before the first draw.
    virtual void dragSelection(int phase, std::uint32_t keys, std::int32_t buttons,
                               SceneSelection& sel, vec2 position, vec2 delta);
    // dragHandler when set, else dragSelection.
    virtual void drag(int phase, std::uint32_t keys, std::int32_t buttons, SceneSelection& sel,
                      vec2 position, vec2 delta);
    // Global, installed by the first press: ends a press or a drag when the last button is
    // released; done then.
    virtual bool handleRelease(MouseButtonEvent& e);
    // Every mouse event of the view's own: moves drag, presses are tracked, everything on its
    // way down is consumed.
    virtual bool handleMouse(MouseEvent& e);
    // The ray under a point of the view. Before the first draw, or when the projection
    // cannot be inverted, the ray is not valid (and nothing is written).
    virtual Ray windowPosToRay(vec2 position);
    // The viewport's drawing handler: the projection, the inverse camera frame, then the
    // scene when the proxy is complete.
    virtual void loadProjection(vec2i size, qk::zof::GL gl);

    // The key flags as drag handlers get them.
    std::uint32_t keyFlags() const;

    int cameraMode = 0;      // 0, the orbiting camera, is the only one
    int projectionType = 0;  // 0 orthographic, 1 perspective
    CoordSys frame;          // the camera's frame
    float fov = 90.0f;       // vertical field of view in degrees, perspective only
    float viewScale = 1.0f;  // half the orthographic view's height in world units
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;
    SceneProxy* sceneProxy = nullptr;  // the application's
    std::uintptr_t sceneRoot = 0;      // handed to the proxy's draw
    SceneSelection selection;
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    mat4 projection = nanMatrix();  // the projection last loaded
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    vec3 position{0, 0, 0};  // the camera's offset from the scene's origin, in its own frame
    DragHandler dragHandler;
    bool xKey = false, sKey = false, zKey = false, shiftKey = false, controlKey = false,
         altKey = false;
    std::int32_t buttons = 0;  // the mouse buttons held
    vec2 mousePos{0, 0};       // the last mouse position, relative to the view
    vec2 pressPos;             // where the first button went down; unset otherwise
    bool dragging = false;
    GLViewport* glview = nullptr;  // the definition's part "glview"

protected:
    // The definition, the parts and the handlers.
    void init() override;

private:
    static mat4 nanMatrix();
    // Moves every selected object of the scene tree by m, a world vector.
    void moveSelected(const SceneSelection& sel, vec3 m);

    struct WalkEntry {
        SceneObject* object;
        CoordSys world;
        CoordSys parentWorld;
    };
    // The walk's stack, kept so that a drag move allocates nothing once warm.
    std::vector<WalkEntry> walkStack_;
    std::vector<WalkEntry> walkChildren_;
};

}  // namespace qk::lumera
