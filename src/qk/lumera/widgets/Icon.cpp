/*
 * Keeps a list of images and shows one by writing it into the widget's style; adding an icon,
 * changing the index and rendering all go through iconIndex for that.
 */
#include "qk/lumera/widgets/Icon.hpp"

#include <utility>

namespace qk::lumera {

Icon& Icon::addIcon(std::string path) {
    icons_.push_back(std::make_shared<ImageStyle>(std::move(path)));
    // Applying the index again lets it be set before its icon exists: with index 1 and one icon
    // the image stays unset, and the second addIcon fills it in.
    return iconIndex(iconIndex_);
}

Icon& Icon::iconIndex(std::int32_t index) {
    iconIndex_ = index;
    Style& s = styleToChange();
    if (index >= 0 && static_cast<std::size_t>(index) < icons_.size())
        s.image.set(icons_[static_cast<std::size_t>(index)]);
    else
        s.image.unset();
    const vec4 white(1, 1, 1, 1);
    s.color.set(white);
    BackgroundStyle plain;
    plain.type = BackgroundStyle::Type::Solid;
    plain.color = white;
    s.background.set(plain);
    return *this;
}

vec2 Icon::minSize() {
    const Style& s = style();
    // With no image in the style, the icon asks for no space.
    if (!s.image.isSet() || !s.image.get()) return vec2(0, 0);
    const vec2i size = s.image.get()->size;
    return vec2(static_cast<float>(size.x), static_cast<float>(size.y));
}

bool Icon::handleRender(RenderEvent& e) {
    iconIndex(iconIndex_);
    return Widget::handleRender(e);
}

void Icon::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<std::string, Icon>(
        "addIcon", [](Icon& i) { return i.addIcon(); },
        [](Icon& i, std::string path) { i.addIcon(std::move(path)); }));
    l.add(plainProperty<std::int32_t, Icon>(
        "iconIndex", [](Icon& i) { return i.iconIndex(); },
        [](Icon& i, std::int32_t index) { i.iconIndex(index); }));
}

}  // namespace qk::lumera
