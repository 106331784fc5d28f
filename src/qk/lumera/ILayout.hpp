#pragma once
// What a widget needs of the layout strategy it holds, and the base of the per-child
// attribute records that the parent's layout parses and caches on the child.
#include <vector>

namespace qk::lumera {

class IWidget;
class PropAssign;

// A layout's parsed form of a child's layout attribute text. Each layout kind derives its
// own record and re-parses a cache of another kind.
class LayoutAttribs {
public:
    virtual ~LayoutAttribs() = default;
};

class ILayout {
public:
    virtual ~ILayout() = default;
    // Sets the widget's size for this frame from its children.
    virtual void minimize(IWidget& w) = 0;
    // Sets the final sizes and parent-relative offsets of the widget's children.
    virtual void expand(IWidget& w) = 0;
    virtual void configure(const std::vector<PropAssign>& params) = 0;
};

}  // namespace qk::lumera
