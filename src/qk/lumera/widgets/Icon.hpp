#pragma once
// One image out of a list of image files, drawn through the widget's own style: the selected
// image becomes the style's image component, untinted on a plain white background, and the
// renderer draws it as the widget's background picture. Its minimal size is the image's pixel
// size, known once the renderer has loaded the image (after the first frame that draws it).
//
// Style blending rebuilds the effective style from the widget's states, so the image is put
// back before every draw. An index outside the list shows no image: the index is kept, and an
// image added later at that place is shown.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qk/lumera/Property.hpp"
#include "qk/lumera/Widget.hpp"

namespace qk::lumera {

class Icon : public WithProperties<Icon, Widget> {
public:
    std::string_view widgetTypeName() const override { return "Icon"; }

    // Appends an image of that file, then applies the index again.
    virtual Icon& addIcon(std::string path);
    // Writing is the property's only use: it reads empty.
    virtual std::string addIcon() const { return {}; }
    virtual Icon& iconIndex(std::int32_t index);
    virtual std::int32_t iconIndex() const { return iconIndex_; }

    // The shown image's pixel size; (0, 0) without one or before it was loaded.
    vec2 minSize() override;
    // The image again, then the base drawing.
    bool handleRender(RenderEvent& e) override;

    const std::vector<std::shared_ptr<ImageStyle>>& icons() const { return icons_; }

    // "addIcon", "iconIndex".
    static void registerProperties();

private:
    std::int32_t iconIndex_ = 0;
    std::vector<std::shared_ptr<ImageStyle>> icons_;
};

}  // namespace qk::lumera
