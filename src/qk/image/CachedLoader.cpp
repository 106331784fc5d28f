/*
 * Puts a map in front of another loader: load answers a known key from the map, and otherwise asks
 * the inner loader and stores only a non-null result.
 */
#include "qk/image/CachedLoader.hpp"

#include <utility>

#include "dynload/devil/il.hpp"
#include "qk/core/Startup.hpp"
#include "qk/utils/log/Log.hpp"

namespace qk {

// For path "ab" with RGBA (2) and UByte (0): 97, then 97 * 9 + 98 = 971, then 971 + 8 + 0 = 979.
// Different keys may collide; operator== tells them apart.
std::uint32_t CacheKey::toHash() const noexcept {
    std::uint32_t h = 0;
    for (char c : path) h = h * 9u + static_cast<unsigned char>(c);
    return h + static_cast<std::uint32_t>(request.imageFormat) * 4u +
           static_cast<std::uint32_t>(request.dataFormat);
}

CachedLoader::CachedLoader(std::unique_ptr<Loader> innerLoader) : inner(std::move(innerLoader)) {}

void CachedLoader::useVfs(Folder* folder) { inner->useVfs(folder); }

std::shared_ptr<Image> CachedLoader::load(std::string_view path, const ImageRequest* request) {
    CacheKey key{std::string(path), request ? *request : ImageRequest{}};
    if (auto found = cache.find(key); found != cache.end()) {
        imageDebug.debug4("Giving {} from cache", [&] { return path; });
        return found->second;
    }
    // The request goes on unchanged: without one the inner loader keeps the file's format.
    std::shared_ptr<Image> image = inner->load(path, request);
    if (!image) {
        // Not remembered: the next request for the key tries again.
        imageDebug.warn("Cannot find file: {} ", [&] { return path; });
        return nullptr;
    }
    // The map takes its own shared reference, so the image outlives the callers' use of it. The
    // key is moved from here and must not be read afterwards.
    cache.emplace(std::move(key), image);
    imageDebug.info("{} loaded and cached", [&] { return path; });
    return image;
}

void addImageModules(Startup& s) {
    addLogModules(s);
    dynload::devil::addDevILModule(s);
}

}  // namespace qk
