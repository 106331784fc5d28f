#pragma once
// The one base error of the project. Every error kind derives from it and names itself with
// its full dotted module name (for example "qk.utils.OldCfg.CfgLoaderException"), which is
// the type name printed in the top-level error line.
#include <exception>
#include <source_location>
#include <string>
#include <typeinfo>

namespace qk {

class Exception : public std::exception {
public:
    struct NoLocation {};

    explicit Exception(std::string message,
                       std::source_location where = std::source_location::current());
    // An error whose source position is not known prints ": " instead of "@file(line): ".
    Exception(NoLocation, std::string message);

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }
    const std::source_location& where() const noexcept { return where_; }
    bool hasLocation() const noexcept { return hasLocation_; }
    virtual const char* typeName() const noexcept { return "qk.core.Exception"; }

private:
    std::string message_;
    std::source_location where_;
    bool hasLocation_;
};

// Declares an error kind: a class Name derived from Base, printed as Dotted.
#define QK_DECLARE_EXCEPTION(Name, Base, Dotted)                          \
    class Name : public Base {                                            \
        using BaseType = Base;                                            \
                                                                          \
    public:                                                               \
        using BaseType::BaseType;                                         \
        const char* typeName() const noexcept override { return Dotted; } \
    }

// The source file as printed in error lines: relative to the project's source root when the
// path lies under it ("src/qk/core/Exception.cpp"), else as the compiler gave it.
std::string sourcePath(const char* file);

// The line printed for an error that reaches the top of the program: the type name, then
// "@", the file, "(", the line, "): " when the position is known, else ": ", then the message.
std::string topLevelErrorLine(const std::exception& e);

// The name of a type as the source writes it ("std::runtime_error").
std::string demangledTypeName(const std::type_info& info);
// The same with "." for "::" ("std.runtime_error"), like the dotted names of our own kinds.
std::string dottedTypeName(const std::type_info& info);

}  // namespace qk
