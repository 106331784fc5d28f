/*
 * Writes log messages as HTML fragments to the file that the base class opens and locks. Options
 * collect colours and line formats per level, open writes the head and fills in defaults, and
 * write then looks both up by level name. The stream's mutex keeps each fragment whole, while the
 * appender's own lock covers only the indentation.
 */
#include "qk/utils/log/HTMLAppender.hpp"

namespace qk {

namespace {
constexpr std::string_view indentUnit = "&nbsp;&nbsp;&nbsp;&nbsp;";
}

void HTMLAppender::indent() {
    std::lock_guard guard(lock_);
    indentation += indentUnit;
}

void HTMLAppender::unindent() {
    std::lock_guard guard(lock_);
    // Removes one whole unit of 24 characters, since cutting inside it would leave a broken
    // entity; shorter text is cleared.
    if (!indentation.empty())
        indentation.resize(
            indentation.size() >= indentUnit.size() ? indentation.size() - indentUnit.size() : 0);
}

bool HTMLAppender::setOption(std::string_view key, std::string_view value) {
    if (FileAppender::setOption(key, value)) return true;
    if (key == "css") {
        css = value;
    } else if (key == "header") {
        header = value;
    } else if (key == "color") {
        const auto colon = value.find(':');
        if (colon == std::string_view::npos)
            throw AppenderException(
                format("Color option '{}' names no level (expected Level:colour)", value));
        std::string_view colour = value.substr(colon + 1);
        colour = colour.substr(0, colour.find(':'));  // anything after a second ":" is dropped
        // A later option for the same level replaces the earlier one. "Info:#0000CD:x" stores
        // "#0000CD" under "Info".
        colors.insert_or_assign(std::string(value.substr(0, colon)), std::string(colour));
    } else if (key == "line") {
        const auto [level, lineFormat] = splitOption(value);
        lineFormats.insert_or_assign(std::string(level), std::string(lineFormat));
    } else {
        return false;
    }
    return true;
}

// The base call must come first because it sets the stream that out() returns. The head is written
// on every open, so a file opened for appending gets another one after its old content.
void HTMLAppender::open() {
    FileAppender::open();
    std::string head = "<HEAD>";
    if (!css.empty()) head += "<link href='" + css + "' rel=\"stylesheet\" type=\"text/css\" >";
    head += "</HEAD>";
    head += header;
    {
        std::lock_guard guard(out().mutex());
        out().write(head);
        out().flush();
    }
    // try_emplace leaves configured entries alone, so these defaults fill only the gaps and must
    // follow the options.
    colors.try_emplace("Fatal", "#FF0000");
    colors.try_emplace("Error", "#FF0000");
    colors.try_emplace("Warn", "#FFA500");
    colors.try_emplace("Info", "#0000CD");
    colors.try_emplace("Default", "#000000");
    lineFormats.try_emplace("Default", " &nbsp;&nbsp;<p> [{0}] {1} : {2} </p> ");
}

// Tries the exact level name, then "Default", then an empty string. That string is static, so the
// returned reference stays valid.
const std::string& HTMLAppender::lookup(const std::map<std::string, std::string, std::less<>>& m,
                                        std::string_view levelName) const {
    static const std::string none;
    if (auto it = m.find(levelName); it != m.end()) return it->second;
    if (auto it = m.find("Default"); it != m.end()) return it->second;
    return none;
}

void HTMLAppender::write(std::string_view message, std::int32_t, std::int32_t,
                         std::string_view levelName, std::string_view) {
    std::string text;
    text.reserve(message.size());
    for (char c : message) {
        if (c == '\n')
            text += "<BR>";
        else if (c == '\t')
            text += indentUnit;
        else
            text += c;
    }
    OutputStream& s = out();
    std::lock_guard guard(s.mutex());
    const std::string fontOpen = "<font color=\"" + lookup(colors, levelName) + "\">";
    std::string messagePart = fontOpen;
    {
        // Taken while the stream's mutex is held; code that needs both locks must keep this order.
        std::lock_guard own(lock_);
        messagePart += indentation;
    }
    messagePart += text;
    messagePart += "</font>";
    std::string levelPart;
    // A part that is switched off stays empty but is still passed on, so {0}, {1} and {2} keep
    // their meaning in every line format.
    if (showLevels) levelPart = fontOpen + std::string(levelName) + "</font>";
    std::string timePart;
    if (showTime) timePart = formatLogTime(timePattern);
    s.write(format(lookup(lineFormats, levelName), timePart, levelPart, messagePart));
    s.flush();
}

}  // namespace qk
