#pragma once
// A container that shows a window onto its children: they are laid out at their own minimal
// size rather than the view's, shifted by an offset and clipped to the view's rectangle. Per
// axis, a bit of useChildSize makes the view take its content's size instead, so that it
// clips and scrolls along the other axis only. The scroll view drives the offset from its
// scroll bars.
//
// The view draws its own style after its children, on top of them and inside its own clip.
#include <cstdint>
#include <string_view>

#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {

class ClipView : public Group {
public:
    // Bits of useChildSize: the axis follows the content.
    static constexpr std::int32_t followWidth = 1;
    static constexpr std::int32_t followHeight = 2;

    // A vertical box that asks its parent for almost no room: user size (1, 1).
    ClipView();

    int iterProperties(const PropertyVisitor& visitor) override;
    ClipView& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override { return "ClipView"; }

    // The content's minimal size from the last minimising pass, padding and spacing included.
    virtual vec2 contentSize() const { return contentSize_; }
    // Added to every child's offset after each layout; changes show at the next layout.
    virtual vec2 offset() const { return offset_; }
    virtual ClipView& offset(vec2 o);
    virtual std::int32_t useChildSize() const { return useChildSize_; }
    virtual ClipView& useChildSize(std::int32_t bits);

    bool renderBeforeChildren() const override { return false; }
    // The view's own rectangle in window coordinates.
    Rect childClipRect() const override;
    bool handleMinimizeLayout(MinimizeLayoutEvent& e) override;
    bool handleExpandLayout(ExpandLayoutEvent& e) override;

    static PropertyList& properties();
    // Run once from the widget library's start-up; running it again changes nothing.
    static void registerProperties();

private:
    // The size with the flagged axes taken from flagged and the others from free.
    vec2 pick(vec2 flagged, vec2 free) const;

    vec2 contentSize_{0, 0};
    vec2 offset_{0, 0};
    std::int32_t useChildSize_ = 0;
};

}  // namespace qk::lumera
