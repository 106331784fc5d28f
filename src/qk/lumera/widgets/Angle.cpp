/*
 * Converts between pointer positions and an angle in degrees, and draws that angle as a dial with
 * OpenGL. Initialisation hooks the drawing into the viewport and the mouse handlers into the
 * widget. A press or a dragged move passes through the centre-relative conversion and is clamped
 * into the stored angle, which the next drawing reads back. Input and drawing share only the
 * stored values, and both count from the same zero direction.
 */
#include "qk/lumera/widgets/Angle.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "qk/lumera/widgets/ViewportPart.hpp"
#include "qk/lumera/widgets/WeakGlobalHandler.hpp"
#include "qk/zof/GLTypes.hpp"
#include "qk/zof/GLWrap.hpp"

namespace qk::lumera {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr std::int32_t leftButton = 1;
// The ring has a point per pixel of radius and eight more, at most this many.
constexpr int maxRingPoints = 64;

}  // namespace

void Angle::init() {
    // The base call comes first because the viewport taken next is a part of the definition.
    CustomWidgetT::init();
    glView = &takeViewportPart(typeSpecName(),
                               [this]() -> GLViewport& { return takeSub<GLViewport>("glView"); });
    glView->renderingHandler([this](vec2i size, qk::zof::GL gl) { drawDial(size, gl); });
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<MouseMoveEvent>([this](MouseMoveEvent& e) { return handleMouseMove(e); });
}

Angle& Angle::applyPropsText(std::string_view text) {
    Widget::applyPropsText(text);
    return *this;
}

void Angle::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    // The parameter types pick the getter and the setter out of the overloads that share one name.
    const auto number = [&l](const char* name, float (Angle::*get)() const,
                             void (Angle::*set)(float)) {
        l.add(plainProperty<float, Angle>(name, get, set));
    };
    number("zero", &Angle::zero, &Angle::zero);
    number("angle", &Angle::angle, &Angle::angle);
    number("min", &Angle::min, &Angle::min);
    number("max", &Angle::max, &Angle::max);
    l.add(plainProperty<bool, Angle>(
        "filled", [](Angle& a) { return a.filled(); }, [](Angle& a, bool on) { a.filled(on); }));
    const auto width = [&l](const char* name, std::uint32_t (Angle::*get)() const,
                            void (Angle::*set)(std::uint32_t)) {
        l.add(plainProperty<std::uint32_t, Angle>(name, get, set));
    };
    width("angleWidth", &Angle::angleWidth, &Angle::angleWidth);
    width("limitWidth", &Angle::limitWidth, &Angle::limitWidth);
}

// Input -------------------------------------------------------------------------------------

void Angle::setAngleFromPoint(float x, float y) {
    // atan2 gives -180 to 180 degrees, so a negative difference gets one full turn. With zero at
    // 90, a point straight to the right gives 0 - 90 = -90, stored as 270. The centre itself
    // counts as pointing right.
    float a = std::atan2(y, x) - zero_ * pi / 180.0f;
    if (a < 0) a += 2 * pi;
    angle_ = a * 180.0f / pi;
    // Comparisons with NaN are false: an unset limit never clamps.
    if (angle_ > max_)
        angle_ = max_;
    else if (angle_ < min_)
        angle_ = min_;
}

void Angle::setAngleFromPosition(vec2 pos) {
    const vec2 s = size();
    // Widget positions run downwards from the top left corner, so y is flipped. In a 100 by 100
    // dial, position (75, 25) becomes (25, 25), which is 45 degrees when zero is 0.
    setAngleFromPoint(pos.x - s.x / 2, s.y / 2 - pos.y);
}

bool Angle::handleMouseButton(MouseButtonEvent& e) {
    if (e.button() != leftButton || !e.pressed) return true;
    // The release may happen outside the dial, where the widget's own button handler would not be
    // relied on to see it.
    addWeakGlobalHandler<MouseButtonEvent>(
        *this, [](Angle& a, MouseButtonEvent& g) { return a.handleGlobalMouseButton(g); });
    dragging = true;
    setAngleFromPosition(e.pos);
    return false;
}

bool Angle::handleGlobalMouseButton(MouseButtonEvent& e) {
    // False keeps the handler installed, so presses and other buttons do not end the drag.
    if (e.button() != leftButton || e.pressed) return false;
    dragging = false;
    return true;
}

