/*
 * Builds the messages of the loader's errors and hands them, with the place of the throw, to the
 * base error; the names stay readable through accessors.
 */
#include "dynload/util/exception.hpp"

#include <utility>

namespace dynload {

SharedLibLoadException::SharedLibLoadException(std::string message, std::source_location where)
    : DynLoadException(std::move(message), where) {}

// The base class is initialised before the members, so the message is joined while both names are
// still intact; only then are they moved into the fields.
SharedLibProcLoadException::SharedLibProcLoadException(std::string procName, std::string libName,
                                                       std::source_location where)
    : DynLoadException("Failed to load proc " + procName + " from shared library " + libName,
                       where),
      procName_(std::move(procName)),
      libName_(std::move(libName)) {}

InvalidSharedLibHandleException::InvalidSharedLibHandleException(std::string libName,
                                                                 std::source_location where)
    : DynLoadException("Attempted to use handle to unloaded shared library " + libName, where),
      libName_(std::move(libName)) {}

}  // namespace dynload
