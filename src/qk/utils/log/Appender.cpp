/*
 * Builds log outputs by name from a shared registry of kinds and presets. A preset is resolved by
 * recursion: its base is created first, down to a registered kind, and each preset's options are
 * applied as the calls return, so a derived preset's options come after its base's.
 */
#include "qk/utils/log/Appender.hpp"

#include <algorithm>

#include "qk/core/Format.hpp"

namespace qk {

bool Appender::setOption(std::string_view, std::string_view) { return false; }

std::pair<std::string_view, std::string_view> splitOption(std::string_view text) noexcept {
    // "color:Warn:FOREGROUND_RED" gives the key "color" and the value "Warn:FOREGROUND_RED".
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return {text, {}};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

AppenderList& AppenderList::instance() {
    static AppenderList list;
    return list;
}

std::unique_ptr<Appender> AppenderList::create(std::string_view name) const {
    std::vector<std::string_view> chain;
    return create(name, chain);
}

std::unique_ptr<Appender> AppenderList::create(std::string_view name,
                                               std::vector<std::string_view>& chain) const {
    // Presets are looked up first, so one named like the kind it is based on finds itself again
    // and raises.
    if (auto p = presets.find(name); p != presets.end()) {
        if (std::find(chain.begin(), chain.end(), name) != chain.end())
            throw AppenderException(format("Appender preset '{}' is based on itself", name));
        // The view is of the map's own key, which stays valid through the recursion.
        chain.push_back(p->first);
        auto appender = create(p->second.base, chain);
        for (const std::string& option : p->second.options) {
            const auto [key, value] = splitOption(option);
            appender->setOption(key, value);
        }
        return appender;
    }
    if (auto k = kinds.find(name); k != kinds.end()) return k->second.make();
    throw AppenderException(format("No appender kind or preset named '{}'", name));
}

void AppenderList::registerKind(std::string_view fullClassName, AppenderFactory make) {
    const auto dot = fullClassName.rfind('.');
    const std::string_view shortName =
        dot == std::string_view::npos ? fullClassName : fullClassName.substr(dot + 1);
    // The first registration wins, even when the full names differ before the last dot.
    if (kinds.find(shortName) != kinds.end()) return;
    kinds.emplace(std::string(shortName), Kind{std::string(fullClassName), make});
}

void registerAppender(std::string_view fullClassName, AppenderFactory make) {
    AppenderList::instance().registerKind(fullClassName, make);
}

}  // namespace qk
