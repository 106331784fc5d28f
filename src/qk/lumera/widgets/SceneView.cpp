/*
 * Mouse and key events become changes to a camera, a selection and the state of the current press.
 * Angles and position are the camera's source: updateOrientation derives frame from them, and
 * loadProjection turns frame into GL matrices when the viewport draws. A press runs from
 * handleMouse and handleRelease through drag to dragSelection, which picks by ray, moves objects
 * or moves the camera. loadProjection also stores the viewport size and projection that picking
 * and dragging read, so a draw must come before either has an effect.
 */
#include "qk/lumera/widgets/SceneView.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "qk/core/Format.hpp"
#include "qk/core/Output.hpp"
#include "qk/input/Input.hpp"
#include "qk/lumera/widgets/ViewportPart.hpp"
#include "qk/lumera/widgets/WeakGlobalHandler.hpp"
#include "qk/zof/GLTypes.hpp"

namespace qk::lumera {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
// Button values are bits, combined in one mask: left and right held together give 5.
constexpr std::int32_t leftButton = 1;
constexpr std::int32_t rightButton = 4;

// The rotation of half-angle degrees × π / 360 about an axis.
quat axisRotation(float degrees, int axis) {
    // A quaternion carries half the angle, hence 360 and not 180: 90 degrees about x gives a = π/4
    // and x = w ≈ 0.707.
    const float a = degrees * pi / 360.0f;
    quat q;
    const float s = std::sin(a);
    q.x = axis == 0 ? s : 0.0f;
    q.y = axis == 1 ? s : 0.0f;
    q.z = axis == 2 ? s : 0.0f;
    q.w = std::cos(a);
    return q;
}

vec3 originOf(const CoordSys& f) {
    return vec3(f.origin.x.toFloat(), f.origin.y.toFloat(), f.origin.z.toFloat());
}

CoordSys::Origin toFixed(vec3 v) { return CoordSys::Origin{Fixed(v.x), Fixed(v.y), Fixed(v.z)}; }

}  // namespace

vec3 rotateVector(const quat& q, vec3 v) {
    const vec3 u(q.x, q.y, q.z);
    // t serves both terms of the formula, which holds for a unit quaternion only. For example, 90
    // degrees about y takes (0, 0, -1) to (-1, 0, 0).
    const vec3 t = u.cross(v);
    return v + t * (2.0f * q.w) + u.cross(t) * 2.0f;
}

CoordSys composeFrames(const CoordSys& parent, const CoordSys& own) {
    CoordSys world;
    // Added in fixed point, so that a frame far from the origin keeps its precision.
    const CoordSys::Origin offset = toFixed(rotateVector(parent.rotation, originOf(own)));
    world.origin = {parent.origin.x + offset.x, parent.origin.y + offset.y,
                    parent.origin.z + offset.z};
    world.rotation = parent.rotation * own.rotation;
    return world;
}

SceneView& SceneView::applyPropsText(std::string_view text) {
    Widget::applyPropsText(text);
    return *this;
}

void SceneView::init() {
    CustomWidgetT::init();
    glview = &takeViewportPart(typeSpecName(),
                               [this]() -> GLViewport& { return takeSub<GLViewport>("glview"); });
    // This callback is how the view learns its size in pixels.
    glview->renderingHandler([this](vec2i size, qk::zof::GL gl) { loadProjection(size, gl); });
    addHandler<MouseEvent>([this](MouseEvent& e) { return handleMouse(e); });
    addHandler<KeyboardEvent>([this](KeyboardEvent& e) { return onKeyboard(e); });
    addWeakGlobalHandler<KeyboardEvent>(
        *this, [](SceneView& v, KeyboardEvent& e) { return v.updateKeyState(e); });
}

// Its determinant is not finite, so windowPosToRay refuses it in perspective until loadProjection
// has stored a real matrix.
mat4 SceneView::nanMatrix() {
    mat4 m;
    for (float& c : m.m) c = std::numeric_limits<float>::quiet_NaN();
    return m;
}

// Camera ------------------------------------------------------------------------------------

