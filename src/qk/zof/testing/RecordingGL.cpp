/*
 * Stands in for OpenGL, GLU and WGL by logging calls and answering them from values set
 * beforehand. install() saves the three function tables and refills them from proc(), whose map
 * leads from a name to a recording function. That function asks active() for the recorder, passes
 * it the call through record() and then answers from the recorder's stored state. The newest
 * recorder is the active one and its destructor brings back the one before, so recorders must end
 * in reverse order of their making.
 */
#include "qk/zof/testing/RecordingGL.hpp"

#include <cstring>
#include <type_traits>

#include "qk/zof/Common.hpp"
#include "qk/zof/platform/Win32.hpp"

namespace qk::zof {

namespace {

// The recorder that receives the calls, null when there is none; the recording functions are plain
// functions and have no other way to find it.
RecordingGL* activeRecorder = nullptr;

// What pointer-returning calls (gluNewQuadric, ...) hand out: an address nobody reads.
char fakeObject[16];

template <class... P>
std::string argumentText(const P&... args) {
    std::string text = "(";
    bool first = true;
    // Unused when the call has no arguments; the text is then "()".
    [[maybe_unused]] const auto one = [&](const auto& a) {
        if (!first) text += ", ";
        first = false;
        detail::appendArgument(text, a);
    };
    (one(args), ...);
    text += ')';
    return text;
}

template <class T>
RecordingGL::Argument argumentValue(const T& v) {
    RecordingGL::Argument a;
    // Function pointers are tested first: they count as pointers too, but static_cast cannot turn
    // them into a data pointer.
    if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>)
        a.pointer = reinterpret_cast<const void*>(v);
    else if constexpr (std::is_pointer_v<T>)
        a.pointer = static_cast<const void*>(v);
    else if constexpr (std::is_floating_point_v<T>)
        a.real = static_cast<double>(v);
    else
        a.integer = static_cast<std::int64_t>(v);
    return a;
}

template <class... P>
std::vector<RecordingGL::Argument> argumentValues(const P&... args) {
    // A braced list is evaluated from left to right, so the values keep the order of the
    // arguments.
    return {argumentValue(args)...};
}

template <class R, class... P>
R recordCall(const char* name, const P&... args) {
    RecordingGL* r = RecordingGL::active();
    // Recorded before the result is read, so a hook run by record() can still set what this very
    // call returns.
    if (r != nullptr) r->record(name, argumentText(args...), argumentValues(args...));
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_pointer_v<R>) {
        return r != nullptr ? reinterpret_cast<R>(fakeObject) : nullptr;
    } else {
        return r != nullptr ? static_cast<R>(r->resultOf(name)) : R{};
    }
}

// Puts a comma before the arguments only when there are some: (a, b) becomes ", a, b" and ()
// becomes nothing, which keeps the generated call valid for functions without parameters.
#define QK_ZOF_COMMA_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
#define X(R, N, P, A) \
    R recorded_##N P { return recordCall<R>(#N QK_ZOF_COMMA_ARGS A); }
#include "qk/zof/GLFunctionList.inc"
#include "qk/zof/GLUFunctionList.inc"
#undef X
#undef QK_ZOF_COMMA_ARGS

GLenum answerGetError() {
    RecordingGL* r = RecordingGL::active();
    if (r == nullptr) return 0;
    // Logged under the bare name, which log() uses to leave these calls out on request.
    r->record("GetError", "()");
    return r->takeError();
}

const GLubyte* answerGetString(GLenum name) {
    RecordingGL* r = RecordingGL::active();
    if (r == nullptr) return nullptr;
    r->record("GetString", argumentText(name), argumentValues(name));
    return reinterpret_cast<const GLubyte*>(r->string(name));
}

const GLubyte* answerErrorString(GLenum error) {
    RecordingGL* r = RecordingGL::active();
    if (r == nullptr) return nullptr;
    r->record("gluErrorString", argumentText(error), argumentValues(error));
    return reinterpret_cast<const GLubyte*>(r->errorText(error));
}

const GLubyte* answerGluGetString(GLenum name) {
    RecordingGL* r = RecordingGL::active();
    if (r == nullptr) return nullptr;
    r->record("gluGetString", argumentText(name), argumentValues(name));
    return reinterpret_cast<const GLubyte*>("");
}

struct ProcMap {
    std::map<std::string, void*, std::less<>> procs;

