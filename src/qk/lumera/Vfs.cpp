/*
 * Turns names into file-system paths and reads the files whole, so the streams handed out work on
 * memory and keep no file open.
 */
#include "qk/lumera/Vfs.hpp"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "qk/core/File.hpp"
#include "qk/core/Format.hpp"

namespace qk::lumera {

std::vector<std::uint8_t> DiskFolder::readAll(const std::string& name) {
    const std::string path = !name.empty() && name.front() == '/' ? name : root_ + "/" + name;
    return qk::readWholeFile(path, qk::FileKind::Font);
}

void VirtualFolder::mountDir(std::string dir) { mounts_.push_back(std::move(dir)); }

std::string VirtualFolder::find(std::string_view path) const {
    // An empty path joined to a mount would name the directory itself and be found.
    if (path.empty()) return {};
    for (const std::string& dir : mounts_) {
        // Joining with an absolute right-hand side discards dir.
        const std::filesystem::path file = std::filesystem::path(dir) / std::filesystem::path(path);
        // With an error code, a directory that cannot be examined counts as not holding the file,
        // and the search goes on instead of raising.
        std::error_code ec;
        // Existence is the whole test, so a directory of that name in an earlier mount hides a
        // regular file in a later one.
        if (std::filesystem::exists(file, ec)) return file.string();
    }
    return {};
}

std::unique_ptr<std::istream> VirtualFolder::openConfig(std::string_view path) {
    const std::string file = find(path);
    if (file.empty()) return nullptr;
    // The stream takes the text over: read whole once, not copied again.
    return std::make_unique<std::istringstream>(qk::readFile(file, qk::FileKind::Config));
}

std::vector<std::uint8_t> VirtualFolder::readAll(const std::string& name) {
    const std::string file = find(name);
    if (file.empty())
        throw qk::FileException(
            qk::format("Cannot open file '{}' in the folder '{}': No such file or directory", name,
                       name_),
            qk::FileFailure::Missing);
    return qk::readWholeFile(file, qk::FileKind::Font);
}

std::unique_ptr<std::istream> VirtualFolder::openInput(std::string_view path) {
    const std::string file = find(path);
    if (file.empty()) return nullptr;
    return std::make_unique<std::istringstream>(qk::readFile(file, qk::FileKind::Image));
}

}  // namespace qk::lumera
