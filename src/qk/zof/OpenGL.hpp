#pragma once
// Finding and loading the OpenGL and GLU libraries at run time and filling the WGL, OpenGL
// and GLU tables. The first window's creation calls loadOpenGL; later calls return at once.
//
// Each role (OpenGL, GLU) tries every folder of `searchPaths` in order: a folder's entries
// are matched against the role's candidate names as glob patterns (`*`, `?`, `[set]`,
// `[!set]`, ASCII letters without regard to case, whole name); the empty path hands each
// bare candidate name to the system loader.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qk::zof {

// Whether name matches the glob pattern as a whole.
bool globMatch(std::string_view pattern, std::string_view name);

// The search for one role: load(path) says whether the library could be loaded from path;
// onLoaded runs once it is held. Raises "OpenGL library not found. Tried ... in ..." when no
// folder of searchPaths gave one.
void loadLibrary(const std::function<bool(const std::string&)>& load,
                 const std::function<void()>& onLoaded, std::span<const std::string> candidates,
                 std::span<const std::string> searchPaths);

// Loads both libraries and fills the three tables, once. An error leaves nothing loaded: the
// tables filled so far are cleared and the libraries released, so the next call starts anew.
void loadOpenGL();
bool openGLLoaded();

// Release what the role holds, then load the library at path; false when the system loader
// refuses it.
bool loadGlLibrary(const std::string& path);
bool loadGluLibrary(const std::string& path);

// An entry point of the role's library; a missing one raises "Proc not found: <name>".
void* getGLProc(const char* name);
void* getGLUProc(const char* name);
// A WGL entry point; these come from the window layer, not from the OpenGL library.
void* getWGLProc(const char* name);

// How the binding reaches the system loader. The default uses dlopen and the window layer's
// WGL functions; tests put a fake in its place.
struct LibraryAccess {
    std::function<void*(const std::string& path)> open;  // null when refused
    std::function<void(void* library)> close;
    std::function<void*(void* library, const char* name)> symbol;
    std::function<void*(const char* name)> wglSymbol;
    // Told the path of the OpenGL library once a load has succeeded (may be empty).
    std::function<void(const std::string& path)> onGlLoaded;
};
LibraryAccess systemLibraryAccess();
// Replaces the access (after unloadOpenGL); returns the one it replaced.
LibraryAccess setLibraryAccess(LibraryAccess access);
// Clears the tables and releases both libraries, as before the first load.
void unloadOpenGL();

}  // namespace qk::zof
