#pragma once
// The binding's error messages. The binding has no error kind of its own: every failure is a
// qk::Exception with one of these texts.
#include <span>
#include <string>
#include <string_view>

namespace qk::zof {

// "OpenGL error \"<error text>\" in <name><argument text>".
[[noreturn]] void throwGlError(std::string_view name, std::string_view errorText,
                               std::string_view argumentText);

// "Proc not found: <name>".
[[noreturn]] void throwProcNotFound(std::string_view name);

// "OpenGL library not found. Tried <quoted candidates> in <quoted paths>".
[[noreturn]] void throwLibraryNotFound(std::span<const std::string> candidates,
                                       std::span<const std::string> searchPaths);

// Each text between double quotes, one after another with nothing between: {".", ""} gives
// "\".\"\"\"".
std::string quoteNames(std::span<const std::string> names);

}  // namespace qk::zof
