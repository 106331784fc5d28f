#pragma once
// Collects messages in memory: four spaces per indentation level, the message, a line feed.
#include <string>

#include "qk/utils/log/Appender.hpp"

namespace qk {

class BufferAppender : public Appender {
public:
    void indent() override { ++indentLevel; }
    void unindent() override {
        if (indentLevel > 0) --indentLevel;
    }
    void newline() override { buffer += '\n'; }
    void write(std::string_view message, std::int32_t level, std::int32_t levelCount,
               std::string_view levelName, std::string_view logName) override;
    virtual const std::string& text() const { return buffer; }

    std::int32_t indentLevel = 0;
    std::string buffer;
};

}  // namespace qk
