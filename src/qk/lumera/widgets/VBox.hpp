#pragma once
// A group that stacks its children from top to bottom.
#include <string_view>

#include "qk/lumera/widgets/BoxGroup.hpp"

namespace qk::lumera {

class VBox : public BoxGroup<VBox, 1> {
public:
    std::string_view widgetTypeName() const override { return "VBox"; }
};

}  // namespace qk::lumera
