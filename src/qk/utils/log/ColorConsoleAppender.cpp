/*
 * Writes log lines to a console stream in a colour chosen by level name. Options fill a table from
 * level name to attribute bits, and each write looks its level up there, sets the colour, lets
 * StreamAppender write the line and then sets the "Default" colour.
 */
#include "qk/utils/log/ColorConsoleAppender.hpp"

#include <mutex>

#include "qk/utils/log/ConsoleColor.hpp"

namespace qk {

ColorConsoleAppender::ColorConsoleAppender()
    : attributes{
          {"Fatal", 0x0C}, {"Error", 0x0C}, {"Warn", 0x0E}, {"Info", 0x0A}, {"Default", 0x0F}} {}

std::optional<std::uint16_t> ColorConsoleAppender::flagValue(std::string_view name) noexcept {
    static constexpr struct {
        std::string_view name;
        std::uint16_t value;
    } flags[] = {
        {"FOREGROUND_BLUE", 0x0001}, {"FOREGROUND_GREEN", 0x0002},
        {"FOREGROUND_RED", 0x0004},  {"FOREGROUND_INTENSITY", 0x0008},
        {"BACKGROUND_BLUE", 0x0010}, {"BACKGROUND_GREEN", 0x0020},
        {"BACKGROUND_RED", 0x0040},  {"BACKGROUND_INTENSITY", 0x0080},
    };
    for (const auto& f : flags)
        if (f.name == name) return f.value;
    return std::nullopt;
}

// A level without an entry takes the "Default" one; 0x0F serves when the table has neither.
std::uint16_t ColorConsoleAppender::attributeFor(std::string_view levelName) const {
    if (auto it = attributes.find(levelName); it != attributes.end()) return it->second;
    if (auto it = attributes.find("Default"); it != attributes.end()) return it->second;
    return 0x0F;
}

bool ColorConsoleAppender::setOption(std::string_view key, std::string_view value) {
    // The base class sees the key first, so an option it handles never reaches the colour parsing.
    if (StreamAppender::setOption(key, value)) return true;
    if (key != "color") return false;
    const auto colon = value.find(':');
    if (colon == std::string_view::npos)
        throw AppenderException(
            format("Color option '{}' names no level (expected Level:FLAGS)", value));
    const std::string_view level = value.substr(0, colon);
    std::string_view rest = value.substr(colon + 1);
    std::uint16_t attribute = 0;
    // Ors the flags together: "FOREGROUND_RED|FOREGROUND_GREEN" gives 0x0004 | 0x0002 = 0x0006. An
    // empty flag, as in "Warn:" or after a trailing bar, matches no name and raises.
    for (;;) {
        const auto bar = rest.find('|');
        const std::string_view flag = rest.substr(0, bar);
        const auto v = flagValue(flag);
        if (!v) throw AppenderException(format("Unknown console color flag '{}'", flag));
        attribute = static_cast<std::uint16_t>(attribute | *v);
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    // Stored only once every flag has parsed, so a bad option leaves the level's earlier colour in
    // place.
    attributes.insert_or_assign(std::string(level), attribute);
    return true;
}

void ColorConsoleAppender::write(std::string_view message, std::int32_t level,
                                 std::int32_t levelCount, std::string_view levelName,
                                 std::string_view logName) {
    OutputStream& s = out();
    // Held from the colour change to the reset, also when the write throws, so that no other
    // holder of this mutex prints in this line's colour.
    std::lock_guard guard(s.mutex());
    setConsoleTextAttribute(s, attributeFor(levelName));
    try {
        StreamAppender::write(message, level, levelCount, levelName, logName);
    } catch (...) {
        setConsoleTextAttribute(s, attributeFor("Default"));  // no colour leaks past a failed line
        throw;
    }
    setConsoleTextAttribute(s, attributeFor("Default"));
}

}  // namespace qk
