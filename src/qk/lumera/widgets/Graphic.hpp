#pragma once
// A container that draws its shape, in its current style, over an area that may be larger
// than, and shifted from, the box its layout gives it: shadows, glows and frames that overlap
// their neighbours while the layout, hit testing and clipping keep the normal box.
#include <string_view>

#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {

class Graphic : public WithProperties<Graphic, Group> {
public:
    std::string_view widgetTypeName() const override { return "Graphic"; }

    // Added to the size when the shape is drawn.
    virtual vec2 renderOversize() const { return renderOversize_; }
    virtual Graphic& renderOversize(vec2 v);
    // Moves the drawn shape from the widget's position.
    virtual vec2 renderOffset() const { return renderOffset_; }
    virtual Graphic& renderOffset(vec2 v);

    // The shape at size + renderOversize, moved by renderOffset; nothing without a shape.
    void render(GuiRenderer& r) override;

    // Registers "renderOversize" and "renderOffset".
    static void registerProperties();

private:
    vec2 renderOversize_{0, 0};
    vec2 renderOffset_{0, 0};
};

}  // namespace qk::lumera
