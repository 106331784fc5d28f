/*
 * Connects the toolkit to the editing component, which is loaded at run time. configureOrvoLoader
 * has to run before loadOrvo, because it gives the loader record its file names and its bind and
 * clear functions. bindOrvo then fills one table of function pointers and writes the host's
 * callbacks into the component. Calls go out from the OrvoEditor methods through that table; calls
 * come back through lambdas that cast their void* to the host editor or surface and forward to its
 * virtual methods. The table, the current renderer and the live surface list are function-local
 * statics shared by these parts.
 */
#include "qk/lumera/Orvo.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "dynload/util/loader.hpp"
#include "qk/lumera/widgets/CodeEditor.hpp"

namespace qk::lumera {

namespace {

OrvoFunctions& bound() {
    static OrvoFunctions functions;
    return functions;
}

// Returns the slot itself by reference, so that OrvoRendererScope can assign it. It is null while
// no scope is alive.
GuiRenderer*& currentRenderer() {
    static GuiRenderer* renderer = nullptr;
    return renderer;
}

// Linking and unlinking change the list under liveListLock. firstLiveSurface and lastLiveSurface
// read it without locking, so a caller that walks the list has to hold the lock for the whole
// walk.
LiveList<OrvoSurface>& liveSurfaces() {
    static LiveList<OrvoSurface> list;
    return list;
}

// A callback's body with every error caught: the component is C and cannot take one, so the
// error becomes one line on standard error and the callback answers neutral.
template <class R, class F>
R guarded(const char* entry, R neutral, F&& f) noexcept {
    // The function is noexcept, so an error that got past these handlers would end the program. R
    // comes from the type of neutral alone, and the result of f is converted to it.
    try {
        return f();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvoedit callback %s failed: %s\n", entry, e.what());
    } catch (...) {
        std::fprintf(stderr, "orvoedit callback %s failed\n", entry);
    }
    return neutral;
}

template <class F>
void guardedVoid(const char* entry, F&& f) noexcept {
    // The 0 is a dummy: it gives guarded a value type, so that callbacks without a result share
    // the same handlers.
    guarded(entry, 0, [&] {
        f();
        return 0;
    });
}

// The pointer must have been turned into void* from exactly OrvoEditor* (OrvoSurface* for the next
// function). A void* made from a derived pointer could differ in address, and the cast back would
// not notice.
OrvoEditor& editorOf(void* host) { return *static_cast<OrvoEditor*>(host); }
OrvoSurface& surfaceOf(void* host) { return *static_cast<OrvoSurface*>(host); }

// The byte as a one-character text, measured.
std::int32_t charWidth(void* s, char c) {
    // The address of the parameter is good for this call only, and no zero byte follows it, so the
    // length of 1 has to go with it.
    return guarded("53", 0, [&] { return surfaceOf(s).textWidth(&c, 1); });
}

}  // namespace

// Loading ------------------------------------------------------------------------------------

dynload::GenericLoader& orvoLoader() {
    static dynload::GenericLoader record;
    return record;
}

void configureOrvoLoader() {
    dynload::GenericLoader& r = orvoLoader();
    r.windowsNames = "OrvoEdit.dll";
    // A bare name: the system's search, and the executable's run path, find it; the working
    // folder is never searched.
    r.linuxNames = "liborvoedit.so";
    r.macNames = "liborvoedit.dylib";
    // The record calls these two back: bindOrvo with the opened library, clearOrvo to drop the
    // pointers.
    r.bindFunction = bindOrvo;
    r.clearFunction = clearOrvo;
}

void loadOrvo() { orvoLoader().load(); }

const OrvoFunctions& orvo() { return bound(); }

void bindOrvo(dynload::SharedLib& lib) {
    // Filled locally, so an error on any line below leaves bound() as it was.
    OrvoFunctions t;
    t.createOrvoEditor = dynload::procAs<OrvoCreateEditorFn>(lib, "createOrvoEditor");
    t.createOrvoSurface = dynload::procAs<OrvoCreateSurfaceFn>(lib, "createOrvoSurface");
    t.getOrvoFuncsStruct = dynload::procAs<OrvoGetFuncsStructFn>(lib, "getOrvoFuncsStruct");
    t.getOrvoFactoriesStruct =
        dynload::procAs<OrvoGetFactoriesStructFn>(lib, "getOrvoFactoriesStruct");
// The exported name is the field name with a prefix: the field Paint is looked up as
// "Editor_Paint". The macro serves both kinds of list entry, since decltype takes the pointer type
// from the field.
#define QK_ORVO_BIND(name) t.name = dynload::procAs<decltype(t.name)>(lib, "Editor_" #name);
    ORVO_EDITOR_FUNCTIONS(QK_ORVO_BIND, QK_ORVO_BIND)
#undef QK_ORVO_BIND
    OrvoCallbacks* callbacks = t.getOrvoFuncsStruct();
    OrvoFactories* factories = t.getOrvoFactoriesStruct();
    // Both tables are checked before either is written, so a refused component keeps its own
    // entries untouched.
    if (callbacks == nullptr || factories == nullptr)
        throw dynload::DynLoadException("The editing component " + lib.name() +
                                        " handed out no callback table");
    *callbacks = hostCallbacks();
    *factories = hostFactories();
    bound() = t;
}

// Every pointer returns to null. The OrvoEditor methods don't check for that, so none may be
// called until the next successful bind.
void clearOrvo() noexcept { bound() = OrvoFunctions{}; }

// The renderer --------------------------------------------------------------------------------

GuiRenderer* orvoRenderer() noexcept { return currentRenderer(); }

OrvoRendererScope::OrvoRendererScope(GuiRenderer& r) noexcept { currentRenderer() = &r; }

// Clears the slot instead of restoring an earlier renderer, so scopes must not be nested: the
// outer one would go on without a renderer.
OrvoRendererScope::~OrvoRendererScope() { currentRenderer() = nullptr; }

// Tables --------------------------------------------------------------------------------------

OrvoCallbacks hostCallbacks() noexcept {
    // The lambdas capture nothing, which lets them convert to plain function pointers; whatever
    // they need arrives through the void*. Entries the host has no use for still get a stub with a
    // fixed answer, so no slot stays null.
    OrvoCallbacks t{};
    t.editor0 = [](void*) {};
    t.editor1 = [](void*) {};
    t.clientRectangle = [](void* e) {
        return guarded("2", OrvoRect{0, 0, 0, 0}, [&] { return editorOf(e).clientRectangle(); });
    };
    t.editor3 = [](void*, intptr_t) {};
    t.editor4 = [](void*) {};
    t.editor5 = [](void*) {};
    t.editor6 = [](void*) {};
    t.editor7 = [](void*, intptr_t, intptr_t) { return false; };
    t.editor8 = [](void*) {};
    t.editor9 = [](void*) {};
    t.editor10 = [](void*) {};
    t.editor11 = [](void*) { return true; };
    t.editor12 = [](void*) {};
    t.editor13 = [](void*) {};
    t.editor14 = [](void*) {};
    t.editor15 = [](void*, intptr_t) {};
    t.editor16 = [](void*) -> intptr_t { return -1; };
    t.notify = [](void*, OrvoNotification) {};
    t.editor18 = [](void*, OrvoPoint, bool, bool, bool) {};
    t.editor19 = [](void*) {};
    t.editor20 = [](void*, intptr_t, intptr_t) -> intptr_t { return -1; };
    t.editor21 = [](void*, intptr_t) {};
    t.editor22 = [](void*, intptr_t) {};
    t.editor23 = [](void*, intptr_t, intptr_t, intptr_t, intptr_t) -> intptr_t { return 0; };
    t.editor24 = [](void*) {};
    t.editor25 = [](void*, intptr_t) {};
    t.editor26 = [](void*, intptr_t) -> intptr_t { return 0; };
    t.setMouseCapture = [](void* e, bool on) {
        guardedVoid("27", [&] { editorOf(e).setMouseCapture(on); });
    };
    t.hasMouseCapture = [](void* e) {
        return guarded("28", false, [&] { return editorOf(e).hasMouseCapture(); });
    };
    t.editor29 = [](void*, intptr_t, intptr_t, intptr_t, intptr_t) { return true; };
    t.editor30 = [](void*, intptr_t) { return true; };
    t.editor31 = [](void*, intptr_t, intptr_t, intptr_t) -> intptr_t { return 0; };

    t.release = [](void* s) { guardedVoid("32", [&] { surfaceOf(s).release(); }); };
    t.initialised = [](void*) { return true; };
    t.surface34 = [](void*, OrvoColour) {};
    // At 72 pixels per inch a point is one pixel. The next entry uses the same 72, so change both
    // together.
    t.pixelsPerInch = [](void*) -> int32_t { return 72; };
    t.pixelsForPoints = [](void*, int32_t points) -> int32_t {
        // Adding 36, half the divisor, rounds to nearest: 10 points give (720 + 36) / 72 = 10. The
        // product is taken in 64 bits because a large int32_t times 72 would overflow.
        return static_cast<int32_t>((std::int64_t{points} * 72 + 36) / 72);
    };
    t.surface37 = [](void*, int32_t, int32_t) {};
    t.surface38 = [](void*, int32_t, int32_t) {};
    t.surface39 = [](void*, intptr_t, intptr_t, intptr_t, intptr_t) {};
    // The second colour is dropped, which makes this entry act like fillRectangle below.
    t.fillRectangle2 = [](void* s, OrvoRect r, OrvoColour c1, OrvoColour) {
        guardedVoid("40", [&] { surfaceOf(s).fillRectangle(r, c1); });
    };
    t.fillRectangle = [](void* s, OrvoRect r, OrvoColour c) {
        guardedVoid("41", [&] { surfaceOf(s).fillRectangle(r, c); });
    };
    t.surface42 = [](void*, OrvoRect, void*) {};
    t.surface43 = [](void*, OrvoRect, OrvoColour, OrvoColour) {};
    // Only the rectangle, the fill and its alpha are passed on; the unnamed arguments have no
    // effect.
    t.alphaRectangle = [](void* s, OrvoRect r, int32_t, OrvoColour fill, int32_t alpha, OrvoColour,
                          int32_t, int32_t) {
        guardedVoid("44", [&] { surfaceOf(s).alphaRectangle(r, fill, alpha); });
    };
    t.surface45 = [](void*, OrvoRect, intptr_t, intptr_t) {};
    t.surface46 = [](void*, OrvoRect, intptr_t, intptr_t, intptr_t) {};
    t.surface47 = [](void*, OrvoRect, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {};
    // The OrvoFont is dropped here and in the text and measuring entries below, so the surface
    // itself settles which font it draws and measures with.
    t.drawTextOpaque = [](void* s, OrvoRect r, OrvoFont, int32_t baseline, const char* text,
                          int32_t length, OrvoColour fore, OrvoColour back) {
        guardedVoid("48",
                    [&] { surfaceOf(s).drawTextOpaque(r, baseline, text, length, fore, back); });
    };
    t.drawTextClipped = [](void* s, OrvoRect r, OrvoFont, int32_t baseline, const char* text,
                           int32_t length, OrvoColour fore, OrvoColour back) {
        guardedVoid("49", [&] {
            OrvoSurface& surface = surfaceOf(s);
            // The background has to come first, or it would cover the text. Both steps share one
            // guard, so a failed fill skips the text too.
            surface.fillRectangle(r, back);
            surface.drawTextTransparent(r, baseline, text, length, fore);
        });
    };
    t.drawTextTransparent = [](void* s, OrvoRect r, OrvoFont, int32_t baseline, const char* text,
                               int32_t length, OrvoColour fore) {
        guardedVoid("50",
                    [&] { surfaceOf(s).drawTextTransparent(r, baseline, text, length, fore); });
    };
    // There is no neutral answer here: after an error, positions holds whatever was written before
    // it.
    t.measureWidths = [](void* s, OrvoFont, const char* text, int32_t length, int32_t* positions) {
        guardedVoid("51", [&] { surfaceOf(s).measureWidths(text, length, positions); });
    };
    t.textWidth = [](void* s, OrvoFont, const char* text, int32_t length) {
        return guarded("52", 0, [&] { return surfaceOf(s).textWidth(text, length); });
    };
    t.charWidth = [](void* s, OrvoFont, char c) { return charWidth(s, c); };
    t.ascent = [](void* s, OrvoFont) {
        return guarded("54", 0, [&] { return surfaceOf(s).ascent(); });
    };
    t.descent = [](void* s, OrvoFont) {
        return guarded("55", 0, [&] { return surfaceOf(s).descent(); });
    };
    t.internalLeading = [](void*, OrvoFont) -> int32_t { return 0; };
    t.externalLeading = [](void*, OrvoFont) -> int32_t { return 0; };
    t.height = [](void* s, OrvoFont) {
        return guarded("58", 0, [&] { return surfaceOf(s).height(); });
    };
    // The width of 'n' stands in for the average.
    t.averageCharWidth = [](void* s, OrvoFont) { return charWidth(s, 'n'); };
    t.setClip = [](void* s, OrvoRect r) { guardedVoid("60", [&] { surfaceOf(s).setClip(r); }); };
    t.surface61 = [](void*) {};
    t.surface62 = [](void*, intptr_t) {};
    t.surface63 = [](void*, intptr_t) {};
    return t;
}

OrvoFactories hostFactories() noexcept {
    OrvoFactories f{};
    // Cells come from the C allocator: the component may hold them as long as it likes.
    f.allocCell = [] { return static_cast<void**>(std::calloc(1, sizeof(void*))); };
    // Pairs with the calloc above, so a cell must not be released with delete.
    f.freeCell = [](void** cell) { std::free(cell); };
    f.createSurface = []() -> void* {
        // The cast makes R a void*; a bare nullptr would make it std::nullptr_t. The component
        // gets null when allocation raises.
        return guarded("createSurface", static_cast<void*>(nullptr), [] {
            // Goes through OrvoSurface* first because surfaceOf casts the void* back to that type.
            return static_cast<void*>(static_cast<OrvoSurface*>(LumeraSurface::allocate(false)));
        });
    };
    f.releaseSurface = [](void* s) {
        guardedVoid("releaseSurface", [&] { surfaceOf(s).release(); });
    };
    return f;
}

// Editors -------------------------------------------------------------------------------------

void OrvoEditor::createNativeEditor() {
    // Here this is an OrvoEditor*, the type editorOf expects back. The component must be bound by
    // now, and the methods below pass on the nativeEditor set here.
    nativeEditor = bound().createOrvoEditor(static_cast<void*>(this));
}

std::intptr_t OrvoEditor::WndProc(std::uint32_t message, std::uintptr_t wParam,
                                  std::intptr_t lParam) {
    return bound().WndProc(nativeEditor, message, wParam, lParam);
}

void OrvoEditor::KeyDown(std::int32_t key, bool shift, bool ctrl, bool alt, bool* consumed) {
    bound().KeyDown(nativeEditor, key, shift, ctrl, alt, consumed);
}

void OrvoEditor::AddCharUTF(const char* bytes, std::uint32_t length, bool doubleByte) {
    bound().AddCharUTF(nativeEditor, bytes, length, doubleByte);
}

void OrvoEditor::ButtonDown(OrvoPoint point, std::uint32_t time, bool shift, bool ctrl, bool alt) {
    bound().ButtonDown(nativeEditor, point, time, shift, ctrl, alt);
}

void OrvoEditor::ButtonUp(OrvoPoint point, std::uint32_t time, bool ctrl) {
    bound().ButtonUp(nativeEditor, point, time, ctrl);
}

void OrvoEditor::ButtonMove(OrvoPoint point) { bound().ButtonMove(nativeEditor, point); }

void OrvoEditor::Tick() { bound().Tick(nativeEditor); }

void OrvoEditor::SetFocusState(bool focused) { bound().SetFocusState(nativeEditor, focused); }

// Surfaces draw with orvoRenderer(), so the caller keeps an OrvoRendererScope alive around this
// call; otherwise the drawing entries do nothing.
void OrvoEditor::Paint(OrvoNativeSurface* surface, OrvoRect rect) {
    bound().Paint(nativeEditor, surface, rect);
}

// Surfaces ------------------------------------------------------------------------------------

std::recursive_mutex& liveListLock() noexcept {
    // Recursive, so a thread that already holds it, for instance during a walk, can still link or
    // unlink a surface.
    static std::recursive_mutex lock;
    return lock;
}

OrvoSurface* firstLiveSurface() noexcept { return liveSurfaces().first; }
OrvoSurface* lastLiveSurface() noexcept { return liveSurfaces().last; }

void OrvoSurface::linkInstance() {
    const std::lock_guard guard(liveListLock());
    // The surface must not be in the list yet: linking the last one again would make its prev and
    // next point to itself.
    liveSurfaces().linkLast(*this);
}

void OrvoSurface::unlinkInstance() {
    const std::lock_guard guard(liveListLock());
    liveSurfaces().unlink(*this);
}

void OrvoSurface::initSurface(bool withNative) {
    // Linking comes first, so the surface is already in the live list while createNativeSurface
    // runs.
    linkInstance();
    if (withNative) createNativeSurface();
}

}  // namespace qk::lumera
