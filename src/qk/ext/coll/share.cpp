/*
 * Builds the containers' shared index error, with a default text or the caller's own, passing the
 * throw location to qk::Exception.
 */
#include "qk/ext/coll/share.hpp"

#include <utility>

namespace coll {

IndexOutOfBoundsException::IndexOutOfBoundsException(std::source_location where)
    : qk::Exception("Index out of bounds", where) {}

IndexOutOfBoundsException::IndexOutOfBoundsException(std::string message,
                                                     std::source_location where)
    : qk::Exception(std::move(message), where) {}

}  // namespace coll
