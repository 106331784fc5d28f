#pragma once
// Named, typed properties of widgets, and the interface through which they are found.
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

namespace qk::lumera {

// One property of a class. The value accessors are added by the property machinery.
struct Property {
    std::string name;  // matched exactly
    std::type_index type;
    bool readOnly = false;
};

class IPropertySupport {
public:
    using PropertyVisitor = std::function<int(const Property&)>;

    virtual ~IPropertySupport() = default;

    // Visits every property, most basic class first; stops at and returns the first non-zero
    // answer, 0 when all were visited.
    virtual int iterProperties(const PropertyVisitor& visitor) = 0;
    // Makes property name read (and write) through other's property otherName.
    virtual void linkProperty(std::string_view name, IPropertySupport& other,
                              std::string_view otherName) = 0;
    // A dotted name is resolved through named sub-widgets first.
    virtual bool findProperty(std::string_view name, const Property*& property,
                              IPropertySupport*& holder) = 0;
};

}  // namespace qk::lumera
