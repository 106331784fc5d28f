/*
 * Keeps the library names and search folders for OpenGL and the table of WGL functions. The table
 * is filled by name through a caller's lookup, and wglProcAddress then reads it to find extension
 * functions.
 */
#include "qk/zof/platform/Win32.hpp"

#include <unistd.h>

#include <filesystem>

namespace qk::zof {

std::vector<std::string>& glLibraryNames() {
    static std::vector<std::string> names;
    return names;
}

std::vector<std::string>& gluLibraryNames() {
    static std::vector<std::string> names;
    return names;
}

std::vector<std::string>& searchPaths() {
    static std::vector<std::string> paths;
    return paths;
}

std::string programFolder() {
    char buf[4096];
    // readlink adds no terminating zero, so the path is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    return std::filesystem::path(std::string(buf, static_cast<std::size_t>(n)))
        .parent_path()
        .string();
}

void initLibraryNames() {
    // Unversioned names exist only with the development packages.
    glLibraryNames().push_back("libGL.so.1");
    gluLibraryNames().push_back("libGLU.so.1");
    // The program's own folder, never the working folder: a library planted where the
    // program happens to be started from must not be run.
    const std::string own = programFolder();
    // An unknown folder is left out, because an empty entry means the system loader's own search.
    if (!own.empty()) searchPaths().push_back(own);
    searchPaths().push_back("");
}

WGLFunctionPtrs wglTable;

const char* const wglFunctionNames[wglFunctionCount] = {
#define X(R, N, P, A) #N,
#include "qk/zof/platform/WGLFunctionList.inc"
#undef X
};

void loadWglFunctions(const GetProc& getProc) {
    // The last pointer in the list tells whether the table is filled; call clearWglFunctions()
    // first to load from another source.
    if (wglTable.wglUseFontOutlinesW != nullptr) return;
// Expands to one assignment per listed function; a name the lookup lacks leaves null.
#define X(R, N, P, A) wglTable.N = reinterpret_cast<decltype(wglTable.N)>(getProc(#N));
#include "qk/zof/platform/WGLFunctionList.inc"
#undef X
}

void clearWglFunctions() { wglTable = WGLFunctionPtrs{}; }

void* wglProcAddress(const char* name) {
    if (wglTable.wglGetProcAddress == nullptr) return nullptr;
    return reinterpret_cast<void*>(wglTable.wglGetProcAddress(name));
}

void* windowLayerWglProc(const char* name) {
    return reinterpret_cast<void*>(win32::wglFunctionByName(name));
}

}  // namespace qk::zof
