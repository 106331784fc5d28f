/*
 * Opens a library by trying file names in turn, has its entry points bound and closes it again.
 * GenericLoader::load splits the candidate list, lets loadSharedLib open one and passes the result
 * to the record's bind function, which can fetch addresses with getProc. A record that tries to
 * load joins one shared list, which releaseLoaders walks to unload them. That list and
 * missingProcCallback have no lock, so loading and releasing must not overlap between threads.
 */
#include "dynload/util/loader.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <utility>

#include "qk/core/Startup.hpp"

namespace dynload {

SharedLib::SharedLib(void* h, std::string name) : handle(h), name_(std::move(name)) {}

SharedLib::~SharedLib() { close(); }

void SharedLib::close() noexcept {
    // Nulling the handle makes a second call harmless, as when close() is followed by the
    // destructor.
    if (handle) {
        dlclose(handle);
        handle = nullptr;
    }
}

std::string_view GenericLoader::platformNames() const noexcept {
#if defined(_WIN32)
    return windowsNames;
#elif defined(__APPLE__)
    return macNames;
#else
    return linuxNames;
#endif
}

void GenericLoader::load(std::optional<std::string_view> names) {
    if (lib) return;
    // Registered before anything is opened, so a library that gets bound is on the list. A failed
    // attempt stays listed too; unload() does nothing for a record without a library.
    registeredLoaders().push_back(this);
    const std::string_view list = names ? *names : platformNames();
    const std::vector<std::string> parts = splitNames(list);
    // An empty name would make the system loader hand back the program itself.
    if (parts.empty()) throw DynLoadException("Invalid library name");
    lib = loadSharedLib(parts);
    if (!bindFunction)
        throw DynLoadException(
            "Something is horribly wrong -- internal load function not configured");
    try {
        bindFunction(*lib);
    } catch (...) {
        // Left loaded, every later load would report success with null entry points.
        unload();
        throw;
    }
}

GenericLoader::~GenericLoader() {
    auto& list = registeredLoaders();
    // Removes all entries of this record, since repeated load attempts may have added several.
    std::erase(list, this);
}

void GenericLoader::unload() noexcept {
    if (lib && clearFunction) clearFunction();
    lib.reset();
}

std::vector<GenericLoader*>& registeredLoaders() {
    // Never destroyed: static records may outlive any other static object.
    static auto* list = new std::vector<GenericLoader*>;
    return *list;
}

void releaseLoaders() noexcept {
    auto& list = registeredLoaders();
    for (GenericLoader* record : list) record->unload();
    list.clear();
}

std::vector<std::string> splitNames(std::string_view names) {
    constexpr std::string_view space = " \t\r\n\f\v";
    std::vector<std::string> out;
    std::size_t start = 0;
    // "a.so, b.so" has 10 characters: the first part ends at the comma at 4, the second starts at
    // 5 and is trimmed to "b.so", and start becomes 11, which ends the loop.
    while (start <= names.size()) {
        std::size_t end = names.find(',', start);
        if (end == std::string_view::npos) end = names.size();
        std::string_view part = names.substr(start, end - start);
        const std::size_t first = part.find_first_not_of(space);
        if (first != std::string_view::npos) {
            const std::size_t last = part.find_last_not_of(space);
            out.emplace_back(part.substr(first, last - first + 1));
        }
        start = end + 1;
    }
    return out;
}

std::unique_ptr<SharedLib> loadSharedLib(std::span<const std::string> names) {
    std::string failures;
    for (const std::string& name : names) {
        // RTLD_NOW resolves the library's functions on opening, so a candidate with unresolved
        // ones fails here and the next is tried, instead of failing at a later call.
        if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))
            return std::make_unique<SharedLib>(handle, name);
        const char* reason = dlerror();
        failures += "\n\t";
        failures += name;
        failures += ": ";
        if (reason) failures += reason;
    }
    throw SharedLibLoadException("Failed to load one or more shared libraries." + failures);
}

void* getProc(SharedLib& lib, const char* name) {
    // glibc takes a null handle as RTLD_DEFAULT, so dlsym would search the program's own symbols
    // instead of failing.
    if (!lib.handle) throw InvalidSharedLibHandleException(lib.name());
    void* address = dlsym(lib.handle, name);
    if (!address) handleMissingProc(lib.name(), name);
    return address;
}

void handleMissingProc(std::string_view libName, std::string_view procName) {
    if (missingProcCallback && missingProcCallback(libName, procName)) return;
    throw SharedLibProcLoadException(std::string(procName), std::string(libName));
}

void addLoaderModule(qk::Startup& s) {
    s.add("dynload.util.loader", nullptr, [] { releaseLoaders(); });
}

}  // namespace dynload