vec3 SceneView::rightVector() const { return rotateVector(frame.rotation, vec3(1, 0, 0)); }
vec3 SceneView::upVector() const { return rotateVector(frame.rotation, vec3(0, 1, 0)); }
vec3 SceneView::forwardVector() const { return rotateVector(frame.rotation, vec3(0, 0, -1)); }

void SceneView::move(vec3 v) {
    if (cameraMode != 0) return;
    position += v;
    updateOrientation();
}

// Outside camera mode 0 the angle still adds up while frame stays as it is; move drops its change
// altogether.
void SceneView::addYaw(float degrees) {
    yaw += degrees;
    updateOrientation();
}

void SceneView::addPitch(float degrees) {
    pitch += degrees;
    updateOrientation();
}

void SceneView::addRoll(float degrees) {
    roll += degrees;
    updateOrientation();
}

void SceneView::updateOrientation() {
    if (cameraMode != 0) return;
    // A vector meets the factors from right to left: roll, then pitch, then yaw. Yaw thus turns
    // about the scene's y axis whatever the pitch.
    frame.rotation = axisRotation(yaw, 1) * axisRotation(pitch, 0) * axisRotation(roll, 2);
    // The camera orbits the scene's origin at its offset.
    frame.origin = toFixed(rotateVector(frame.rotation, position));
}

void SceneView::loadProjection(vec2i size, qk::zof::GL gl) {
    viewportWidth = static_cast<float>(size.x);
    viewportHeight = static_cast<float>(size.y);
    const float aspect = viewportWidth / viewportHeight;

    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    mat4 p;
    if (projectionType == 1) {
        // The cotangent of half the field of view: 90 degrees gives 1. Dividing it by aspect below
        // keeps shapes undistorted in a wide viewport.
        const float f = 1.0f / std::tan(fov * pi / 360.0f);
        p.m[0] = f / aspect;
        p.m[5] = f;
        p.m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
        // Puts -z into the clip w, which makes distant things smaller; m[15] must be 0 so that w
        // is exactly that.
        p.m[11] = -1.0f;
        p.m[14] = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
        p.m[15] = 0.0f;
    } else {
        // For 800 by 400 pixels and viewScale 1, r is 2 and t is 1. Depth runs from -farPlane to
        // farPlane, so objects behind the camera are drawn too, and nearPlane plays no part.
        const float r = aspect * viewScale, l = -r;
        const float t = viewScale, b = -t;
        const float f = farPlane, n = -farPlane;
        p.m[0] = 2.0f / (r - l);
        p.m[5] = 2.0f / (t - b);
        p.m[10] = -2.0f / (f - n);
        p.m[12] = -(r + l) / (r - l);
        p.m[13] = -(t + b) / (t - b);
        p.m[14] = -(f + n) / (f - n);
    }
    // Kept so that windowPosToRay inverts the very matrix the picture was drawn with.
    projection = p;
    gl.LoadMatrixf(projection.m);

    // The inverse of the camera's frame: the conjugate rotation, and the origin taken back
    // through it.
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    const quat c = frame.rotation.conjugate();
    mat4 view;
    // The columns of a rotation matrix are the turned unit axes, so the view is filled one column
    // at a time, with the translation in the fourth.
    const vec3 axes[3] = {rotateVector(c, vec3(1, 0, 0)), rotateVector(c, vec3(0, 1, 0)),
                          rotateVector(c, vec3(0, 0, 1))};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) view.at(row, col) = axes[col][row];
    const vec3 t = rotateVector(c, originOf(frame) * -1.0f);
    for (int row = 0; row < 3; ++row) view.at(row, 3) = t[row];
    gl.LoadMatrixf(view.m);

    // Size and matrices are set even when there is no complete scene to draw.
    if (sceneProxy != nullptr && sceneProxy->complete()) sceneProxy->draw(sceneRoot, size, gl);
}

// Keys --------------------------------------------------------------------------------------

bool SceneView::updateKeyState(KeyboardEvent& e) {
    const bool down = e.keyDown;
    switch (static_cast<std::uint32_t>(e.keySym)) {
        case 0x78:
            xKey = down;
            break;
        case 0x73:
            sKey = down;
            break;
        case 0x7A:
            zKey = down;
            break;
        // Two key codes feed one flag, and the latest event of either decides it.
        case 0xFFE1:
        case 0xFFE2:
            shiftKey = down;
            break;
        case 0xFFE3:
        case 0xFFE4:
            controlKey = down;
            break;
        case 0xFFE9:
        case 0xFFEA:
            altKey = down;
            break;
        default:
            break;
    }
    // False keeps this global handler installed, whereas handleRelease answers true once it is
    // finished.
    return false;
}

