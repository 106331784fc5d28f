/*
 * Appends pointers and an error marker to text, and describes GL error codes.
 */
#include "qk/zof/Common.hpp"

namespace qk::zof::detail {

void appendArgument(std::string& out, const void* pointer) { formatTo(out, "{}", pointer); }

void appendArgumentError(std::string& out) { out += "(error)"; }

std::string glErrorText(GLenum error) {
    // Both the function and its result may be null; 0x500 then reads "code 0x500".
    const GLubyte* text = gluTable.gluErrorString ? gluTable.gluErrorString(error) : nullptr;
    if (text == nullptr) return format("code 0x{0:x}", static_cast<std::int32_t>(error));
    return std::string(reinterpret_cast<const char*>(text));
}

}  // namespace qk::zof::detail
