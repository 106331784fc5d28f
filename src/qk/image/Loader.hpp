#pragma once
// The image loader interface, and the folder through which loaders read their files.
#include <filesystem>
#include <istream>
#include <memory>
#include <string_view>

#include "qk/image/Image.hpp"

namespace qk {

// Where a loader reads files: the toolkit's virtual folder, or a plain directory.
class Folder {
public:
    virtual ~Folder();
    // The file's input stream, or null when the file does not exist there or has no stream.
    virtual std::unique_ptr<std::istream> openInput(std::string_view path) = 0;
};

// A directory of the file system; paths are relative to it.
class DirectoryFolder : public Folder {
public:
    explicit DirectoryFolder(std::filesystem::path root);
    // Reads the whole file through qk::readWholeFile as an image file: null when it does not
    // exist; a FIFO, device or directory, or a file above the image limit, raises
    // qk::FileException naming it.
    std::unique_ptr<std::istream> openInput(std::string_view path) override;
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

class Loader {
public:
    virtual ~Loader();
    // The folder files are read through (not owned; it outlives the loader). Null: the file
    // system, paths as given.
    virtual void useVfs(Folder* folder) = 0;
    // The image at `path`, converted to the request's format when there is one (null: the
    // file's own format); null when there is no such file or it cannot be decoded.
    virtual std::shared_ptr<Image> load(std::string_view path, const ImageRequest* request) = 0;
};

}  // namespace qk
