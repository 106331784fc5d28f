#include "qk/lumera/widgets/Group.hpp"

#include <algorithm>

#include "qk/lumera/Layout.hpp"

namespace qk::lumera {

Group::Group() { layout(std::make_unique<VBoxLayout>()); }

Group::~Group() {
    for (IWidget* c : children_)
        if (c->parent() == this) c->parent(nullptr);
}

int Group::iterChildren(const ChildVisitor& visitor) {
    // By index: a visitor may add children, which can move the list.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        IWidget* c = children_[i];
        if (!c->widgetEnabled()) continue;
        if (const int r = visitor(*c)) return r;
    }
    return 0;
}

IWidget& Group::removeChildren() {
    Widget::removeChildren();
    for (IWidget* c : children_) c->parent(nullptr);
    children_.clear();
    return *this;
}

void Group::removeChild(IWidget& w) {
    // Every place it holds: a widget added twice would otherwise stay listed without a parent,
    // and a list entry could outlive the widget.
    if (std::erase(children_, &w) != 0) w.parent(nullptr);
}

void Group::addChild(IWidget& w) {
    children_.push_back(&w);
    w.parent(this);
}

}  // namespace qk::lumera
