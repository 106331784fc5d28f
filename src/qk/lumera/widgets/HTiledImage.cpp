#include "qk/lumera/widgets/HTiledImage.hpp"

#include <algorithm>
#include <utility>

#include "qk/lumera/GuiRenderer.hpp"

namespace qk::lumera {

HTiledImage::HTiledImage() : normalStyle_(std::make_shared<Style>()) {
    registerStyle("normal", normalStyle_);
    enableStyle("normal");
}

int HTiledImage::iterProperties(const PropertyVisitor& visitor) {
    if (const int r = Widget::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

HTiledImage& HTiledImage::applyPropsText(std::string_view text) {
    Widget::applyPropsText(text);
    return *this;
}

HTiledImage& HTiledImage::file(std::string path) {
    normalStyle_->image.set(std::make_shared<ImageStyle>(path));
    file_ = std::move(path);
    return *this;
}

std::int32_t HTiledImage::tileWidth() const {
    const auto& image = normalStyle_->image;
    if (!image.isSet() || image.get() == nullptr) return 1;
    return image.get()->size.x;
}

HTiledImage& HTiledImage::tiledWidth(std::int32_t w) {
    tiledWidth_ = w;
    return *this;
}

bool HTiledImage::handleRender(RenderEvent& e) {
    if (!widgetVisible()) return false;
    // Drawing on the way back up too would blend semi-transparent tiles twice.
    if (!e.goingDown) return true;
    GuiRenderer& r = *e.renderer;
    const Style& s = style();
    r.style(&s);  // loads the image on first use
    if (!s.image.isSet() || s.image.get() == nullptr) return true;
    const ImageStyle& image = *s.image.get();
    // An image not loaded (or of no width) has no tile to step by.
    const std::int32_t tileW = image.size.x;
    if (tileW <= 0) return true;
    r.color(vec4(1, 1, 1, 1));
    r.setTexture(image.texture);
    const float ua = image.tcMin.x, va = image.tcMin.y;
    const float ub = image.tcMax.x, vb = image.tcMax.y;
    const float h = size().y;
    const vec2 o = globalOffset();
    // The image's top row is at the top of its box in the cache (tcMax.y), as in a style
    // background.
    // Stepping by the width drawn keeps x + w within tiledWidth, so nothing overflows.
    for (std::int32_t x = 0, w = 0; x < tiledWidth_; x += w) {
        w = std::min(tileW, tiledWidth_ - x);
        const float uc = ua + (ub - ua) * static_cast<float>(w) / static_cast<float>(tileW);
        const float x0 = static_cast<float>(x), x1 = static_cast<float>(x + w);
        r.texCoord(vec2(ua, vb));
        r.vertex(o + vec2(x0, 0));
        r.texCoord(vec2(ua, va));
        r.vertex(o + vec2(x0, h));
        r.texCoord(vec2(uc, va));
        r.vertex(o + vec2(x1, h));
        r.texCoord(vec2(uc, vb));
        r.vertex(o + vec2(x1, 0));
    }
    return true;
}

PropertyList& HTiledImage::properties() {
    static PropertyList list;
    return list;
}

void HTiledImage::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<std::string, HTiledImage>(
        "file", [](HTiledImage& w) { return w.file(); },
        [](HTiledImage& w, std::string path) { w.file(std::move(path)); }));
    l.add(readOnlyProperty<std::int32_t, HTiledImage>(
        "tileWidth", [](HTiledImage& w) { return w.tileWidth(); }));
    l.add(plainProperty<std::int32_t, HTiledImage>(
        "tiledWidth", [](HTiledImage& w) { return w.tiledWidth(); },
        [](HTiledImage& w, std::int32_t v) { w.tiledWidth(v); }));
}

}  // namespace qk::lumera
