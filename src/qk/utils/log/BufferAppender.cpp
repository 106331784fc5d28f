/*
 * Appends each indented message to the in-memory buffer, ending it through the virtual newline().
 */
#include "qk/utils/log/BufferAppender.hpp"

namespace qk {

void BufferAppender::write(std::string_view message, std::int32_t, std::int32_t, std::string_view,
                           std::string_view) {
    buffer.append(static_cast<std::size_t>(indentLevel) * 4, ' ');
    buffer += message;
    newline();
}

}  // namespace qk