    ProcMap() {
// The OpenGL list has names without their prefix, so GetError is filed as "glGetError"; the GLU
// names are complete already.
#define X(R, N, P, A) procs["gl" #N] = reinterpret_cast<void*>(&recorded_##N);
#include "qk/zof/GLFunctionList.inc"
#undef X
#define X(R, N, P, A) procs[#N] = reinterpret_cast<void*>(&recorded_##N);
#include "qk/zof/GLUFunctionList.inc"
#undef X
        // These replace the generic recorders entered above, so they must come after the lists.
        procs["glGetError"] = reinterpret_cast<void*>(&answerGetError);
        procs["glGetString"] = reinterpret_cast<void*>(&answerGetString);
        procs["gluErrorString"] = reinterpret_cast<void*>(&answerErrorString);
        procs["gluGetString"] = reinterpret_cast<void*>(&answerGluGetString);
        addWglRecorders(procs);
    }

    static void addWglRecorders(std::map<std::string, void*, std::less<>>& procs);
};

const ProcMap& procMap() {
    static const ProcMap map;
    return map;
}

}  // namespace

struct RecordingGL::SavedTables {
    WGLFunctionPtrs wgl = wglTable;
    GLFunctionPtrs gl = glTable;
    GLUFunctionPtrs glu = gluTable;
};

// The former recorder is noted before this one takes its place. The texts are the defaults that
// setErrorText() can change.
RecordingGL::RecordingGL() : previous_(activeRecorder) {
    activeRecorder = this;
    errorTexts_[GL_INVALID_ENUM] = "invalid enumerant";
    errorTexts_[GL_INVALID_VALUE] = "invalid value";
    errorTexts_[GL_INVALID_OPERATION] = "invalid operation";
    errorTexts_[GL_STACK_OVERFLOW] = "stack overflow";
    errorTexts_[GL_STACK_UNDERFLOW] = "stack underflow";
    errorTexts_[GL_OUT_OF_MEMORY] = "out of memory";
}

RecordingGL::~RecordingGL() {
    uninstall();
    activeRecorder = previous_;
}

RecordingGL* RecordingGL::active() { return activeRecorder; }

void RecordingGL::install() {
    // Saved on the first call only: a second save would hold the recorder's own functions, and
    // uninstall() would put those back.
    if (!installed_) saved_ = std::make_unique<SavedTables>();
    // The loaders leave a filled table as it is, so the tables are emptied first.
    clearWglFunctions();
    clearGlFunctions();
    clearGluFunctions();
    const GetProc get = [](const char* name) { return proc(name); };
    loadWglFunctions(get);
    loadGlFunctions(get);
    loadGluFunctions(get);
    installed_ = true;
}

void RecordingGL::uninstall() {
    if (!installed_) return;
    wglTable = saved_->wgl;
    glTable = saved_->gl;
    gluTable = saved_->glu;
    saved_.reset();
    installed_ = false;
}

// Null for an unknown name, which leaves that table slot null as well.
void* RecordingGL::proc(const char* name) {
    const auto& procs = procMap().procs;
    auto it = procs.find(std::string_view(name));
    return it == procs.end() ? nullptr : it->second;
}

std::vector<std::string> RecordingGL::log(bool withGetError) const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (withGetError || c.name != "GetError") out.push_back(c.text());
    return out;
}

std::size_t RecordingGL::count(std::string_view name) const {
    std::size_t n = 0;
    for (const auto& c : calls_)
        if (c.name == name) ++n;
    return n;
}

void RecordingGL::setError(GLenum error) {
    // The first error stays until it is taken, like an OpenGL error flag: an invalid enumerant
    // followed by an invalid value is reported as the former.
    if (error_ == 0) error_ = error;
}

void RecordingGL::setErrorText(GLenum error, const char* text) {
    // A null text is stored as such, so that errorText() answers null for this code in place of
    // the default.
    if (text == nullptr)
        errorTexts_[error] = std::nullopt;
    else
        errorTexts_[error] = std::string(text);
}

void RecordingGL::record(std::string name, std::string args, std::vector<Argument> values) {
    calls_.push_back(Call{std::move(name), std::move(args), std::move(values)});
    // A copy, because a hook may itself make recorded calls; these can move the elements of calls_
    // and would leave a reference dangling.
    const Call call = calls_.back();
    // The failure is raised before the hook runs, and an error still pending takes precedence over
    // it.
    if (auto f = failures_.find(call.name); f != failures_.end()) setError(f->second);
    if (auto h = hooks_.find(call.name); h != hooks_.end()) h->second(call);
}

std::int64_t RecordingGL::resultOf(const std::string& name) const {
    auto it = results_.find(name);
    // A function without a set result answers 0.
    return it == results_.end() ? 0 : it->second;
}

GLenum RecordingGL::takeError() {
    const GLenum e = error_;
    error_ = 0;
    return e;
}

const char* RecordingGL::errorText(GLenum error) const {
    auto it = errorTexts_.find(error);
    if (it == errorTexts_.end() || !it->second) return nullptr;
    return it->second->c_str();
}

