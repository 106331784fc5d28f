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
    if (!own.empty()) searchPaths().push_back(own);
    searchPaths().push_back("");
}

WGLFunctionPtrs wglTable;

const char* const wglFunctionNames[wglFunctionCount] = {
    "wglCopyContext",        "wglCreateContext",        "wglCreateLayerContext",
    "wglDeleteContext",      "wglDescribeLayerPlane",   "wglGetCurrentContext",
    "wglGetCurrentDC",       "wglGetLayerPaletteEntries", "wglGetProcAddress",
    "wglMakeCurrent",        "wglRealizeLayerPalette",  "wglSetLayerPaletteEntries",
    "wglShareLists",         "wglSwapLayerBuffers",     "wglSetPixelFormat",
    "wglUseFontBitmapsA",    "wglUseFontOutlinesA",     "wglUseFontBitmapsW",
    "wglUseFontOutlinesW",
};

void loadWglFunctions(const GetProc& getProc) {
    if (wglTable.entries[wglFunctionCount - 1] != nullptr) return;
    for (int i = 0; i < wglFunctionCount; ++i) wglTable.entries[i] = getProc(wglFunctionNames[i]);
}

void clearWglFunctions() { wglTable = WGLFunctionPtrs{}; }

void* wglProcAddress(const char* name) {
    using Fn = void* (*)(const char*);
    const auto fn = reinterpret_cast<Fn>(wglTable.entries[8]);
    return fn != nullptr ? fn(name) : nullptr;
}

void* windowLayerWglProc(const char*) { return nullptr; }

}  // namespace qk::zof
