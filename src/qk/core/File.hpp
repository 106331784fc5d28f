#pragma once
// The file layer: the one function through which the program reads the files it is given
// (configuration texts, fonts, images), and its error, which names the path and the reason.
//
// Every file is read whole, and only after it has been looked at: it is opened without
// blocking and checked with fstat before a byte is read, so that a FIFO, a device such as
// /dev/zero, a directory or a socket is refused at once instead of hanging or reading without
// end, and a file larger than the limit of its kind is refused before it can exhaust memory.
#include <cstdint>
#include <source_location>
#include <string>
#include <vector>

#include "qk/core/Exception.hpp"

namespace qk {

// Why a file could not be read.
enum class FileFailure : std::uint8_t {
    Missing,     // no such file (or a folder on its path is missing)
    NotRegular,  // a FIFO, device, directory or socket
    TooLarge,    // larger than the limit of its kind
    Unreadable,  // it exists, but opening or reading it failed (permissions, I/O errors)
};

class FileException : public Exception {
public:
    explicit FileException(std::string message, FileFailure failure = FileFailure::Unreadable,
                           std::source_location where = std::source_location::current())
        : Exception(std::move(message), where), failure_(failure) {}
    const char* typeName() const noexcept override { return "qk.core.File.FileException"; }
    FileFailure failure() const noexcept { return failure_; }

private:
    FileFailure failure_;
};

// What a file is read as; each kind has its size limit.
enum class FileKind : std::uint8_t {
    Config,  // configuration texts: "debug.cfg" and its includes, "gui.cfg" and its imports
    Font,    // font faces
    Image,   // image files of styles and icons
};

// The largest file of each kind, in bytes:
//   Config  16 MiB: far above any real configuration; the readers need up to about 20 bytes
//                   of memory per byte of text, so a configuration stays below a few hundred MB.
//   Font    64 MiB: room for the largest faces in use (large CJK collections are 20 to 40 MiB).
//   Image  257 MiB: an uncompressed 8192 x 8192 image of 32 bits, the largest the image loader
//                   accepts (qk/image/ImageHeader.hpp), with its headers and palette.
std::uint64_t fileSizeLimit(FileKind kind) noexcept;
// "configuration file", "font file", "image file", as messages name them.
const char* fileKindName(FileKind kind) noexcept;

// The whole content of the regular file at `path`, read as a file of the given kind. Raises
// FileException, its message naming the path and the reason:
//   Missing     "Cannot open file '<path>': No such file or directory"
//   NotRegular  "Cannot read file '<path>': not a regular file (a FIFO)"
//   TooLarge    "Cannot read file '<path>': <n> bytes, more than the <limit> allowed for a
//               <kind name>" (also for a file that grows past the limit while it is read)
//   Unreadable  "Cannot open file '<path>': Permission denied", "Cannot read file ..."
// It never blocks on the file's kind: a FIFO without a writer is refused at once.
std::vector<std::uint8_t> readWholeFile(const std::string& path, FileKind kind);

// The same, as text (the bytes unchanged).
std::string readFile(const std::string& path, FileKind kind);

}  // namespace qk
