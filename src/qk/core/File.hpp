#pragma once
// The file layer: reading files byte by byte and its error, which names the path.
#include <cstdio>
#include <string>
#include <string_view>

#include "qk/core/Exception.hpp"

namespace qk {

QK_DECLARE_EXCEPTION(FileException, Exception, "qk.core.File.FileException");

// A file open for reading, closed when the object goes.
class InputFile {
public:
    // Raises FileException "Cannot open file '<path>': <reason>".
    explicit InputFile(std::string path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The next byte, or -1 at the end. A read error raises FileException.
    int get() {
        const int c = getc_unlocked(file_);
        if (c == EOF) return endOrError();
        return c;
    }
    const std::string& path() const noexcept { return path_; }

private:
    int endOrError();

    std::string path_;
    std::FILE* file_;
};

// The whole content of a file; raises FileException.
std::string readFile(const std::string& path);

}  // namespace qk
