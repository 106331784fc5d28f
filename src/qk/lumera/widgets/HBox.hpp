#pragma once
// A group that lines its children up from left to right.
#include <string_view>

#include "qk/lumera/widgets/BoxGroup.hpp"

namespace qk::lumera {

class HBox : public BoxGroup<HBox, 0> {
public:
    std::string_view widgetTypeName() const override { return "HBox"; }
};

}  // namespace qk::lumera
