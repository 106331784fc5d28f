#pragma once
// A widget type the factory knows as "TreeView", so that a configuration or an immediate-mode
// call can place one, with no behaviour of its own: the base widget's layout, drawing and
// events, no inner widgets, no properties. It reserves the name for a tree display.
#include <string_view>

#include "qk/lumera/Widget.hpp"

namespace qk::lumera {

class TreeView : public Widget {
public:
    std::string_view widgetTypeName() const override { return "TreeView"; }
};

}  // namespace qk::lumera
