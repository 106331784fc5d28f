#pragma once
// The folders the GUI reads its files through. The GUI context owns the toolkit's virtual
// folder, VirtualFolder: directories of the file system mounted one after another, a path
// being looked up in each in mount order and read from the first that has it. It serves the
// configuration linker (texts), the font manager (faces, through VfsFolder) and the image
// loader (style images, through qk::Folder). Every file is read whole, through
// qk::readWholeFile as the kind its reader wants (a configuration text, a font, an image), so
// that what is no regular file or is larger than that kind allows is refused before use.
//
// DiskFolder reads from one directory, for code that wants a folder of its own (font tests).
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qk/image/Loader.hpp"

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

class VirtualFolder final : public VfsFolder, public qk::Folder {
public:
    explicit VirtualFolder(std::string name) : name_(std::move(name)) {}

    const std::string& name() const noexcept { return name_; }
    // Appends a directory to the search. It is not created when missing: it then holds
    // nothing until it appears.
    void mountDir(std::string dir);
    const std::vector<std::string>& mounts() const noexcept { return mounts_; }

    // The file-system path of path in the first mounted directory that holds an entry of
    // that name; empty when none does. An absolute path stands for itself in every mount.
    std::string find(std::string_view path) const;
    bool exists(std::string_view path) const { return !find(path).empty(); }

    // A configuration text as a stream over its bytes, read whole; null when no mounted
    // directory holds the path. A path that is there but is no regular file, is too large or
    // cannot be read raises qk::FileException naming it.
    std::unique_ptr<std::istream> openConfig(std::string_view path);
    // A font face, read whole. A path that no mounted directory holds raises qk::FileException
    // "Cannot open file '<path>' in the folder '<name>': No such file or directory"; the other
    // failures raise as openConfig's.
    std::vector<std::uint8_t> readAll(const std::string& name) override;
    // An image file as a stream over its bytes; null when no mounted directory holds it; the
    // other failures raise as openConfig's.
    std::unique_ptr<std::istream> openInput(std::string_view path) override;

private:
    std::string name_;
    std::vector<std::string> mounts_;
};

}  // namespace qk::lumera
