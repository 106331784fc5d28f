#pragma once
// Loading outside shared libraries by file name at run time and resolving their entry points,
// so that the program starts without them and fails with a readable message when one is missing.
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dynload/util/exception.hpp"

namespace qk {
class Startup;
}

namespace dynload {

// An opened library. Destroying it closes the system handle if it is still open.
class SharedLib {
public:
    SharedLib(void* handle, std::string name);
    SharedLib(const SharedLib&) = delete;
    SharedLib& operator=(const SharedLib&) = delete;
    virtual ~SharedLib();

    // The file name under which the library was opened.
    virtual const std::string& name() const { return name_; }
    // Closes the system handle; entry points can no longer be asked of it.
    void close() noexcept;

    void* handle;  // null once closed

private:
    std::string name_;
};

// The description of one outside library: candidate file names per platform, comma-separated,
// and the function that binds its entry points. One static record per library.
struct GenericLoader {
    using BindFunction = void (*)(SharedLib&);
    using ClearFunction = void (*)() noexcept;

    // A record that goes away also leaves the release list, so program end never reaches it.
    ~GenericLoader();

    std::unique_ptr<SharedLib> lib;
    std::string_view windowsNames;
    std::string_view linuxNames;
    std::string_view macNames;
    BindFunction bindFunction = nullptr;
    // Forgets the bound entry points (sets them to null). Unloading calls it, so that code
    // running later (a destructor at program end) finds them gone instead of calling into a
    // closed library.
    ClearFunction clearFunction = nullptr;

    // Opens the first candidate that loads and binds it; does nothing once loaded. Without
    // names the running platform's list is used. A bind that fails closes the library again,
    // so a later load retries from scratch and fails the same way.
    void load(std::optional<std::string_view> names = std::nullopt);
    // Releases the library if loaded, its entry points cleared first.
    void unload() noexcept;
    bool loaded() const noexcept { return lib != nullptr; }
    // The candidate list of the platform this build runs on.
    std::string_view platformNames() const noexcept;
};

// Decides whether a missing entry point is acceptable; true accepts it (its pointer stays null).
using MissingProcCallback = bool (*)(std::string_view libName, std::string_view procName);

// Set only around a load that tolerates missing entry points.
inline MissingProcCallback missingProcCallback = nullptr;

// Records to release at program end; a record appears once per load attempt.
std::vector<GenericLoader*>& registeredLoaders();

// Unloads every registered record in list order and empties the list.
void releaseLoaders() noexcept;

// Splits a comma-separated name list, trimming white space around each name; empty names
// are dropped.
std::vector<std::string> splitNames(std::string_view names);

// Opens the first name that loads. When none does, the error lists each name with the
// system loader's reason.
std::unique_ptr<SharedLib> loadSharedLib(std::span<const std::string> names);

// The address of an entry point, or null when it is missing and the callback accepted that.
void* getProc(SharedLib& lib, const char* name);

// Raises SharedLibProcLoadException unless the callback accepts the missing entry point.
void handleMissingProc(std::string_view libName, std::string_view procName);

// getProc converted to the entry point's function-pointer type.
template <class F>
F procAs(SharedLib& lib, const char* name) {
    static_assert(sizeof(F) == sizeof(void*));
    void* address = getProc(lib, name);
    F f;
    std::memcpy(&f, &address, sizeof f);
    return f;
}

// Sets the missing-entry-point callback for its lifetime and restores the previous one after.
class MissingProcScope {
public:
    explicit MissingProcScope(MissingProcCallback callback) noexcept
        : previous_(missingProcCallback) {
        missingProcCallback = callback;
    }
    ~MissingProcScope() { missingProcCallback = previous_; }
    MissingProcScope(const MissingProcScope&) = delete;
    MissingProcScope& operator=(const MissingProcScope&) = delete;

private:
    MissingProcCallback previous_;
};

// Accepts every missing entry point.
inline bool acceptAllMissingProcs(std::string_view, std::string_view) { return true; }

// The loader's module: releases every loaded library at program end.
void addLoaderModule(qk::Startup& s);

}  // namespace dynload
