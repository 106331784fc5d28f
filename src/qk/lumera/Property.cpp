/*
 * Raises the error for a property with nothing linked behind it, and keeps property records under
 * unique names in the order they were added.
 */
#include "qk/lumera/Property.hpp"

namespace qk::lumera {

namespace detail {

void unlinkedProperty(std::string_view name, const IPropertySupport& holder, bool writing) {
    throw PropertyException(qk::format(writing ? "Property '{}' of a {} is not linked for writing"
                                               : "Property '{}' of a {} is not linked to anything",
                                       name, dottedTypeName(typeid(holder))));
}

}  // namespace detail

void PropertyList::add(Property p) {
    // Searched before the push, so a refused duplicate leaves the list unchanged.
    for (const Property& r : records_)
        if (r.name == p.name)
            throw PropertyException(qk::format("property '{}' declared twice", p.name));
    records_.push_back(std::move(p));
}

int PropertyList::iterate(const IPropertySupport::PropertyVisitor& visitor) const {
    // The first nonzero answer stops the walk and is returned; an empty list gives 0.
    for (const Property& r : records_)
        if (const int answer = visitor(r); answer != 0) return answer;
    return 0;
}

}  // namespace qk::lumera
