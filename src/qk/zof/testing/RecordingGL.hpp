#pragma once
// A recording stand-in for OpenGL, GLU and WGL, for tests that draw without a display.
//
// It fills the binding's tables with functions that log each call's name and argument text
// (the same text an error message would show: "MatrixMode(5889)", "Vertex2f(1.00, 2.00)")
// and answer from settings: an error to raise after a named call, texts for gluErrorString
// and glGetString, results for integer-returning calls. Use it as
//
//   qk::zof::RecordingGL fake;          // one at a time; the destructor clears the tables
//   fake.install();
//   qk::zof::GLHandle handle;
//   drawSomething(handle.toGL());
//   EXPECT_EQ(fake.log(), (std::vector<std::string>{"Begin(1)", "Vertex2f(0.00, 0.00)", ...}));
//
// log() leaves out glGetError, which every checked call reads; log(true) shows it too.
// proc(name) gives the recorder of an entry point by its looked-up name ("glVertex2f",
// "gluOrtho2D", "wglMakeCurrent"), for tests that fake the library loader itself.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qk/zof/GLTypes.hpp"

namespace qk::zof {

class RecordingGL {
public:
    // One argument as passed: integers (and enums, booleans) in `integer`, floating-point
    // values in `real`, pointers in `pointer`.
    struct Argument {
        std::int64_t integer = 0;
        double real = 0;
        const void* pointer = nullptr;
    };

    struct Call {
        std::string name;  // as in error messages: "MatrixMode", "gluOrtho2D", "wglMakeCurrent"
        std::string args;  // "(5889)"
        std::vector<Argument> values;  // the arguments themselves, for hooks that fill outputs
        std::string text() const { return name + args; }
        // A pointer argument as the type it points to, for out-parameters:
        //   fake.onCall("GetIntegerv", [](const Call& c) { c.out<GLint>(1)[0] = 4; });
        template <class T>
        T* out(std::size_t index) const {
            return static_cast<T*>(const_cast<void*>(values.at(index).pointer));
        }
    };

    RecordingGL();
    ~RecordingGL();
    RecordingGL(const RecordingGL&) = delete;
    RecordingGL& operator=(const RecordingGL&) = delete;

    // Fills the OpenGL, GLU and WGL tables with this recorder's functions; the destructor
    // (or uninstall) puts back what they held before.
    void install();
    void uninstall();

    // The recorder function for an entry point's looked-up name, null for unknown names.
    static void* proc(const char* name);

    // ---- what was called
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<std::string> log(bool withGetError = false) const;
    std::size_t count(std::string_view name) const;
    void clear() { calls_.clear(); }

    // ---- what it answers
    // Every later call of name sets the error state to error (the first error sticks until
    // glGetError reads it, as in OpenGL).
    void failOn(std::string name, GLenum error) { failures_[std::move(name)] = error; }
    void clearFailures() { failures_.clear(); }
    // Sets the error state now, as if a call had failed.
    void setError(GLenum error);
    GLenum pendingError() const { return error_; }
    // gluErrorString's answer for an error; nullptr makes it answer null. The standard
    // errors answer with their usual texts ("invalid enumerant", ...) unless told otherwise.
    void setErrorText(GLenum error, const char* text);
    // glGetString's answer for a name (null unless set).
    void setString(GLenum name, std::string value) { strings_[name] = std::move(value); }
    // The result of an integer- or boolean-returning call (0 unless set).
    void setResult(std::string name, std::int64_t value) { results_[std::move(name)] = value; }
    // Runs f after each recorded call of name (for out-parameters, or to check state).
    void onCall(std::string name, std::function<void(const Call&)> f) {
        hooks_[std::move(name)] = std::move(f);
    }

    // WGL extensions: the list wglGetExtensionsStringEXT answers, or none to make
    // wglGetProcAddress miss that entry point altogether.
    void setWglExtensions(std::optional<std::string> list) { wglExtensions_ = std::move(list); }
    // Entry points that wglGetProcAddress does not find (for example "wglChoosePixelFormatARB").
    void hideWglProc(std::string name) { hiddenWglProcs_.push_back(std::move(name)); }
    // The format wglChoosePixelFormatARB writes, and how many it reports (0: none found).
    void setArbFormat(int format, unsigned count = 1) {
        arbFormat_ = format;
        arbCount_ = count;
    }

    // The integer attribute list of the last wglChoosePixelFormatARB, up to its ending 0, 0.
    std::vector<int> lastIntAttributes;

    // The active recorder (the newest alive), null when there is none.
    static RecordingGL* active();

    // ---- used by the recorder functions
    void record(std::string name, std::string args, std::vector<Argument> values = {});
    std::int64_t resultOf(const std::string& name) const;
    GLenum takeError();
    const char* errorText(GLenum error) const;
    const char* string(GLenum name) const;
    const std::optional<std::string>& wglExtensions() const { return wglExtensions_; }
    bool wglProcHidden(std::string_view name) const;
    int arbFormat() const { return arbFormat_; }
    unsigned arbCount() const { return arbCount_; }

private:
    struct SavedTables;

    RecordingGL* previous_;
    bool installed_ = false;
    std::unique_ptr<SavedTables> saved_;
    std::vector<Call> calls_;
    std::map<std::string, GLenum, std::less<>> failures_;
    GLenum error_ = 0;
    std::map<GLenum, std::optional<std::string>> errorTexts_;
    std::map<GLenum, std::string> strings_;
    std::map<std::string, std::int64_t, std::less<>> results_;
    std::map<std::string, std::function<void(const Call&)>, std::less<>> hooks_;
    std::optional<std::string> wglExtensions_ = std::string("WGL_EXT_extensions_string");
    std::vector<std::string> hiddenWglProcs_;
    int arbFormat_ = 1;
    unsigned arbCount_ = 1;
};

}  // namespace qk::zof
