/*
 * Keeps modules in one list, started front to back and finished back to front. The started flag
 * links both passes: initAll sets it and finiAll clears it, so repeating either skips what is
 * done.
 */
#include "qk/core/Startup.hpp"

#include "qk/utils/log/Log.hpp"

namespace qk {

void Startup::add(std::string_view name, Fn init, Fn fini) {
    if (has(name)) return;
    modules_.push_back(Module{std::string(name), init, fini, false});
}

bool Startup::has(std::string_view name) const {
    for (const auto& m : modules_)
        if (m.name == name) return true;
    return false;
}

std::vector<std::string_view> Startup::names() const {
    std::vector<std::string_view> out;
    out.reserve(modules_.size());
    // These views point into the stored names, which a later add may move.
    for (const auto& m : modules_) out.emplace_back(m.name);
    return out;
}

void Startup::initAll() {
    // Index loop: an initialiser may add further modules.
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        if (modules_[i].started) continue;
        // Set before the call, so a nested initAll does not run this initialiser again.
        modules_[i].started = true;
        if (modules_[i].init) modules_[i].init();
    }
}

void Startup::finiAll() {
    // A finaliser must not add modules: growing the vector invalidates the iterator.
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) {
        if (!it->started) continue;
        it->started = false;
        if (it->fini) it->fini();
    }
}

Startup& startup() {
    static Startup instance;
    return instance;
}

void addFrameworkModules(Startup& s) { addLogModules(s); }

}  // namespace qk
