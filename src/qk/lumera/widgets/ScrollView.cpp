#include "qk/lumera/widgets/ScrollView.hpp"

#include <cmath>

#include "qk/input/KeySym.hpp"

namespace qk::lumera {

namespace {

// To the nearest whole number, halves to the even one.
float roundHalfEven(float v) {
    const float r = std::round(v);  // halves away from zero
    if (std::fabs(v - std::trunc(v)) == 0.5f) return 2 * std::round(v / 2);
    return r;
}

}  // namespace

void ScrollView::init() {
    CustomWidgetT<Group>::init();
    // Out of the table, so that the frame's clearing of named sub-widgets leaves them whole.
    hscroll_ = &takeSub<HScrollbar>("hscroll");
    vscroll_ = &takeSub<VScrollbar>("vscroll");
    clipView_ = &takeSub<ClipView>("clipView");
    corner_ = &takeSub<Widget>("corner");
    addHandler<KeyboardEvent>([this](KeyboardEvent& e) { return handleKeyboard(e); });
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    hscroll_->widgetEnabled(false);
    vscroll_->widgetEnabled(false);
    corner_->widgetEnabled(false);
}

int ScrollView::iterProperties(const PropertyVisitor& visitor) {
    if (const int r = CustomWidgetT<Group>::iterProperties(visitor)) return r;
    return properties().iterate(visitor);
}

ScrollView& ScrollView::applyPropsText(std::string_view text) {
    CustomWidgetT<Group>::applyPropsText(text);
    return *this;
}

ScrollView& ScrollView::setHScroll(HScrollbar& bar) {
    hscroll_ = &bar;
    return *this;
}

ScrollView& ScrollView::setVScroll(VScrollbar& bar) {
    vscroll_ = &bar;
    return *this;
}

ScrollView& ScrollView::useChildSize(std::int32_t bits) {
    useChildSize_.set(*this, bits);
    return *this;
}

namespace {

// Shows bar when the content is longer than the view along its axis, its handle the visible
// share; answers the content's shift. A hidden bar goes back to the start.
template <class Bar>
float showBarFor(Bar& bar, float content, float view) {
    if (content > view) {
        bar.widgetEnabled(true);
        bar.handleSize(view / content);
        return -bar.position() * content;
    }
    bar.widgetEnabled(false);
    bar.position(0);
    return 0;
}

}  // namespace

bool ScrollView::handleMinimizeLayout(MinimizeLayoutEvent& e) {
    if (e.goingDown) {
        // The content and view sizes of the previous layout.
        const vec2 c = clipView_->contentSize();
        const vec2 v = clipView_->size();
        const float x = showBarFor(*hscroll_, c.x, v.x);
        const float y = showBarFor(*vscroll_, c.y, v.y);
        corner_->widgetEnabled(hscroll_->widgetEnabled() && vscroll_->widgetEnabled());
        clipView_->offset(vec2(roundHalfEven(x), roundHalfEven(y)));
    }
    return CustomWidgetT<Group>::handleMinimizeLayout(e);
}

bool ScrollView::handleMouseButton(MouseButtonEvent& e) {
    if (e.goingDown || e.stopped) return true;
    const float step = vscroll_->smallSkipSize();
    switch (e.button()) {
        case 8:  // a notch away from the user
            vscroll_->position(vscroll_->position() - step);
            return false;
        case 16:
            vscroll_->position(vscroll_->position() + step);
            return false;
        default:
            return true;
    }
}

bool ScrollView::handleKeyboard(KeyboardEvent& e) {
    if (e.goingDown || e.stopped) return true;
    // The bar a key moves and by how much, in units of its small step or its skip.
    bool horizontalBar = false;
    bool page = false;
    float direction = 0;
    switch (e.keySym) {
        case KeySym::Left:
            horizontalBar = true;
            direction = -1;
            break;
        case KeySym::Up:
            direction = -1;
            break;
        case KeySym::Right:
            horizontalBar = true;
            direction = 1;
            break;
        case KeySym::Down:
            direction = 1;
            break;
        case KeySym::Prior:
            page = true;
            direction = -1;
            break;
        case KeySym::Next:
            page = true;
            direction = 1;
            break;
        default:
            return true;
    }
    if (!e.keyDown) return false;
    if (horizontalBar) {
        if (hscroll_->widgetEnabled())
            hscroll_->position(hscroll_->position() + direction * hscroll_->smallSkipSize());
    } else if (vscroll_->widgetEnabled()) {
        const float by = page ? vscroll_->skipSize() : vscroll_->smallSkipSize();
        vscroll_->position(vscroll_->position() + direction * by);
    }
    return false;
}

PropertyList& ScrollView::properties() {
    static PropertyList list;
    return list;
}

void ScrollView::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(linkedProperty<std::int32_t, ScrollView>("useChildSize", &ScrollView::useChildSize_));
}

}  // namespace qk::lumera
