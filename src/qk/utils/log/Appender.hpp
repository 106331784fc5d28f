#pragma once
// Log outputs and the registry that makes them by kind name or by named preset.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qk/core/Exception.hpp"

namespace qk {

QK_DECLARE_EXCEPTION(AppenderException, Exception, "qk.utils.log.Appender.AppenderException");

// One output of the named logs: receives finished messages with their level and log names.
class Appender {
public:
    virtual ~Appender() = default;
    virtual void indent() = 0;
    virtual void unindent() = 0;
    virtual void newline() = 0;
    virtual void write(std::string_view message, std::int32_t level, std::int32_t levelCount,
                       std::string_view levelName, std::string_view logName) = 0;
    // True when the key was handled; an unknown key is no error.
    virtual bool setOption(std::string_view key, std::string_view value);
    // Called once, after the options and before the first message.
    virtual void open() {}
};

// An option text split at its first ":" into key and value (further colons stay in the
// value); without ":" the whole text is the key and the value is empty.
std::pair<std::string_view, std::string_view> splitOption(std::string_view text) noexcept;

struct AppenderPreset {
    std::string base;                  // kind or preset it starts from
    std::vector<std::string> options;  // "key:value" texts, applied in order
};

using AppenderFactory = std::unique_ptr<Appender> (*)();

class AppenderList {
public:
    struct Kind {
        std::string fullName;
        AppenderFactory make;
    };

    // The shared registry, made on first use.
    static AppenderList& instance();

    // A preset of that name (presets win over kinds), else a registered kind. The preset's
    // options are applied, base options first; open() is not called. An unknown name, or a
    // preset whose base chain leads back to itself, raises AppenderException.
    std::unique_ptr<Appender> create(std::string_view name) const;

    // Registers a kind under the last dotted component of its full class name; a second
    // registration of that name changes nothing.
    void registerKind(std::string_view fullClassName, AppenderFactory make);

    std::map<std::string, Kind, std::less<>> kinds;
    std::map<std::string, AppenderPreset, std::less<>> presets;

private:
    std::unique_ptr<Appender> create(std::string_view name,
                                     std::vector<std::string_view>& chain) const;
};

void registerAppender(std::string_view fullClassName, AppenderFactory make);

template <class T>
void registerAppender(std::string_view fullClassName) {
    registerAppender(fullClassName,
                     []() -> std::unique_ptr<Appender> { return std::make_unique<T>(); });
}

}  // namespace qk
