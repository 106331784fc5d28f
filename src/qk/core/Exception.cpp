/*
 * Stores an error's message and position and turns errors into the single line printed at the top
 * of the program. topLevelErrorLine takes name, position and message from the project's own errors
 * and shortens the path with sourcePath. Another std::exception goes through dottedTypeName, which
 * rewrites the demangled C++ name, and is printed without a position.
 */
#include "qk/core/Exception.hpp"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace qk {

Exception::Exception(std::string message, std::source_location where)
    : message_(std::move(message)), where_(where), hasLocation_(true) {}

Exception::Exception(NoLocation, std::string message)
    : message_(std::move(message)), hasLocation_(false) {}

std::string sourcePath(const char* file) {
    std::string path = file ? file : "";
#ifdef QK_SOURCE_ROOT
    // The checkout may itself lie under a folder named like ours ("/home/me/src/..."), so the
    // known root is tried before the folder names.
    const std::string top = QK_SOURCE_ROOT;
    if (!top.empty() && path.compare(0, top.size(), top) == 0) return path.substr(top.size());
#endif
    for (const char* root : {"/src/", "/tests/", "/bench/", "/tools/"}) {
        // The last match counts, and its leading slash is dropped: "/src/old/src/qk/a.cpp" gives
        // "src/qk/a.cpp".
        auto at = path.rfind(root);
        if (at != std::string::npos) return path.substr(at + 1);
    }
    return path;
}

std::string demangledTypeName(const std::type_info& info) {
    int status = 0;
    // __cxa_demangle allocates with malloc, so the buffer is released with free, after the
    // returned string has copied it.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : info.name();
}

std::string dottedTypeName(const std::type_info& info) {
    const std::string text = demangledTypeName(info);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ':' && i + 1 < text.size() && text[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string topLevelErrorLine(const std::exception& e) {
    if (auto* qe = dynamic_cast<const Exception*>(&e)) {
        std::string line = qe->typeName();
        if (qe->hasLocation()) {
            line += '@';
            line += sourcePath(qe->where().file_name());
            line += '(';
            line += std::to_string(qe->where().line());
            line += "): ";
        } else {
            line += ": ";
        }
        return line + qe->message();
    }
    // typeid on a reference gives the object's dynamic type, so a std::runtime_error with the text
    // "x" prints "std.runtime_error: x".
    return dottedTypeName(typeid(e)) + ": " + e.what();
}

}  // namespace qk
