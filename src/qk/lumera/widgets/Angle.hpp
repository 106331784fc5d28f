#pragma once
// A dial for choosing an angle in degrees: a disc with a line pointing at the angle and, when
// both limits are set, a line at each limit. A left press on the dial and a drag set the
// angle from the pointer's direction around the dial's centre, clamped to the limits, until
// the next left release anywhere.
//
// A composite: its definition "Angle" in the configuration must expose a GL viewport as
// "glView", in which the dial is drawn with OpenGL. The input takes the centre from the
// Angle's own size and the drawing from the viewport's, so a definition lets the viewport
// fill the Angle.
#include <cstdint>
#include <limits>
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"
#include "qk/zof/Common.hpp"

namespace qk::lumera {

class GLViewport;

class Angle : public WithProperties<Angle, CustomWidgetT<Group>> {
public:
    std::string_view widgetTypeName() const override { return "Angle"; }
    Angle& applyPropsText(std::string_view text) override;
    // Registers "zero", "angle", "min", "max", "filled", "angleWidth" and "limitWidth"; run
    // once from the widget library's start-up, running it again changes nothing.
    static void registerProperties();

    // The angle of a point relative to the dial's centre, y upwards, counted from "zero"
    // counter-clockwise, then clamped to "max" or else "min" (a NaN limit never clamps).
    virtual void setAngleFromPoint(float x, float y);
    // A left press starts dragging and sets the angle; it goes no further.
    virtual bool handleMouseButton(MouseButtonEvent& e);
    // Installed by the press: done at the next left release.
    virtual bool handleGlobalMouseButton(MouseButtonEvent& e);
    virtual bool handleMouseMove(MouseMoveEvent& e);
    // The viewport's drawing handler: the disc (filled or not), its ring, the angle line and
    // the limit lines, in a projection with the origin at the centre, y upwards and one unit
    // per pixel. A line of width 0 is left out, and a viewport whose half width or half
    // height is under one pixel draws nothing.
    virtual void drawDial(vec2i size, qk::zof::GL gl);

    virtual float zero() const { return zero_; }
    virtual void zero(float degrees);
    virtual float angle() const { return angle_; }
    virtual void angle(float degrees);
    virtual float min() const { return min_; }
    virtual void min(float degrees);
    virtual float max() const { return max_; }
    virtual void max(float degrees);
    virtual bool filled() const { return filled_; }
    virtual void filled(bool on);
    virtual std::uint32_t angleWidth() const { return angleWidth_; }
    virtual void angleWidth(std::uint32_t pixels);
    virtual std::uint32_t limitWidth() const { return limitWidth_; }
    virtual void limitWidth(std::uint32_t pixels);

    GLViewport* glView = nullptr;  // the definition's part "glView"
    bool dragging = false;
    vec2i viewSize{0, 0};  // the viewport's size at the last drawing

protected:
    // The definition, the viewport and the handlers.
    void init() override;

private:
    // The angle from a point of the widget, given relative to it.
    void setAngleFromPosition(vec2 pos);

    float zero_ = 0.0f;   // the direction of angle 0, degrees counter-clockwise from the right
    float angle_ = 0.0f;  // degrees counter-clockwise from zero
    float min_ = std::numeric_limits<float>::quiet_NaN();  // NaN: no limit
    float max_ = std::numeric_limits<float>::quiet_NaN();
    bool filled_ = true;
    std::uint32_t angleWidth_ = 2;
    std::uint32_t limitWidth_ = 1;
};

}  // namespace qk::lumera
