#pragma once
// Each message as a coloured paragraph in an HTML file; one run of text with no line ends.
#include <map>
#include <string>

#include "qk/utils/log/FileAppender.hpp"

namespace qk {

class HTMLAppender : public FileAppender {
public:
    void indent() override;
    void unindent() override;
    void write(std::string_view message, std::int32_t level, std::int32_t levelCount,
               std::string_view levelName, std::string_view logName) override;
    // Adds "css", "header", "color" ("Level:colour") and "line" ("Level:format" with {0}
    // time, {1} level, {2} message) to the file options.
    bool setOption(std::string_view key, std::string_view value) override;
    void open() override;

    std::map<std::string, std::string, std::less<>> colors;
    std::string css;
    std::string header;
    std::map<std::string, std::string, std::less<>> lineFormats;

private:
    const std::string& lookup(const std::map<std::string, std::string, std::less<>>& m,
                              std::string_view levelName) const;
};

}  // namespace qk
