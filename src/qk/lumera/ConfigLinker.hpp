#pragma once
// Loads a GUI configuration document by path with every document it imports (and theirs, each
// path once) through the GUI context's virtual folder, and hands back one Config whose widget
// and type lists hold the definitions of all of them: the top document's first, then those of
// the others in the order they were loaded.
//
// A document that cannot be loaded (missing, unreadable, or holding no item) gets the line
// "Could not load '<path>'" on standard error; the others go on loading. Errors of the
// parser and of number conversion are not caught: they leave loadGuiConfig.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qk/lumera/WidgetConfig.hpp"

namespace qk::lumera {

// The documents of one loadGuiConfig call, by path text (compared exactly: "./a.cfg" and
// "a.cfg" are two entries), in the order they were loaded.
struct ConfigCache {
    std::map<std::string, Config*, std::less<>> byPath;
    std::vector<std::unique_ptr<Config>> loaded;
};

// The configuration of path and its imports, or null when the top document cannot be loaded.
// Every call starts with an empty cache and reads every file again.
std::unique_ptr<Config> loadGuiConfig(std::string_view path);

// The recursive step on the cache of the call in progress: the cached document of path, or the
// document read, parsed and entered in the cache before its imports are loaded (so that an
// import cycle ends at the cache); null when it cannot be loaded.
Config* loadConfigFile(std::string_view path, ConfigCache& cache);

}  // namespace qk::lumera