bool SceneView::onKeyboard(KeyboardEvent&) { return true; }

std::uint32_t SceneView::keyFlags() const {
    return (xKey ? xKeyFlag : 0) | (sKey ? sKeyFlag : 0) | (zKey ? zKeyFlag : 0) |
           (shiftKey ? shiftKeyFlag : 0) | (controlKey ? controlKeyFlag : 0) |
           (altKey ? altKeyFlag : 0);
}

// Mouse -------------------------------------------------------------------------------------

bool SceneView::isDragDistance(vec2 p) const { return (p - pressPos).length() >= dragDistance; }

// buttons and dragging hold the state: no bits is idle, bits without dragging is a press that may
// still become a click, and bits with dragging is a drag. mousePos follows moves in each state, so
// the next delta is right.
bool SceneView::handleMouse(MouseEvent& e) {
    // Enters and leaves, and everything on its way back up, pass on.
    if (e.stopped || !e.goingDown) return true;
    if (auto* m = e.as<MouseMoveEvent>()) {
        const vec2 delta = m->pos - mousePos;
        mousePos = m->pos;
        // A move of (3, 0) from the press starts a drag, while (2, 2), about 2.83 long, does not
        // yet.
        if (!dragging && buttons != 0 && isDragDistance(mousePos)) {
            qk::errorLine("drag start");
            dragging = true;
            // The start carries pressPos, so the object picked is the one under the press and not
            // the one the mouse has reached since. The move that follows it carries the delta of
            // this event alone.
            drag(dragStartPhase, keyFlags(), buttons, selection, pressPos, vec2(0, 0));
            drag(dragMovePhase, keyFlags(), buttons, selection, mousePos, delta);
        } else if (dragging) {
            drag(dragMovePhase, keyFlags(), buttons, selection, mousePos, delta);
        }
    } else if (auto* b = e.as<MouseButtonEvent>()) {
        const std::int32_t bit = b->button();
        // Releases come to handleRelease, wherever the mouse is.
        if (b->pressed && !qk::isWheelButton(static_cast<std::uint32_t>(bit))) {
            // The first press fixes pressPos and installs the release handler; further ones just
            // add their bit. Wheel steps are kept out because handleRelease ignores them as well,
            // and their bits would never be cleared.
            if (buttons == 0) {
                buttons |= bit;
                dragging = false;
                pressPos = b->pos;
                addWeakGlobalHandler<MouseButtonEvent>(
                    *this, [](SceneView& v, MouseButtonEvent& g) { return v.handleRelease(g); });
            } else {
                buttons |= bit;
            }
        }
    }
    return false;
}

bool SceneView::handleRelease(MouseButtonEvent& e) {
    if (!e.pressed && !qk::isWheelButton(static_cast<std::uint32_t>(e.button()))) {
        // Copied before the bit goes, since the end and click phases report what was held. With 5
        // held, releasing 4 leaves 1 and reports nothing; releasing 1 then reports 1.
        const std::int32_t held = buttons;
        buttons &= ~e.button();
        // The test of held skips a release for which no press was recorded.
        if (buttons == 0 && held != 0) {
            if (dragging) {
                qk::errorLine("drag end");
                dragging = false;
                pressPos = vec2();
                drag(dragEndPhase, keyFlags(), held, selection, mousePos, vec2(0, 0));
            } else {
                qk::errorLine("click");
                drag(clickPhase, keyFlags(), held, selection, mousePos, vec2(0, 0));
            }
        }
    }
    return buttons == 0;
}

void SceneView::drag(int phase, std::uint32_t keys, std::int32_t held, SceneSelection& sel, vec2 at,
                     vec2 delta) {
    if (dragHandler)
        dragHandler(*this, phase, keys, held, sel, at, delta);
    else
        dragSelection(phase, keys, held, sel, at, delta);
}

