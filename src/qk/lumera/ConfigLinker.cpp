#include "qk/lumera/ConfigLinker.hpp"

#include "qk/core/File.hpp"
#include "qk/core/Format.hpp"
#include "qk/core/Output.hpp"
#include "qk/lumera/Context.hpp"

namespace qk::lumera {

Config* loadConfigFile(std::string_view path, ConfigCache& cache) {
    if (const auto it = cache.byPath.find(path); it != cache.byPath.end()) return it->second;

    std::unique_ptr<Config> cfg;
    try {
        // The stream goes when this block is left, also when parsing raises.
        const std::unique_ptr<std::istream> in = gui().vfs().openConfig(path);
        if (in) cfg = parseConfigDocument(in.get(), path);
    } catch (const qk::FileException& e) {
        // There but unreadable: said why, then handled like a missing file.
        qk::errorLine(e.message());
    }
    if (!cfg) {
        qk::errorLine(qk::format("Could not load '{}'", path));
        return nullptr;
    }

    Config* doc = cfg.get();
    cache.byPath.emplace(std::string(path), doc);
    cache.loaded.push_back(std::move(cfg));
    // By index and by copy: the imports' loading appends to the cache, not to this list.
    const std::vector<std::string> imports = doc->imports;
    for (const std::string& import : imports) loadConfigFile(import, cache);
    return doc;
}

std::unique_ptr<Config> loadGuiConfig(std::string_view path) {
    ConfigCache cache;
    if (loadConfigFile(path, cache) == nullptr) return nullptr;
    // The top document was loaded first.
    std::unique_ptr<Config> top = std::move(cache.loaded.front());
    for (std::size_t i = 1; i < cache.loaded.size(); ++i) {
        const Config& other = *cache.loaded[i];
        top->widgets.insert(top->widgets.end(), other.widgets.begin(), other.widgets.end());
        top->types.insert(top->types.end(), other.types.begin(), other.types.end());
    }
    return top;
}

}  // namespace qk::lumera
