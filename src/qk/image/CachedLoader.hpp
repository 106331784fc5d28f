#pragma once
// An image loader with a cache keyed by path and requested format. Entries are never removed,
// and a file that could not be loaded is never remembered, so it is tried again next time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "qk/image/Loader.hpp"

namespace qk {

struct CacheKey {
    std::string path;
    ImageRequest request;  // the initial request when the caller gave none

    // h = h * 9 + byte over the path, then + imageFormat * 4 + dataFormat, wrapping at 32 bits.
    std::uint32_t toHash() const noexcept;
    bool operator==(const CacheKey&) const = default;
};

struct CacheKeyHash {
    std::size_t operator()(const CacheKey& k) const noexcept { return k.toHash(); }
};

class CachedLoader : public Loader {
public:
    explicit CachedLoader(std::unique_ptr<Loader> inner);

    void useVfs(Folder* folder) override;
    // The cached image, shared by every caller, or the inner loader's result, cached when
    // there is one. Logs to "ImageDebug".
    std::shared_ptr<Image> load(std::string_view path, const ImageRequest* request) override;

    std::size_t cachedCount() const { return cache.size(); }

private:
    std::unique_ptr<Loader> inner;
    std::unordered_map<CacheKey, std::shared_ptr<Image>, CacheKeyHash> cache;
};

}  // namespace qk

namespace qk {

class Startup;

// The image log and DevIL's loader record, which the image loaders need started.
void addImageModules(Startup& s);

}  // namespace qk
