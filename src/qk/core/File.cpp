/*
 * Reads a regular file whole into a byte vector or a string, within a size limit. Both public
 * readers share readInto, which opens the path, checks the node's kind and declared size on the
 * open descriptor, and then reads to the end of the file. Since the file can change meanwhile, the
 * limit is checked again as the buffer grows. Failures to open or read leave as FileException with
 * a FileFailure that tells the cause.
 */
#include "qk/core/File.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "qk/core/Format.hpp"

namespace qk {

namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

const char* nodeKind(mode_t mode) noexcept {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISSOCK(mode)) return "a socket";
    return "neither a file nor a folder";
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

// The size is the declared one or, for a file that grew while being read, the number of bytes read
// so far.
[[noreturn]] void tooLarge(const std::string& path, std::uint64_t size, FileKind kind) {
    throw FileException(format("Cannot read file '{}': {} bytes, more than the {} allowed for a {}",
                               path, size, fileSizeLimit(kind), fileKindName(kind)),
                        FileFailure::TooLarge);
}

// Reads into any contiguous byte container; the one reading path behind both forms.
template <class Bytes>
Bytes readInto(const std::string& path, FileKind kind) {
    // Non-blocking, so that opening a FIFO without a writer returns at once; no controlling
    // terminal should the path name one.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, since building the message may change errno before it is compared below.
        const int err = errno;
        throw FileException(
            format("Cannot open file '{}': {}", path, std::strerror(err)),
            err == ENOENT || err == ENOTDIR ? FileFailure::Missing : FileFailure::Unreadable);
    }
    const Descriptor guard{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw FileException(format("Cannot read file '{}': {}", path, std::strerror(errno)));
    // Must come before the size check, because st_size does not tell how much a device or FIFO
    // would deliver.
    if (!S_ISREG(st.st_mode))
        throw FileException(
            format("Cannot read file '{}': not a regular file ({})", path, nodeKind(st.st_mode)),
            FileFailure::NotRegular);
    const std::uint64_t limit = fileSizeLimit(kind);
    const auto declared = static_cast<std::uint64_t>(st.st_size);
    if (declared > limit) tooLarge(path, declared, kind);

    Bytes out;
    // One byte more than declared, so that a file that has grown is noticed at once.
    out.resize(static_cast<std::size_t>(declared) + 1);
    std::size_t have = 0;
    for (;;) {
        // A full buffer must grow before the next read: with no room left, read returns 0, which
        // would pass for the end of the file. A file declared as 10 bytes starts with a buffer of
        // 11, which it never fills unless it grows; then the buffer goes to 22, 44 and so on, up
        // to limit + 1, the size at which the excess is detected.
        if (have == out.size()) {
            if (have > limit) tooLarge(path, have, kind);
            out.resize(std::min<std::uint64_t>(out.size() * 2, limit + 1));
        }
        const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileException(format("Cannot read file '{}': {}", path, std::strerror(errno)));
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have > limit) tooLarge(path, have, kind);
    out.resize(have);
    return out;
}

}  // namespace

std::uint64_t fileSizeLimit(FileKind kind) noexcept {
    switch (kind) {
        case FileKind::Config:
            return 16 * MiB;
        case FileKind::Font:
            return 64 * MiB;
        case FileKind::Image:
            return 257 * MiB;
    }
    // Reached only by a value outside the enumeration; with a limit of 0, a non-empty file is
    // refused.
    return 0;
}

const char* fileKindName(FileKind kind) noexcept {
    switch (kind) {
        case FileKind::Config:
            return "configuration file";
        case FileKind::Font:
            return "font file";
        case FileKind::Image:
            return "image file";
    }
    return "file";
}

std::vector<std::uint8_t> readWholeFile(const std::string& path, FileKind kind) {
    return readInto<std::vector<std::uint8_t>>(path, kind);
}

std::string readFile(const std::string& path, FileKind kind) {
    return readInto<std::string>(path, kind);
}

}  // namespace qk
