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
