#pragma once
// The widget that holds an ordered list of children: the base of every container (the two
// boxes, composites built from configuration definitions, the top-level windows). Its layout
// is a vertical box unless a subclass or the configuration installs another.
//
// A group does not own its children (the widget tree does); it keeps plain pointers, and
// clears the parent of its children when it is destroyed.
#include <string_view>
#include <vector>

#include "qk/lumera/Widget.hpp"

namespace qk::lumera {

class Group : public Widget {
public:
    Group();
    ~Group() override;

    std::string_view widgetTypeName() const override { return "Group"; }

    // The enabled children in order; stops at and returns the first non-zero answer.
    int iterChildren(const ChildVisitor& visitor) override;
    // The base behaviour (the sub-widgets lose their children), then every child loses its
    // parent and the list is emptied.
    IWidget& removeChildren() override;
    // By identity, the order of the others kept (a widget added twice goes from both places);
    // a widget that is not a child changes nothing.
    void removeChild(IWidget& w) override;
    // Appends w and makes this its parent. Neither checks for w already being a child here
    // nor detaches it from another parent: keeping a widget in one group is the caller's
    // business (the frame cycle removes children before attaching them again).
    void addChild(IWidget& w) override;
    // The current size: in the minimize pass the group's own layout has set it already
    // (children before parents), content, padding, user and minimal size included.
    vec2 desiredSize() override { return size(); }

    // Every child, the disabled ones too, in order.
    const std::vector<IWidget*>& children() const { return children_; }

private:
    std::vector<IWidget*> children_;
};

}  // namespace qk::lumera
