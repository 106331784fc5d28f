// The library's exported names: the four entry points and the 155 editor functions. Each
// catches everything, since an exception must never cross into the host.
#include <memory>
#include <vector>

#include "Editor.hpp"
#include "Host.hpp"
#include "orvo_abi.h"

// What the host holds for an editor: createOrvoEditor returns its address, and every Editor_
// function takes that address back to reach the Editor inside.
struct OrvoNativeEditor {
    explicit OrvoNativeEditor(void* host) : editor(host) {}
    orvo::Editor editor;
};

// Keeps just the host's own surface pointer, which Editor_Paint takes out again before it calls
// the editor.
struct OrvoNativeSurface {
    void* host;
};

namespace {

// The host never destroys what it creates here: editors and surfaces live until the library
// is unloaded.
struct Registry {
    // Held through unique_ptr so that a growing vector moves the pointers and not the editors, and
    // the addresses the host already holds stay valid.
    std::vector<std::unique_ptr<OrvoNativeEditor>> editors;
    std::vector<std::unique_ptr<OrvoNativeSurface>> surfaces;
};

// The one registry, built at the first create call.
Registry& registry() {
    static Registry r;
    return r;
}

// Runs f and drops whatever it throws. What f had already changed stays changed, so a caller that
// wants a result must set a fallback value before the call.
template <class F>
void guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

}  // namespace

extern "C" {

ORVO_API OrvoNativeEditor* createOrvoEditor(void* hostEditor) {
    try {
        auto& editors = registry().editors;
        // If the vector cannot grow, the temporary unique_ptr frees the new editor and the host
        // gets null.
        editors.push_back(std::make_unique<OrvoNativeEditor>(hostEditor));
        return editors.back().get();
    } catch (...) {
        return nullptr;
    }
}

ORVO_API OrvoNativeSurface* createOrvoSurface(void* hostSurface) {
    try {
        auto& surfaces = registry().surfaces;
        surfaces.push_back(std::make_unique<OrvoNativeSurface>(OrvoNativeSurface{hostSurface}));
        return surfaces.back().get();
    } catch (...) {
        return nullptr;
    }
}

// Hands out the address of the table itself, so what the host writes there is what the wrappers in
// Host.cpp read.
ORVO_API OrvoCallbacks* getOrvoFuncsStruct(void) { return &orvo::hostCallbacks(); }

ORVO_API OrvoFactories* getOrvoFactoriesStruct(void) { return &orvo::hostFactories(); }

ORVO_API intptr_t Editor_WndProc(OrvoNativeEditor* editor, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) {
    if (editor == nullptr) return 0;
    try {
        return editor->editor.message(message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

ORVO_API void Editor_KeyDown(OrvoNativeEditor* editor, int32_t key, bool shift, bool ctrl, bool alt,
                             bool* consumed) {
    (void)alt;
    // Stays false for a null editor or a throwing keyDown, so the host is told that the key was
    // not taken.
    bool taken = false;
    if (editor != nullptr) guarded([&] { taken = editor->editor.keyDown(key, shift, ctrl); });
    if (consumed != nullptr) *consumed = taken;
}

ORVO_API void Editor_AddCharUTF(OrvoNativeEditor* editor, const char* bytes, uint32_t length,
                                bool doubleByte) {
    (void)doubleByte;
    if (editor != nullptr) guarded([&] { editor->editor.addChars(bytes, length); });
}

ORVO_API void Editor_ButtonDown(OrvoNativeEditor* editor, OrvoPoint point, uint32_t time,
                                bool shift, bool ctrl, bool alt) {
    (void)ctrl;
    (void)alt;
    if (editor != nullptr) guarded([&] { editor->editor.buttonDown(point, time, shift); });
}

ORVO_API void Editor_ButtonUp(OrvoNativeEditor* editor, OrvoPoint point, uint32_t time, bool ctrl) {
    (void)time;
    (void)ctrl;
    if (editor != nullptr) guarded([&] { editor->editor.buttonUp(point); });
}

ORVO_API void Editor_ButtonMove(OrvoNativeEditor* editor, OrvoPoint point) {
    if (editor != nullptr) guarded([&] { editor->editor.buttonMove(point); });
}

// The caret does not blink and nothing else is timed.
ORVO_API void Editor_Tick(OrvoNativeEditor* editor) { (void)editor; }

ORVO_API void Editor_SetFocusState(OrvoNativeEditor* editor, bool focused) {
    // Not guarded, as setFocus is noexcept and just stores the flag.
    if (editor != nullptr) editor->editor.setFocus(focused);
}

ORVO_API void Editor_Paint(OrvoNativeEditor* editor, OrvoNativeSurface* surface, OrvoRect rect) {
    if (editor == nullptr || surface == nullptr) return;
    guarded([&] { editor->editor.paint(surface->host, rect); });
}

// The functions the host binds but never calls.
#define ORVO_DEFINE_INERT_(name)                                \
    ORVO_API intptr_t Editor_##name(OrvoNativeEditor* editor) { \
        (void)editor;                                           \
        return 0;                                               \
    }
#define ORVO_DEFINE_NONE_(name)
// The list names each function through one of the two macros. The first makes a stub that answers
// 0; the second expands to nothing, which leaves room for the definitions written out above. A
// name must not have both, or it would be defined twice.
ORVO_EDITOR_FUNCTIONS(ORVO_DEFINE_INERT_, ORVO_DEFINE_NONE_)
#undef ORVO_DEFINE_INERT_
#undef ORVO_DEFINE_NONE_

}  // extern "C"
