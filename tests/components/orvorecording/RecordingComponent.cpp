// A stand-in for the editing component that writes down every call it gets, for the tests of
// the host side. It exports exactly the names of the real one (built without "Editor_Paint"
// and "Editor_WndProc" when ORVO_RECORDING_WITHOUT_PAINT is defined). Beside the log it keeps
// a text for the text messages, and it takes orders through messages of its own, which it does
// not log (see RecordingControl.hpp).
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RecordingControl.hpp"
#include "orvoedit/orvo_abi.h"

// The handle holds nothing but the host's own pointer, which goes back as the first argument of
// callbacks such as clientRectangle and setMouseCapture.
struct OrvoNativeEditor {
    void* host;
};

struct OrvoNativeSurface {
    void* host;
};

namespace {

// There is one State for the whole component, so the log, the text and both switches are shared by
// all editors: text set through one handle is read back through another.
struct State {
    OrvoCallbacks callbacks{};
    OrvoFactories factories{};
    // Each handle is allocated separately because its raw address is given to the host. Growing
    // the vector moves the unique_ptrs but not the objects, so earlier handles stay valid, and no
    // entry is removed while the component runs.
    std::vector<std::unique_ptr<OrvoNativeEditor>> editors;
    std::vector<std::unique_ptr<OrvoNativeSurface>> surfaces;
    std::vector<std::string> log;
    std::string text;
    bool consumeKeys = false;
    bool failNextPaint = false;
};

// Being a local static, the state is built on the first call, so an exported function works
// whichever one is called first.
State& state() {
    static State s;
    return s;
}

// A line of the log; a line break in a text shows as "\\n".
void log(const std::string& line) {
    std::string out;
    // Escaping keeps every entry on one line, which matters because takeLog ends each entry with a
    // real line break.
    for (const char c : line) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    state().log.push_back(std::move(out));
}

std::string number(std::intptr_t v) { return std::to_string(v); }
std::string flag(bool b) { return b ? "1" : "0"; }

#ifndef ORVO_RECORDING_WITHOUT_PAINT
std::string rect(OrvoRect r) {
    return number(r.left) + " " + number(r.top) + " " + number(r.right) + " " + number(r.bottom);
}

// The messages whose lParam is a text.
bool takesText(std::uint32_t message) {
    // Editor_WndProc reads lParam as a zero-terminated string for these messages, so add only ones
    // that carry such a pointer. ORVO_MSG_GET_TEXT stays out: its lParam is a buffer still to be
    // filled, and is logged as a number.
    return message == ORVO_MSG_INSERT_TEXT || message == ORVO_MSG_STYLE_FONT ||
           message == ORVO_MSG_SET_TEXT || message == ORVO_MSG_KEYWORDS;
}

std::intptr_t control(OrvoNativeEditor* e, std::uint32_t message, std::uintptr_t wParam,
                      std::intptr_t lParam) {
    State& s = state();
    switch (message) {
        case orvo::test::takeLog: {
            // lParam must be the address of a std::string of the caller, whose old content is
            // replaced. Entries "Editor_Tick" and "Editor_SetFocusState 1" arrive as two lines,
            // each with its line break; the log is then emptied, so the next call returns only
            // what came later.
            std::string& out = *reinterpret_cast<std::string*>(lParam);
            out.clear();
            for (const std::string& line : s.log) out += line + "\n";
            s.log.clear();
            return 0;
        }
        case orvo::test::consumeKeys:
            s.consumeKeys = wParam != 0;
            return 0;
        case orvo::test::failNextPaint:
            // Set for one paint only, whatever wParam is; consumeKeys in contrast holds until it
            // is changed.
            s.failNextPaint = true;
            return 0;
        case orvo::test::capture:
            // Calls straight into the host, which must have filled in the callbacks beforehand.
            s.callbacks.setMouseCapture(e->host, wParam != 0);
            return 0;
        default:
            return 0;
    }
}
#endif

}  // namespace