void SceneView::dragSelection(int phase, std::uint32_t keys, std::int32_t held, SceneSelection& sel,
                              vec2 at, vec2 delta) {
    // Before the first draw there is no scale to turn pixels into world units.
    if (viewportWidth == 0 || viewportHeight == 0) return;
    qk::errorLine(sel.empty() ? "sel is empty" : "sel is not empty");
    // World units per pixel.
    const float sx = (viewportWidth / viewportHeight) * viewScale * 2.0f / viewportWidth;
    // The width cancels out of sx, so both scales equal 2 × viewScale / height: 0.005 for 800 by
    // 400 pixels at viewScale 1.
    const float sy = viewScale * 2.0f / viewportHeight;

    // The end of a drag matches neither branch, so it changes neither selection nor scene.
    if (phase == dragMovePhase) {
        const float dx = delta.x, dy = delta.y;
        if ((held & leftButton) != 0 && !sel.empty()) {
            // Window y grows downwards and the camera's up vector upwards, hence the minus.
            vec3 m = rightVector() * (dx * sx) - upVector() * (dy * sy);
            const float length = m.length();
            if ((keys & (xKeyFlag | sKeyFlag | zKeyFlag)) != 0) {
                // Held to the axes of the keys down, at the full length of the movement.
                if ((keys & xKeyFlag) == 0) m.x = 0;
                // The s key stands for the y axis.
                if ((keys & sKeyFlag) == 0) m.y = 0;
                if ((keys & zKeyFlag) == 0) m.z = 0;
                const float rest = m.length();
                // Stretches what is left to the original length: (3, 4, 0) held to x becomes (3,
                // 0, 0), then (5, 0, 0). A movement almost square to the axes has nothing to
                // stretch, and dividing by its length would blow up.
                if (rest > std::numeric_limits<float>::epsilon()) m *= length / rest;
            }
            moveSelected(sel, m);
        }
        if ((held & rightButton) != 0) {
            const bool shift = (keys & shiftKeyFlag) != 0;
            const bool control = (keys & controlKeyFlag) != 0;
            // The camera goes left when the mouse goes right, so the scene follows the pointer.
            // With shift, vertical movement changes the distance along z instead of the height.
            if (shift) move(vec3(-dx * sx, 0, dy * sy));
            if (control) {
                // Ninety degrees per world unit: 100 pixels at 0.005 are 0.5 units and turn the
                // camera by -45 degrees.
                addYaw(dx * sx * -90.0f);
                addPitch(dy * sy * -90.0f);
            }
            if (!shift && !control) move(vec3(-dx * sx, dy * sy, 0));
        }
    } else if (phase == clickPhase || phase == dragStartPhase) {
        // Gathered apart from sel, because the hits are compared with the earlier selection below.
        // An invalid ray leaves it empty, like a press on nothing.
        SceneSelection picked;
        const Ray ray = windowPosToRay(at);
        if (ray.isValid() && sceneProxy != nullptr && sceneProxy->pick)
            sceneProxy->pick(ray, [&picked](SceneObject& hit) {
                qk::errorLine("node picked!");
                picked.insert(&hit);
            });
        // Control always adds. Without it, starting a drag on a selected object keeps the whole
        // group so it can move together, a left click narrows the selection to the hits, and
        // hitting nothing selected replaces it.
        if ((keys & controlKeyFlag) == 0) {
            bool anySelected = false;
            for (SceneObject* o : picked) anySelected = anySelected || sel.contains(o);
            if (!anySelected || (phase == clickPhase && (held & leftButton) != 0)) {
                qk::errorLine("clearing selection");
                sel.clear();
            }
        }
        sel.insert(picked.begin(), picked.end());
    }
}

