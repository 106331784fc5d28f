/*
 * Builds the text for the binding's failures and raises it as a qk::Exception; the
 * library-not-found error runs both of its lists through quoteNames first.
 */
#include "qk/zof/Exceptions.hpp"

#include "qk/core/Exception.hpp"
#include "qk/core/Format.hpp"

namespace qk::zof {

void throwGlError(std::string_view name, std::string_view errorText,
                  std::string_view argumentText) {
    throw Exception(format("OpenGL error \"{}\" in {}{}", errorText, name, argumentText));
}

void throwProcNotFound(std::string_view name) {
    throw Exception(format("Proc not found: {}", name));
}

void throwLibraryNotFound(std::span<const std::string> candidates,
                          std::span<const std::string> searchPaths) {
    throw Exception(format("OpenGL library not found. Tried {} in {}", quoteNames(candidates),
                           quoteNames(searchPaths)));
}

// Nothing separates or escapes the names: a and b come out as "a""b", and an empty list gives
// empty text.
std::string quoteNames(std::span<const std::string> names) {
    std::string out;
    for (const auto& n : names) {
        out += '"';
        out += n;
        out += '"';
    }
    return out;
}

}  // namespace qk::zof