extern "C" {

ORVO_API OrvoNativeEditor* createOrvoEditor(void* hostEditor) {
    log("createOrvoEditor");
    auto& editors = state().editors;
    editors.push_back(std::make_unique<OrvoNativeEditor>(OrvoNativeEditor{hostEditor}));
    // State keeps ownership, so the host must not delete the handle.
    return editors.back().get();
}

ORVO_API OrvoNativeSurface* createOrvoSurface(void* hostSurface) {
    log("createOrvoSurface");
    auto& surfaces = state().surfaces;
    surfaces.push_back(std::make_unique<OrvoNativeSurface>(OrvoNativeSurface{hostSurface}));
    return surfaces.back().get();
}

ORVO_API OrvoCallbacks* getOrvoFuncsStruct(void) {
    log("getOrvoFuncsStruct");
    // The host writes its callbacks through this pointer; nothing here fills them in. The address
    // is the same on every call.
    return &state().callbacks;
}

ORVO_API OrvoFactories* getOrvoFactoriesStruct(void) {
    log("getOrvoFactoriesStruct");
    return &state().factories;
}

#ifndef ORVO_RECORDING_WITHOUT_PAINT
ORVO_API intptr_t Editor_WndProc(OrvoNativeEditor* editor, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam) {
    // Must stay ahead of the logging, or the tests' own orders would show up in the log they
    // inspect.
    if (message >= orvo::test::firstControl) return control(editor, message, wParam, lParam);
    // The cast makes wParam signed, so a value with all bits set is logged as -1.
    std::string line = "Editor_WndProc " + number(message) + " " + number(intptr_t(wParam)) + " ";
    if (takesText(message))
        line +=
            lParam == 0 ? "null" : "\"" + std::string(reinterpret_cast<const char*>(lParam)) + "\"";
    else
        line += number(lParam);
    log(std::move(line));
    State& s = state();
    switch (message) {
        case ORVO_MSG_SET_TEXT:
            s.text = lParam == 0 ? "" : reinterpret_cast<const char*>(lParam);
            return 0;
        case ORVO_MSG_INSERT_TEXT: {
            // A position past the end appends: 10 in a text of 4 bytes becomes 4. Without the
            // limit, insert would throw std::out_of_range.
            const std::size_t at = std::min<std::size_t>(wParam, s.text.size());
            s.text.insert(at, reinterpret_cast<const char*>(lParam));
            return 0;
        }
        case ORVO_MSG_TEXT_LENGTH:
            return static_cast<intptr_t>(s.text.size());
        case ORVO_MSG_GET_TEXT: {
            if (wParam == 0) return 0;
            // wParam is the buffer size including the final zero: with "hello" and 4, three bytes
            // are copied and 3 is returned. Size 0 has to leave earlier, since 0 - 1 would wrap to
            // a huge count.
            const std::size_t n = std::min<std::size_t>(wParam - 1, s.text.size());
            char* out = reinterpret_cast<char*>(lParam);
            std::memcpy(out, s.text.data(), n);
            out[n] = '\0';
            return static_cast<intptr_t>(n);
        }
        default:
            return 0;
    }
}

ORVO_API void Editor_Paint(OrvoNativeEditor* editor, OrvoNativeSurface* surface, OrvoRect r) {
    State& s = state();
    // Asked before logging because the answer is part of the line; any exported function the host
    // calls from inside this callback is therefore logged ahead of the paint.
    const OrvoRect client = s.callbacks.clientRectangle(editor->host);
    log("Editor_Paint " + rect(r) + " client " + rect(client) +
        (surface != nullptr ? " surface" : " no surface"));
    if (s.failNextPaint) {
        // Cleared before the throw so that the following paint succeeds. The failing paint is
        // already in the log by then.
        s.failNextPaint = false;
        throw std::runtime_error("paint failed");
    }
}
#endif

ORVO_API void Editor_KeyDown(OrvoNativeEditor*, int32_t key, bool shift, bool ctrl, bool alt,
                             bool* consumed) {
    // The three flags are written without spaces: key 65 with shift and alt gives "Editor_KeyDown
    // 65 101".
    log("Editor_KeyDown " + number(key) + " " + flag(shift) + flag(ctrl) + flag(alt));
    *consumed = state().consumeKeys;
}

ORVO_API void Editor_AddCharUTF(OrvoNativeEditor*, const char* bytes, uint32_t length,
                                bool doubleByte) {
    std::string line = "Editor_AddCharUTF";
    for (uint32_t i = 0; i < length; ++i) {
        char hex[8];
        // The cast stops a negative char from being sign-extended, which would print C3 as
        // FFFFFFC3. Exactly length bytes are read, so no final zero is needed; bytes C3 A9 give
        // "Editor_AddCharUTF C3 A9 2 0" when doubleByte is false.
        std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(bytes[i]));
        line += hex;
    }
    log(line + " " + number(length) + " " + flag(doubleByte));
}

ORVO_API void Editor_ButtonDown(OrvoNativeEditor*, OrvoPoint p, uint32_t time, bool shift,
                                bool ctrl, bool alt) {
    log("Editor_ButtonDown " + number(p.x) + " " + number(p.y) + " " + number(time) + " " +
        flag(shift) + flag(ctrl) + flag(alt));
}

ORVO_API void Editor_ButtonUp(OrvoNativeEditor*, OrvoPoint p, uint32_t time, bool ctrl) {
    log("Editor_ButtonUp " + number(p.x) + " " + number(p.y) + " " + number(time) + " " +
        flag(ctrl));
}

ORVO_API void Editor_ButtonMove(OrvoNativeEditor*, OrvoPoint p) {
    log("Editor_ButtonMove " + number(p.x) + " " + number(p.y));
}

ORVO_API void Editor_Tick(OrvoNativeEditor*) { log("Editor_Tick"); }

ORVO_API void Editor_SetFocusState(OrvoNativeEditor*, bool focused) {
    log("Editor_SetFocusState " + flag(focused));
}

// Generates an exported function that logs its own name and returns 0, so a name added to the list
// under this macro needs no code here.
#define RECORDING_INERT(name)                            \
    ORVO_API intptr_t Editor_##name(OrvoNativeEditor*) { \
        log("Editor_" #name);                            \
        return 0;                                        \
    }
// Expands to nothing: names listed under this macro get no generated body and need a definition
// written by hand.
#define RECORDING_CALLED(name)
ORVO_EDITOR_FUNCTIONS(RECORDING_INERT, RECORDING_CALLED)
#undef RECORDING_INERT
#undef RECORDING_CALLED

}  // extern "C"