bool Angle::handleMouseMove(MouseMoveEvent& e) {
    // The input keeps sending moves to the widget pressed, so the dial follows the pointer
    // outside its rectangle too.
    if (dragging) setAngleFromPosition(e.pos);
    return true;
}

// Drawing -----------------------------------------------------------------------------------

void Angle::drawDial(vec2i size, qk::zof::GL gl) {
    viewSize = size;
    const float r = static_cast<float>(size.x) / 2;
    const std::int32_t halfW = size.x / 2;
    const std::int32_t halfH = size.y / 2;
    // An empty projection range is an OpenGL error: a viewport a pixel wide or high shows
    // nothing anyway.
    if (halfW == 0 || halfH == 0) return;

    gl.LoadIdentity();
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.gluOrtho2D(-halfW, halfW, -halfH, halfH);
    gl.MatrixMode(GL_MODELVIEW);

    gl.Disable(GL_DEPTH_TEST);
    gl.ShadeModel(GL_SMOOTH);
    // Smoothed edges are written as partial alpha, so they show only with blending on, which the
    // viewport turns off before calling the handler.
    gl.Enable(GL_BLEND);
    gl.Enable(GL_POINT_SMOOTH);
    gl.Enable(GL_LINE_SMOOTH);
    gl.Enable(GL_POLYGON_SMOOTH);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Hint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    gl.Hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    gl.Hint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gl.LoadIdentity();

    gl.Color3f(0, 0, 0);
    // A radius of 20 gives 28 points, and from a radius of 56 the cap of 64 holds.
    const int n = std::min(static_cast<int>(std::trunc(r)) + 8, maxRingPoints);
    const float step = 2 * pi / static_cast<float>(n);
    const auto ringPoint = [&](int k) {
        const float a = static_cast<float>(k) * step;
        // The inset of 2 is half the ring's line width of 4, which keeps its outer edge within the
        // radius.
        gl.Vertex2f((r - 2) * std::cos(a), (r - 2) * std::sin(a));
    };
    if (filled_)
        qk::zof::withBeginEnd(gl, GL_TRIANGLE_FAN, [&] {
            gl.Vertex2f(0, 0);
            // The fan repeats its first rim point to close the disc, while the line loop below
            // closes itself.
            for (int k = 0; k <= n; ++k) ringPoint(k);
        });
    gl.LineWidth(4);
    qk::zof::withBeginEnd(gl, GL_LINE_LOOP, [&] {
        for (int k = 0; k < n; ++k) ringPoint(k);
    });

    // A line of width 0 is an OpenGL error: a configuration's 0 leaves the line out.
    const auto ray = [&](float degrees) {
        // Adding zero undoes the subtraction made on input: with zero at 90, an angle of 270 is
        // drawn at 360, to the right again.
        const float a = (degrees + zero_) * pi / 180.0f;
        gl.Vertex2f(0, 0);
        gl.Vertex2f(r * std::cos(a), r * std::sin(a));
    };
    if (angleWidth_ != 0) {
        gl.LineWidth(static_cast<float>(angleWidth_));
        gl.Color3f(0.25f, 1, 0.25f);
        qk::zof::withBeginEnd(gl, GL_LINES, [&] { ray(angle_); });
    }
    // A single limit still clamps the pointer's angle but draws no line.
    if (!std::isnan(min_) && !std::isnan(max_) && limitWidth_ != 0) {
        gl.LineWidth(static_cast<float>(limitWidth_));
        gl.Color3f(1, 0.25f, 0.25f);
        qk::zof::withBeginEnd(gl, GL_LINES, [&] {
            ray(min_);
            ray(max_);
        });
    }
}

// Properties -------------------------------------------------------------------------------

void Angle::zero(float degrees) { zero_ = degrees; }
// Stored as given: the limits apply only to angles set from a point.
void Angle::angle(float degrees) { angle_ = degrees; }
void Angle::min(float degrees) { min_ = degrees; }
void Angle::max(float degrees) { max_ = degrees; }
void Angle::filled(bool on) { filled_ = on; }
void Angle::angleWidth(std::uint32_t pixels) { angleWidth_ = pixels; }
void Angle::limitWidth(std::uint32_t pixels) { limitWidth_ = pixels; }

}  // namespace qk::lumera
