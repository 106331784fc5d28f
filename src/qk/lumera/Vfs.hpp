#pragma once
// The folder the GUI reads its files through (fonts for now). The GUI context will hand its
// own folder to the font manager; until then files are read from a directory on disk.
#include <cstdint>
#include <string>
#include <vector>

namespace qk::lumera {

class VfsFolder {
public:
    virtual ~VfsFolder() = default;
    // The whole content of a file. Raises an error naming the file when it cannot be read.
    virtual std::vector<std::uint8_t> readAll(const std::string& name) = 0;
};

// Reads names relative to a directory ("." by default); absolute names are read as they are.
class DiskFolder final : public VfsFolder {
public:
    explicit DiskFolder(std::string root = ".") : root_(std::move(root)) {}
    // Reads through qk::readWholeFile as a font file (its only use so far): a missing file, one
    // that is no regular file and one above the font limit raise qk::FileException naming it.
    std::vector<std::uint8_t> readAll(const std::string& name) override;
    const std::string& root() const noexcept { return root_; }

private:
    std::string root_;
};

}  // namespace qk::lumera