void SceneView::moveSelected(const SceneSelection& sel, vec3 m) {
    SceneProxy* p = sceneProxy;
    // Picking and drawing are not needed for a move, so those two operations may be unset here.
    if (p == nullptr || !p->root || !p->children || !p->getFrame || !p->setFrame) return;
    SceneObject* root = p->root();
    if (root == nullptr) return;
    // Depth first, each object before its children, the root itself not visited.
    walkStack_.clear();
    const auto pushChildren = [this, p](SceneObject& object, const CoordSys& world) {
        // Children are collected first and pushed in reverse: A, B, C go on as C, B, A, so A comes
        // off first.
        walkChildren_.clear();
        p->children(object, world, [this, &world](SceneObject& child, const CoordSys& w) {
            walkChildren_.push_back(WalkEntry{&child, w, world});
            return 0;
        });
        walkStack_.insert(walkStack_.end(), walkChildren_.rbegin(), walkChildren_.rend());
    };
    // The walk takes the root's world frame as identity and does not read the root's own.
    pushChildren(*root, CoordSys::identity());
    while (!walkStack_.empty()) {
        // A copy, because pushChildren below grows the stack and may move its storage.
        const WalkEntry e = walkStack_.back();
        walkStack_.pop_back();
        if (sel.contains(e.object)) {
            // The own origin lies in the parent's frame: m goes there through the parent's
            // rotation, so that the object moves by m in the world.
            const vec3 local = rotateVector(e.parentWorld.rotation.conjugate(), m);
            // With a parent turned 90 degrees about y, m = (1, 0, 0) becomes local (0, 0, 1),
            // which the parent turns back into (1, 0, 0). The rotation is written back as read.
            CoordSys own = p->getFrame(*e.object);
            own.origin.x = own.origin.x + Fixed(local.x);
            own.origin.y = own.origin.y + Fixed(local.y);
            own.origin.z = own.origin.z + Fixed(local.z);
            p->setFrame(*e.object, own);
        }
        // e.world predates the move, but the walk itself uses only its rotation, which a move
        // leaves alone.
        pushChildren(*e.object, e.world);
    }
}

Ray SceneView::windowPosToRay(vec2 at) {
    if (viewportWidth == 0 || viewportHeight == 0) return Ray{};
    qk::errorLine(qk::format("Converting window pos {} to a ray", at.toString()));
    // Pixels to the range -1 to 1: in 800 by 400, the corner (0, 0) gives (-1, 1) and the middle
    // (400, 200) gives (0, 0).
    const float x = 2.0f * at.x / viewportWidth - 1.0f;
    const float y = 1.0f - 2.0f * at.y / viewportHeight;  // upwards
    qk::errorLine("wpos: " + vec2(x, y).toString());
    Ray ray;
    if (projectionType == 1) {
        const long double det = projection.determinant();
        if (!std::isfinite(det) || det == 0) return Ray{};
        // The points under the cursor on the near and the far plane, back in camera space.
        const mat4 inverse = projection.inverse();
        const vec4 n = inverse * vec4(x, y, -1, 1);
        const vec4 f = inverse * vec4(x, y, 1, 1);
        // A zero w is a point at infinity, which the division below cannot bring back.
        if (n.w == 0 || f.w == 0) return Ray{};
        const vec3 nearPoint(n.x / n.w, n.y / n.w, n.z / n.w);
        const vec3 farPoint(f.x / f.w, f.y / f.w, f.z / f.w);
        qk::errorLine("near: " + nearPoint.toString());
        qk::errorLine("far: " + farPoint.toString());
        vec3 direction = farPoint - nearPoint;
        direction.normalize();
        // Perspective rays all leave from the camera, so only the direction depends on the cursor.
        ray.origin = originOf(frame);
        ray.direction = rotateVector(frame.rotation, direction);
        if (!ray.isValid()) return Ray{};
    } else {
        // Picking follows the projection: the view's half height is viewScale. The ray
        // starts behind the camera at the far distance, so it crosses the whole depth range.
        const float aspect = viewportWidth / viewportHeight;
        // At the middle of the right edge of 800 by 400, x is 1 and y is 0, so with viewScale 1
        // and farPlane 1000 the start is (2, 0, 1000) in the camera's frame. Orthographic rays are
        // parallel, so here the cursor changes the origin and not the direction.
        ray.origin = originOf(frame) + rotateVector(frame.rotation, vec3(x * aspect * viewScale,
                                                                         y * viewScale, farPlane));
        ray.direction = forwardVector();
    }
    qk::errorLine(qk::format("Result: {} -> {}", ray.origin.toString(), ray.direction.toString()));
    return ray;
}

}  // namespace qk::lumera
