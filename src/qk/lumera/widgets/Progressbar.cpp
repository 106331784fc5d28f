/*
 * The fill's width in whole pixels is worked out again at every render from the stored position
 * and the image's current size. The setters therefore only store, and a change shows at the next
 * draw. The property list is one static shared by all bars, visited after the base's own
 * properties.
 */
#include "qk/lumera/widgets/Progressbar.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qk::lumera {

namespace {

// v truncated toward zero, within 0 .. limit; NaN gives 0. A float outside the range of
// int32 must not reach the conversion.
std::int32_t truncatedWithin(float v, std::int32_t limit) {
    // Negated because comparisons with NaN are false, so NaN leaves here together with zero and
    // negative values.
    if (!(v > 0)) return 0;
    // As a float the largest int32 rounds up to 2^31, so >= is needed to keep that value from the
    // conversion.
    if (v >= static_cast<float>(limit)) return limit;
    return static_cast<std::int32_t>(v);
}

}  // namespace

void Progressbar::init() {
    CustomWidgetT<Group>::init();
    // Out of the table, so that the frame's clearing of named sub-widgets leaves it whole.
    img_ = &takeSub<HTiledImage>("img");
}

int Progressbar::iterProperties(const PropertyVisitor& visitor) {
    if (const int r = CustomWidgetT<Group>::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

Progressbar& Progressbar::applyPropsText(std::string_view text) {
    CustomWidgetT<Group>::applyPropsText(text);
    return *this;
}

bool Progressbar::handleRender(RenderEvent& e) {
    updateTiledWidth();
    return CustomWidgetT<Group>::handleRender(e);
}

void Progressbar::updateTiledWidth() {
    const std::int32_t full =
        truncatedWithin(img_->size().x, std::numeric_limits<std::int32_t>::max());
    // Full width even in tile mode: with width 100 and tiles of 30, position 0.99 covers 90, but 1
    // covers 100.
    if (position_ >= 1) {
        img_->tiledWidth(full);
        return;
    }
    const std::int32_t w = truncatedWithin(position_ * img_->size().x, full);
    if (smooth_) {
        img_->tiledWidth(w);
        return;
    }
    const std::int32_t t = img_->tileWidth();
    // Rounds down to whole tiles: w 70 with tiles of 16 gives 64. The test also keeps a zero out
    // of the remainder.
    if (t > 0) img_->tiledWidth(w - w % t);
}

Progressbar& Progressbar::position(float p) {
    position_ = p;
    return *this;
}

Progressbar& Progressbar::smooth(bool s) {
    smooth_ = s;
    return *this;
}

PropertyList& Progressbar::properties() {
    static PropertyList list;
    return list;
}

void Progressbar::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<float, Progressbar>(
        "position", [](Progressbar& w) { return w.position(); },
        [](Progressbar& w, float p) { w.position(p); }));
    l.add(plainProperty<bool, Progressbar>(
        "smooth", [](Progressbar& w) { return w.smooth(); },
        [](Progressbar& w, bool s) { w.smooth(s); }));
}

}  // namespace qk::lumera
