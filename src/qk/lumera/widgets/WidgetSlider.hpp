#pragma once
// The bare track-and-handle control under the value slider and the scroll bars. It holds one
// child, the handle, placed along one axis by a normalised position; the left button drags
// the handle, and a press beside it either makes it jump there or skips a fixed step, repeated
// while the button is held. It knows no values: user moves are reported through onSlide.
//
// Positions are fractions of the slider's length: position is where the handle starts,
// handleSize how much of the length it takes. Every writer keeps position within
// 0 .. 1 - handleSize. The handle is placed before its new size is computed, so a change of
// the handle's size shows in its placement one frame later.
//
// The slider does not own its handle (the widget tree or a composite does); it clears the
// handle's parent when it goes. A press installs a global handler bound to the slider
// without keeping it alive: a slider that goes has its handler dropped at the next event.
#include <cstdint>
#include <functional>
#include <string_view>

#include "qk/lumera/Property.hpp"
#include "qk/lumera/Widget.hpp"

namespace qk::lumera {

template <bool horizontal>
class WidgetSlider : public Widget {
public:
    using SlideFn = std::function<void(float)>;
    // The component along the slider's axis and the one across it.
    static constexpr int axis = horizontal ? 0 : 1;
    static constexpr int cross = 1 - axis;

    WidgetSlider();
    ~WidgetSlider() override;

    int iterProperties(const PropertyVisitor& visitor) override;
    WidgetSlider& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override {
        return horizontal ? "HWidgetSlider" : "VWidgetSlider";
    }
    // Drawn after the handle, and so hit before it: presses on the handle reach the slider.
    bool renderBeforeChildren() const override { return false; }

    // The handle when there is one and it is enabled.
    int iterChildren(const ChildVisitor& visitor) override;
    // Whatever child is named, the handle is detached.
    IWidget& removeChildren() override;
    void removeChild(IWidget& w) override;
    // w becomes the handle; a handle it replaces loses its parent.
    void addChild(IWidget& w) override;
    // The size the minimising pass fixed.
    vec2 desiredSize() override { return size(); }

    bool handleMinimizeLayout(MinimizeLayoutEvent& e) override;
    bool handleExpandLayout(ExpandLayoutEvent& e) override;
    bool handleTimeUpdate(TimeUpdateEvent& e) override;

    // Installed in the GUI context on every left press on the slider; done at the left release.
    virtual bool handleGlobalMouseButton(MouseButtonEvent& e);
    virtual bool handleMouseButton(MouseButtonEvent& e);
    virtual bool handleMouseMove(MouseMoveEvent& e);
    // Clicks stop here and never reach the handle.
    virtual bool handleClick(ClickEvent& e);

    // Clamped to 0 .. 1 - handleSize; onSlide is not called.
    virtual WidgetSlider& position(float v);
    virtual float position() const { return position_; }
    // Reads the fraction the handle took at the last layout; writes the least it may take,
    // from the next layout on.
    virtual float handleSize() const { return handleSize_; }
    virtual WidgetSlider& handleSize(float requested);
    virtual float skipSize() const { return skipSize_; }
    virtual WidgetSlider& skipSize(float s);
    virtual float repeatInterval() const { return repeatInterval_; }
    virtual WidgetSlider& repeatInterval(float seconds);
    // True: a press beside the handle makes it jump there; false: it skips and repeats.
    virtual bool skip() const { return skip_; }
    virtual WidgetSlider& skip(bool jump);
    virtual SlideFn onSlide() const { return onSlide_; }
    virtual WidgetSlider& onSlide(SlideFn fn);

    IWidget* handle() const noexcept { return handle_; }
    float requestedHandleSize() const noexcept { return requestedHandleSize_; }
    bool dragging() const noexcept { return dragging_; }
    bool skipping() const noexcept { return skipping_; }

    static PropertyList& properties();
    // Run once from the widget library's start-up; running it again changes nothing.
    static void registerProperties();

private:
    float length() const { return size()[axis]; }
    // The two clamps of the position, the upper one last.
    float clamped(float v) const;
    void slid() const;
    void installGlobalHandler();
    void detachHandle();

    IWidget* handle_ = nullptr;
    float handleSize_ = 0.0f;
    float requestedHandleSize_ = 0.0f;
    bool dragging_ = false;
    float grabOffset = 0.0f;  // where the handle was grabbed, as a fraction of its length
    float position_ = 0.0f;
    bool skipping_ = false;
    bool skipBackward = false;  // the armed skip goes towards 0
    float repeatTimer = 0.0f;   // seconds since the last repeated skip
    float skipSize_ = 0.1f;
    float repeatInterval_ = 0.2f;
    bool skip_ = true;
    SlideFn onSlide_;
};

using HWidgetSlider = WidgetSlider<true>;
using VWidgetSlider = WidgetSlider<false>;

extern template class WidgetSlider<true>;
extern template class WidgetSlider<false>;

}  // namespace qk::lumera
