#pragma once
// Errors shared by the containers.
#include "qk/core/Exception.hpp"

namespace coll {

// A read or removal outside a container's elements (for a deque: on an empty one).
class IndexOutOfBoundsException : public qk::Exception {
public:
    explicit IndexOutOfBoundsException(
        std::source_location where = std::source_location::current());
    explicit IndexOutOfBoundsException(
        std::string message, std::source_location where = std::source_location::current());
    const char* typeName() const noexcept override {
        return "coll.share.IndexOutOfBoundsException";
    }
};

}  // namespace coll
