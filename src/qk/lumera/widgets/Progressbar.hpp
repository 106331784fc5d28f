#pragma once
// A progress bar: a composite whose definition ("Progressbar") holds a tiled image, "img",
// as its fill. Before each draw the fill is set to cover position x its width, either to the
// pixel (smooth) or in whole tiles; a position of 1 or more fills it. A position that is not
// a number, or whose product with the width is out of range, fills nothing or everything
// rather than a width no integer can hold.
#include <cstdint>
#include <string_view>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/lumera/widgets/HTiledImage.hpp"

namespace qk::lumera {

class Progressbar : public CustomWidgetT<Group> {
public:
    int iterProperties(const PropertyVisitor& visitor) override;
    Progressbar& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override { return "Progressbar"; }
    // The fill follows the position first, then the bar draws as any widget.
    bool handleRender(RenderEvent& e) override;

    // The fill's covered width from the position: whole pixels when smooth, else whole
    // tiles, and nothing changes while the tile width is not known.
    virtual void updateTiledWidth();
    virtual float position() const { return position_; }
    virtual Progressbar& position(float p);
    virtual bool smooth() const { return smooth_; }
    virtual Progressbar& smooth(bool s);

    HTiledImage& img() const { return *img_; }

    static PropertyList& properties();
    // Run once from the widget library's start-up; running it again changes nothing.
    static void registerProperties();

protected:
    // Takes "img"; a missing or mistyped one raises.
    void init() override;

private:
    HTiledImage* img_ = nullptr;
    float position_ = 0.0f;
    bool smooth_ = false;
};

}  // namespace qk::lumera
