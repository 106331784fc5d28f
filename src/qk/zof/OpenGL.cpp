/*
 * Finds and opens the OpenGL and GLU libraries and fills the three entry-point tables. loadOpenGL
 * drives it: loadLibrary walks the search paths, loadRole opens a hit and keeps it in the role,
 * and the onLoaded step looks up the names, where a missing one raises and undoes the load. The
 * system loader is reached through a replaceable LibraryAccess. Loading, unloading and replacing
 * that access take one recursive lock.
 */
#include "qk/zof/OpenGL.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "qk/zof/Exceptions.hpp"
#include "qk/zof/GLFunctionPtrs.hpp"
#include "qk/zof/GLUFunctionPtrs.hpp"
#include "qk/zof/platform/Win32.hpp"

namespace qk::zof {

namespace {

// Folds A to Z only, so matching does not depend on the locale.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameChar(char a, char b) { return lowerAscii(a) == lowerAscii(b); }

// Whether the pattern element at p (a character, `?` or a bracket set) matches c; its length
// in the pattern goes to len.
bool elementMatches(std::string_view pattern, std::size_t p, char c, std::size_t& len) {
    const char e = pattern[p];
    len = 1;
    if (e == '?') return true;
    if (e == '[') {
        std::size_t q = p + 1;
        const bool negate = q < pattern.size() && pattern[q] == '!';
        if (negate) ++q;
        const std::size_t setStart = q;
        // A ']' right after the opening (or after '!') belongs to the set.
        if (q < pattern.size() && pattern[q] == ']') ++q;
        while (q < pattern.size() && pattern[q] != ']') ++q;
        if (q < pattern.size()) {
            bool inSet = false;
            // Characters are compared one by one and a dash is no range: [a-c] matches a, - or c.
            // For [!ab] the set starts at index 2 and closes at 4, so len is 5; c matches, A does
            // not.
            for (std::size_t k = setStart; k < q; ++k)
                if (sameChar(pattern[k], c)) inSet = true;
            len = q + 1 - p;
            return inSet != negate;
        }
        // An unclosed '[' is an ordinary character.
    }
    return sameChar(e, c);
}

struct Role {
    void* library = nullptr;
    std::string path;
};

std::recursive_mutex& glLoadLock() {
    static std::recursive_mutex lock;
    return lock;
}

bool glLoaded = false;
Role glRole;
Role gluRole;

LibraryAccess& access() {
    static LibraryAccess a = systemLibraryAccess();
    return a;
}

// Without a close function the library pointer is just dropped. The path stays as it was until the
// next loadRole.
void release(Role& role) {
    if (role.library != nullptr) {
        if (access().close) access().close(role.library);
        role.library = nullptr;
    }
}

// The old library goes first, so a refused path leaves the role empty rather than holding its
// earlier library.
bool loadRole(Role& role, const std::string& path) {
    release(role);
    role.library = access().open ? access().open(path) : nullptr;
    role.path = role.library != nullptr ? path : std::string();
    return role.library != nullptr;
}

void* procOf(Role& role, const char* name) {
    void* p =
        role.library != nullptr && access().symbol ? access().symbol(role.library, name) : nullptr;
    if (p == nullptr) throwProcNotFound(name);
    return p;
}

// Avoids a doubled slash: folder / and file x give /x, while /lib and x give /lib/x.
std::string joinPath(const std::string& folder, const std::string& file) {
    if (!folder.empty() && folder.back() == '/') return folder + file;
    return folder + "/" + file;
}

void clearTables() {
    clearWglFunctions();
    clearGlFunctions();
    clearGluFunctions();
}

}  // namespace

bool globMatch(std::string_view pattern, std::string_view name) {
    // Greedy with a return to the last `*`: linear in each, whatever the file names hold.
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        std::size_t len = 0;
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && elementMatches(pattern, p, name[n], len)) {
            p += len;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star takes in one more character and matching resumes behind
            // it. With *.so on a.so.so, the first .so leaves name over, so the star grows until it
            // covers a.so and the second .so ends both.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Within a folder the directory's own order decides which file is tried first, and candidate order
// matters only for a single file. For the empty path the candidates are tried strictly in order.
void loadLibrary(const std::function<bool(const std::string&)>& load,
                 const std::function<void()>& onLoaded, std::span<const std::string> candidates,
                 std::span<const std::string> searchPaths) {
    namespace fs = std::filesystem;
    for (const auto& path : searchPaths) {
        if (path.empty()) {
            for (const auto& name : candidates) {
                // The name is passed on as it stands, so wildcards are not expanded on this route.
                if (load(name)) {
                    onLoaded();
                    return;
                }
            }
            continue;
        }
        std::error_code ec;
        if (!fs::is_directory(path, ec)) continue;
        fs::directory_iterator it(path, ec), end;
        // An error while listing ends this folder only; the search goes on with the next path.
        for (; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            // This follows symbolic links, so a link to a library file remains a candidate.
            const bool folder = it->is_directory(typeError);
            if (folder || typeError) continue;
            const std::string file = it->path().filename().string();
            for (const auto& name : candidates) {
                // A file that matches but does not load is passed over, and the search continues.
                if (globMatch(name, file) && load(joinPath(path, file))) {
                    // An error raised here leaves the search at once: a library that opens but
                    // lacks an entry point is not skipped in favour of the next match.
                    onLoaded();
                    return;
                }
            }
        }
    }
    throwLibraryNotFound(candidates, searchPaths);
}

bool loadGlLibrary(const std::string& path) { return loadRole(glRole, path); }
bool loadGluLibrary(const std::string& path) { return loadRole(gluRole, path); }

void* getGLProc(const char* name) { return procOf(glRole, name); }
void* getGLUProc(const char* name) { return procOf(gluRole, name); }

void* getWGLProc(const char* name) {
    void* p = access().wglSymbol ? access().wglSymbol(name) : nullptr;
    if (p == nullptr) throwProcNotFound(name);
    return p;
}

void loadOpenGL() {
    std::lock_guard guard(glLoadLock());
    // A thread that waited for another's load finds the flag set and returns.
    if (glLoaded) return;
    try {
        loadLibrary(
            loadGlLibrary,
            [] {
                // WGL first: a missing WGL entry stops before the OpenGL table.
                loadWglFunctions(getWGLProc);
                loadGlFunctions(getGLProc);
            },
            glLibraryNames(), searchPaths());
        loadLibrary(
            loadGluLibrary, [] { loadGluFunctions(getGLUProc); }, gluLibraryNames(), searchPaths());
    } catch (...) {
        // Nothing may keep pointers into a library that the next attempt releases.
        clearTables();
        release(gluRole);
        release(glRole);
        throw;
    }
    // Set only once both libraries and all tables are complete. The callback comes after it and
    // outside the try block, so an error there passes on but the load stays in effect.
    glLoaded = true;
    if (access().onGlLoaded) access().onGlLoaded(glRole.path);
}

bool openGLLoaded() {
    std::lock_guard guard(glLoadLock());
    return glLoaded;
}

LibraryAccess systemLibraryAccess() {
    LibraryAccess a;
    a.open = [](const std::string& path) -> void* {
        // RTLD_NOW resolves the library's undefined symbols at once, so one with missing
        // dependencies is refused here, while the search can still go on. RTLD_LOCAL keeps its
        // symbols out of the lookups of libraries loaded later.
        return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    };
    a.close = [](void* library) { dlclose(library); };
    a.symbol = [](void* library, const char* name) -> void* { return dlsym(library, name); };
    a.wglSymbol = [](const char* name) -> void* { return windowLayerWglProc(name); };
    // The window layer reaches GLX through the same file (unless it opened one already).
    a.onGlLoaded = [](const std::string& path) { win32::setGlxLibrary(path); };
    return a;
}

// A library still held would later be closed through the new access, not the one that opened it,
// hence the need to unload first.
LibraryAccess setLibraryAccess(LibraryAccess a) {
    std::lock_guard guard(glLoadLock());
    LibraryAccess old = std::move(access());
    access() = std::move(a);
    return old;
}

void unloadOpenGL() {
    std::lock_guard guard(glLoadLock());
    // The tables are emptied before the libraries close, so no pointer into a closed library
    // remains in them.
    clearTables();
    release(gluRole);
    release(glRole);
    glLoaded = false;
}

}  // namespace qk::zof
