#pragma once
// The names of an object's properties in the order it lists them, most basic class first.
#include <string>
#include <vector>

#include "qk/lumera/Property.hpp"

namespace qk::lumera::test {

inline std::vector<std::string> propertyNames(IPropertySupport& w) {
    std::vector<std::string> names;
    w.iterProperties([&](const Property& p) {
        names.push_back(p.name);
        return 0;
    });
    return names;
}

}  // namespace qk::lumera::test
