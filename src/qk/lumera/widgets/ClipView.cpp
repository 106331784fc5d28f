#include "qk/lumera/widgets/ClipView.hpp"

namespace qk::lumera {

ClipView::ClipView() { userSize(vec2(1, 1)); }

int ClipView::iterProperties(const PropertyVisitor& visitor) {
    if (const int r = Group::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

ClipView& ClipView::applyPropsText(std::string_view text) {
    Group::applyPropsText(text);
    return *this;
}

ClipView& ClipView::offset(vec2 o) {
    offset_ = o;
    return *this;
}

ClipView& ClipView::useChildSize(std::int32_t bits) {
    useChildSize_ = bits;
    return *this;
}

Rect ClipView::childClipRect() const { return Rect(globalOffset(), globalOffset() + size()); }

vec2 ClipView::pick(vec2 flagged, vec2 free) const {
    return vec2((useChildSize_ & followWidth) != 0 ? flagged.x : free.x,
                (useChildSize_ & followHeight) != 0 ? flagged.y : free.y);
}

bool ClipView::handleMinimizeLayout(MinimizeLayoutEvent& e) {
    // On the way up the layout has just sized the view to its content.
    const bool result = Group::handleMinimizeLayout(e);
    if (!e.goingDown) {
        contentSize_ = size();
        overrideSizeForFrame(pick(contentSize_, userSize()));
    }
    return result;
}

bool ClipView::handleExpandLayout(ExpandLayoutEvent& e) {
    // Along a free axis the children get exactly their minimal extent, so the layout runs in
    // the content's size there; the view keeps what its parent gave it.
    const vec2 given = size();
    overrideSizeForFrame(pick(size(), contentSize_));
    const bool result = Group::handleExpandLayout(e);
    if (e.goingDown) {
        // The layout has set every offset afresh, so the shift never accumulates.
        iterChildren([&](IWidget& c) {
            c.parentOffset(c.parentOffset() + offset_);
            return 0;
        });
    }
    overrideSizeForFrame(pick(size(), given));
    return result;
}

PropertyList& ClipView::properties() {
    static PropertyList list;
    return list;
}

void ClipView::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<vec2, ClipView>(
        "offset", [](ClipView& w) { return w.offset(); },
        [](ClipView& w, vec2 o) { w.offset(o); }));
    l.add(plainProperty<std::int32_t, ClipView>(
        "useChildSize", [](ClipView& w) { return w.useChildSize(); },
        [](ClipView& w, std::int32_t bits) { w.useChildSize(bits); }));
}

}  // namespace qk::lumera
