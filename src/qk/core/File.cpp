#include "qk/core/File.hpp"

#include <cerrno>
#include <cstring>

#include "qk/core/Format.hpp"

namespace qk {

InputFile::InputFile(std::string path)
    : path_(std::move(path)), file_(std::fopen(path_.c_str(), "rb")) {
    if (!file_)
        throw FileException(format("Cannot open file '{}': {}", path_, std::strerror(errno)));
}

InputFile::~InputFile() { std::fclose(file_); }

int InputFile::endOrError() {
    if (std::ferror(file_))
        throw FileException(format("Cannot read file '{}': {}", path_, std::strerror(errno)));
    return -1;
}

std::string readFile(const std::string& path) {
    InputFile in(path);
    std::string out;
    for (int c = in.get(); c >= 0; c = in.get()) out += static_cast<char>(c);
    return out;
}

}  // namespace qk
