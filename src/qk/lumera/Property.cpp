#include "qk/lumera/Property.hpp"

#include <cxxabi.h>

#include <cstdlib>

namespace qk::lumera {

std::string demangledTypeName(const std::type_info& info) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : info.name();
    std::free(demangled);  // NOLINT(cppcoreguidelines-no-malloc): the demangler's buffer
    return name;
}

std::string dottedClassName(const std::type_info& info) {
    const std::string name = demangledTypeName(info);
    std::string dotted;
    dotted.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    return dotted;
}

namespace detail {

void unlinkedProperty(std::string_view name, const IPropertySupport& holder, bool writing) {
    throw PropertyException(qk::format(writing ? "Property '{}' of a {} is not linked for writing"
                                               : "Property '{}' of a {} is not linked to anything",
                                       name, dottedClassName(typeid(holder))));
}

}  // namespace detail

void PropertyList::add(Property p) {
    for (const Property& r : records_)
        if (r.name == p.name)
            throw PropertyException(qk::format("property '{}' declared twice", p.name));
    records_.push_back(std::move(p));
}

int PropertyList::iterate(const IPropertySupport::PropertyVisitor& visitor) const {
    for (const Property& r : records_)
        if (const int answer = visitor(r); answer != 0) return answer;
    return 0;
}

}  // namespace qk::lumera