const char* RecordingGL::string(GLenum name) const {
    // The pointer refers to the recorder's own string and holds only while that entry is
    // unchanged.
    auto it = strings_.find(name);
    return it == strings_.end() ? nullptr : it->second.c_str();
}

bool RecordingGL::wglProcHidden(std::string_view name) const {
    for (const auto& n : hiddenWglProcs_)
        if (n == name) return true;
    return false;
}

namespace {

const char* answerGetExtensionsString() {
    RecordingGL* r = RecordingGL::active();
    if (r == nullptr) return nullptr;
    r->record("wglGetExtensionsStringEXT", "()");
    return r->wglExtensions() ? r->wglExtensions()->c_str() : nullptr;
}

win32::BOOL answerChoosePixelFormat(win32::HDC dc, const int* intAttributes,
                                    const win32::FLOAT* floatAttributes, win32::UINT maxFormats,
                                    int* formats, win32::UINT* count) {
    RecordingGL* r = RecordingGL::active();
    if (r == nullptr) return 0;
    r->record("wglChoosePixelFormatARB",
              argumentText(dc, intAttributes, floatAttributes, maxFormats, formats, count),
              argumentValues(dc, intAttributes, floatAttributes, maxFormats, formats, count));
    r->lastIntAttributes.clear();
    // Copies pair by pair up to and including the zero pair, so the 16 numbers that GLWindow
    // passes are all kept. The second number is read even in the last pair, so the list must end
    // with two.
    for (const int* a = intAttributes; a != nullptr; a += 2) {
        r->lastIntAttributes.push_back(a[0]);
        r->lastIntAttributes.push_back(a[1]);
        if (a[0] == 0) break;
    }
    // With a count of 3 and room for 1 format, the caller is told 3 and gets one number. With a
    // count of 0 the formats stay untouched and the call answers 0.
    if (count != nullptr) *count = r->arbCount();
    if (formats != nullptr && maxFormats > 0 && r->arbCount() > 0) formats[0] = r->arbFormat();
    return r->arbCount() > 0 ? 1 : 0;
}

// Serves both the integer and the float query, hence the untyped last parameter, and logs them
// under one shared name. It reports failure and writes no values.
win32::BOOL answerGetPixelFormatAttrib(win32::HDC, int, int, win32::UINT, const int*, void*) {
    RecordingGL* r = RecordingGL::active();
    if (r != nullptr) r->record("wglGetPixelFormatAttribARB", "()");
    return 0;
}

// wglGetProcAddress answers the extension entry points the recorder is told to offer.
void* findWglProc(const char* name);

win32::PROC answerGetProcAddress(win32::LPCSTR name) {
    return reinterpret_cast<win32::PROC>(findWglProc(name));
}

void* findWglProc(const char* name) {
    RecordingGL* r = RecordingGL::active();
    if (r == nullptr || name == nullptr) return nullptr;
    // Logged before the checks below, so a search for a hidden name shows in the log too.
    r->record("wglGetProcAddress", argumentText(name), argumentValues(name));
    const std::string_view n(name);
    // Hiding comes before the other rules, which lets a test offer an extension with one of its
    // functions missing.
    if (r->wglProcHidden(n)) return nullptr;
    if (n == "wglGetExtensionsStringEXT")
        return r->wglExtensions() ? reinterpret_cast<void*>(&answerGetExtensionsString) : nullptr;
    if (n == "wglChoosePixelFormatARB") return reinterpret_cast<void*>(&answerChoosePixelFormat);
    if (n == "wglGetPixelFormatAttribivARB" || n == "wglGetPixelFormatAttribfvARB")
        return reinterpret_cast<void*>(&answerGetPixelFormatAttrib);
    return RecordingGL::proc(name);
}

#define QK_ZOF_COMMA_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
// The WGL recorders are made here, ahead of addWglRecorders(), which takes their addresses.
#define X(R, N, P, A) \
    R recorded_##N P { return recordCall<R>(#N QK_ZOF_COMMA_ARGS A); }
#include "qk/zof/platform/WGLFunctionList.inc"
#undef X
#undef QK_ZOF_COMMA_ARGS

}  // namespace

void ProcMap::addWglRecorders(std::map<std::string, void*, std::less<>>& procs) {
#define X(R, N, P, A) procs[#N] = reinterpret_cast<void*>(&recorded_##N);
#include "qk/zof/platform/WGLFunctionList.inc"
#undef X
    // Replaces the generic recorder from the loop, so that lookups made through the table reach
    // findWglProc().
    procs["wglGetProcAddress"] = reinterpret_cast<void*>(&answerGetProcAddress);
}

}  // namespace qk::zof
