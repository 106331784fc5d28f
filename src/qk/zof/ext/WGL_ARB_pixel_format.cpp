/*
 * Looks up the pixel-format entry points of the current WGL context and calls the chooser among
 * them. Registration files the check under the extension's id, the check loads the entry, and the
 * wrapper later reads the function from the handle by that same id.
 */
#include "qk/zof/ext/WGL_ARB_pixel_format.hpp"

#include <string>

#include "qk/zof/GLWrap.hpp"
#include "qk/zof/ext/WGL_EXT_extensions_string.hpp"

namespace qk::zof {

void registerArbPixelFormat() { registerExtensionCheck(wglArbPixelFormatId, checkArbPixelFormat); }

bool checkArbPixelFormat(GL gl) {
    return checkExtension(gl, wglArbPixelFormatId, loadArbPixelFormat);
}

std::vector<void*> loadArbPixelFormat(GL gl) {
    std::vector<void*> entry(3, nullptr);
    std::string list;
    ExtensionScope({wglExtExtensionsStringId}, gl).run([&] {
        // Copied while the scope is open. Without the list extension, or with a null answer, the
        // list stays empty and the search below fails.
        if (const char* text = wglGetExtensionsStringEXT(gl)) list = text;
    });
    if (list.find("WGL_ARB_pixel_format") != std::string::npos) {
        const char* names[3] = {"wglChoosePixelFormatARB", "wglGetPixelFormatAttribfvARB",
                                "wglGetPixelFormatAttribivARB"};
        for (int i = 0; i < 3; ++i) {
            entry[i] = wglProcAddress(names[i]);
            if (entry[i] == nullptr) break;
        }
    }
    // The first pointer stands for the whole extension, so one missing function withdraws all
    // three.
    if (entry[0] == nullptr || entry[1] == nullptr || entry[2] == nullptr) entry[0] = nullptr;
    return entry;
}

win32::BOOL wglChoosePixelFormatARB(GL gl, win32::HDC dc, const int* intAttributes,
                                    const win32::FLOAT* floatAttributes, win32::UINT maxFormats,
                                    int* formats, win32::UINT* count) {
    using Fn = win32::BOOL (*)(win32::HDC, const int*, const win32::FLOAT*, win32::UINT, int*,
                               win32::UINT*);
    // Index 0 matches the order of names in loadArbPixelFormat.
    const auto fn = reinterpret_cast<Fn>(gl.handle->extensions[wglArbPixelFormatId][0]);
    return checkedCall(gl, "wglChoosePixelFormat", fn, dc, intAttributes, floatAttributes,
                       maxFormats, formats, count);
}

}  // namespace qk::zof
