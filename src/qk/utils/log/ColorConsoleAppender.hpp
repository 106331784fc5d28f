#pragma once
// Stream lines to standard output in a console text colour chosen by the message's level.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "qk/utils/log/ConsoleAppender.hpp"

namespace qk {

class ColorConsoleAppender : public ConsoleAppender {
public:
    ColorConsoleAppender();
    void write(std::string_view message, std::int32_t level, std::int32_t levelCount,
               std::string_view levelName, std::string_view logName) override;
    // "color" takes "Level:FLAG|FLAG..." with the flag names below; an unknown flag, or a
    // value without ":", raises AppenderException.
    bool setOption(std::string_view key, std::string_view value) override;

    // The attribute value of a flag name, if it is one.
    static std::optional<std::uint16_t> flagValue(std::string_view name) noexcept;
    std::uint16_t attributeFor(std::string_view levelName) const;

    std::map<std::string, std::uint16_t, std::less<>> attributes;
};

}  // namespace qk
