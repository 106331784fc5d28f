#pragma once
// Errors of the run-time library loader.
#include <source_location>
#include <string>

#include "qk/core/Exception.hpp"

namespace dynload {

// A loader record that cannot work as configured, and the base of the loader's other errors.
QK_DECLARE_EXCEPTION(DynLoadException, qk::Exception, "dynload.util.exception.DynLoadException");

// No candidate file of a library could be opened; the message lists every candidate.
class SharedLibLoadException : public DynLoadException {
public:
    explicit SharedLibLoadException(std::string message,
                                    std::source_location where = std::source_location::current());
    const char* typeName() const noexcept override {
        return "dynload.util.exception.SharedLibLoadException";
    }
    // The message names every candidate, so no single file name is kept.
    virtual std::string sharedLibName() const { return {}; }
};

// An entry point is missing from a library and nobody accepted that.
class SharedLibProcLoadException : public DynLoadException {
public:
    SharedLibProcLoadException(std::string procName, std::string libName,
                               std::source_location where = std::source_location::current());
    const char* typeName() const noexcept override {
        return "dynload.util.exception.SharedLibProcLoadException";
    }
    virtual std::string procName() const { return procName_; }
    const std::string& libName() const { return libName_; }

private:
    std::string procName_;
    std::string libName_;
};

// An entry point was asked of a library that is no longer loaded.
class InvalidSharedLibHandleException : public DynLoadException {
public:
    explicit InvalidSharedLibHandleException(
        std::string libName, std::source_location where = std::source_location::current());
    const char* typeName() const noexcept override {
        return "dynload.util.exception.InvalidSharedLibHandleException";
    }
    virtual std::string sharedLibName() const { return libName_; }

private:
    std::string libName_;
};

}  // namespace dynload
