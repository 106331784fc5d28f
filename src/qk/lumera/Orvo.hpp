#pragma once
// The binding of the outside editing component that the code editor widget drives
// (liborvoedit.so, "OrvoEdit.dll" on Windows): the loader record, the bound entry points and
// editor functions, the callback and factory tables the host writes into the component, the
// two host object kinds the component calls back into, the live surface list and the renderer
// the surfaces draw with while an editor paints.
//
// The component holds plain pointers to host objects for as long as it lives (until the
// library is unloaded), so every host object handed to it is owned by the binding, not by a
// widget: editors and surfaces are never freed while the program runs (surfaces go back to a
// pool and are reused). The concrete classes, LumeraEditor and LumeraSurface, live with the
// widget (qk/lumera/widgets/CodeEditor.hpp).
//
// Everything here runs on the GUI thread. Callbacks from the component never let an error
// out: they catch it, write one line to standard error and give a neutral answer.
#include <cstdint>
#include <mutex>

#include "orvoedit/orvo_abi.h"

namespace dynload {
struct GenericLoader;
class SharedLib;
}  // namespace dynload

namespace qk::lumera {

class GuiRenderer;

// The entry points and editor functions, as bound. The nine the host calls have their types;
// the 146 others are bound by name (a missing one fails the load like any other) but never
// called, so they keep the inert shape.
struct OrvoFunctions {
    OrvoCreateEditorFn createOrvoEditor = nullptr;
    OrvoCreateSurfaceFn createOrvoSurface = nullptr;
    OrvoGetFuncsStructFn getOrvoFuncsStruct = nullptr;
    OrvoGetFactoriesStructFn getOrvoFactoriesStruct = nullptr;
#define QK_ORVO_INERT_FIELD(name) OrvoInertFn name = nullptr;
#define QK_ORVO_CALLED_FIELD(name) Orvo##name##Fn name = nullptr;
    ORVO_EDITOR_FUNCTIONS(QK_ORVO_INERT_FIELD, QK_ORVO_CALLED_FIELD)
#undef QK_ORVO_INERT_FIELD
#undef QK_ORVO_CALLED_FIELD
};

// The component's loader record: "OrvoEdit.dll" on Windows, "liborvoedit.so" on Linux, found
// through the system's library path and the executable's run path, never in the working
// folder. Configured by configureOrvoLoader.
dynload::GenericLoader& orvoLoader();
// Names, binding and clearing of the record; the widget library's start-up runs it.
void configureOrvoLoader();
// Loads and binds the component unless it is loaded; raises the loader's errors.
void loadOrvo();
// The bound functions; all null while the component is not loaded.
const OrvoFunctions& orvo();

// Binds every entry point and editor function of lib into a table of its own and writes the
// host's callbacks into the component's tables; only when all of that succeeded does the
// result become orvo(). A missing name raises SharedLibProcLoadException naming it and lib.
void bindOrvo(dynload::SharedLib& lib);
void clearOrvo() noexcept;

// The 64 callbacks and 4 factories the host writes into the component.
OrvoCallbacks hostCallbacks() noexcept;
OrvoFactories hostFactories() noexcept;

// The renderer the surfaces draw with: set only while a code editor paints. Without one the
// drawing entries do nothing; measuring works regardless.
GuiRenderer* orvoRenderer() noexcept;
// Sets the renderer for its lifetime and clears it after, also when painting raises.
class OrvoRendererScope {
public:
    explicit OrvoRendererScope(GuiRenderer& r) noexcept;
    ~OrvoRendererScope();
    OrvoRendererScope(const OrvoRendererScope&) = delete;
    OrvoRendererScope& operator=(const OrvoRendererScope&) = delete;
};

// The host side of a component editor.
class OrvoEditor {
public:
    OrvoEditor() = default;
    OrvoEditor(const OrvoEditor&) = delete;
    OrvoEditor& operator=(const OrvoEditor&) = delete;
    virtual ~OrvoEditor() = default;

    // nativeEditor = the component's editor for this object.
    virtual void createNativeEditor();

    // The callbacks that answer something of the editor's own (entries 2, 27, 28).
    virtual OrvoRect clientRectangle() = 0;
    virtual void setMouseCapture(bool captured) = 0;
    virtual bool hasMouseCapture() = 0;

    // The nine functions the host calls, passed through with nativeEditor first.
    std::intptr_t WndProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void KeyDown(std::int32_t key, bool shift, bool ctrl, bool alt, bool* consumed);
    void AddCharUTF(const char* bytes, std::uint32_t length, bool doubleByte);
    void ButtonDown(OrvoPoint point, std::uint32_t time, bool shift, bool ctrl, bool alt);
    void ButtonUp(OrvoPoint point, std::uint32_t time, bool ctrl);
    void ButtonMove(OrvoPoint point);
    void Tick();
    void SetFocusState(bool focused);
    void Paint(OrvoNativeSurface* surface, OrvoRect rect);

    OrvoNativeEditor* nativeEditor = nullptr;
};

// The host side of a component drawing surface. While live it is in the live surface list.
class OrvoSurface {
public:
    OrvoSurface() = default;
    OrvoSurface(const OrvoSurface&) = delete;
    OrvoSurface& operator=(const OrvoSurface&) = delete;
    virtual ~OrvoSurface() = default;

    // Appends to, or removes from, the live surface list; removal clears the links.
    virtual void linkInstance();
    virtual void unlinkInstance();
    // Links the surface, with a component surface when withNative.
    virtual void initSurface(bool withNative);
    virtual void createNativeSurface() = 0;
    // Entry 32: unlinks the surface and gives it back for reuse.
    virtual void release() = 0;

    // The surface callbacks that do something (entries 40 to 60).
    virtual void fillRectangle(OrvoRect rect, OrvoColour colour) = 0;
    virtual void alphaRectangle(OrvoRect rect, OrvoColour fill, std::int32_t fillAlpha) = 0;
    virtual void drawTextOpaque(OrvoRect rect, std::int32_t baselineY, const char* text,
                                std::int32_t length, OrvoColour fore, OrvoColour back) = 0;
    virtual void drawTextTransparent(OrvoRect rect, std::int32_t baselineY, const char* text,
                                     std::int32_t length, OrvoColour fore) = 0;
    virtual void measureWidths(const char* text, std::int32_t length, std::int32_t* positions) = 0;
    virtual std::int32_t textWidth(const char* text, std::int32_t length) = 0;
    virtual std::int32_t ascent() = 0;
    virtual std::int32_t descent() = 0;
    virtual std::int32_t height() = 0;
    virtual void setClip(OrvoRect rect) = 0;

    OrvoSurface* prev = nullptr;
    OrvoSurface* next = nullptr;
    OrvoNativeSurface* nativeSurface = nullptr;
};

// A live list: objects linked through their own prev and next fields, between first and last.
// Unlinking clears the node's links; a node that is not in the list changes nothing.
template <class T>
struct LiveList {
    T* first = nullptr;
    T* last = nullptr;

    void linkLast(T& node) noexcept {
        node.prev = last;
        node.next = nullptr;
        if (last != nullptr)
            last->next = &node;
        else
            first = &node;
        last = &node;
    }

    void unlink(T& node) noexcept {
        if (node.prev == nullptr && first != &node) return;
        if (node.prev != nullptr)
            node.prev->next = node.next;
        else
            first = node.next;
        if (node.next != nullptr)
            node.next->prev = node.prev;
        else
            last = node.prev;
        node.prev = node.next = nullptr;
    }
};

// The live surface list, first to last.
OrvoSurface* firstLiveSurface() noexcept;
OrvoSurface* lastLiveSurface() noexcept;

// The class-wide lock of the editors, which guards both live lists.
std::recursive_mutex& liveListLock() noexcept;

}  // namespace qk::lumera
