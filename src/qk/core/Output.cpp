/*
 * Sends bytes to C files or descriptors and turns a failed call into an OutputException with the
 * errno text. The line functions share one stream object per standard file, whose mutex keeps
 * their lines whole across threads. C file output may sit in a buffer until the flush.
 */
#include "qk/core/Output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "qk/core/Format.hpp"

namespace qk {

void CFileStream::write(std::string_view text) {
    if (text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        throw OutputException(format("Cannot write to {}: {}", name_, std::strerror(errno)));
}

void CFileStream::flush() {
    if (std::fflush(file_) != 0)
        throw OutputException(format("Cannot write to {}: {}", name_, std::strerror(errno)));
}

FdStream::~FdStream() {
    if (fd_ >= 0) ::close(fd_);
}

void FdStream::write(std::string_view text) {
    while (!text.empty()) {
        // The system may take only part of the text: if 4 of 10 bytes go out, the next pass sends
        // the other 6.
        const ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw OutputException(format("Cannot write to {}: {}", name_, std::strerror(errno)));
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

CFileStream& stdOut() {
    static CFileStream s(stdout, "standard output");
    return s;
}

CFileStream& stdErr() {
    static CFileStream s(stderr, "standard error");
    return s;
}

namespace {

void writeLine(CFileStream& out, std::string_view text, std::string_view ending) {
    // Held through the flush, and released by a throw too.
    std::lock_guard lock(out.mutex());
    out.write(text);
    out.write(ending);
    out.flush();
}

}  // namespace

void printLine(std::string_view text) { writeLine(stdOut(), text, "\r\n"); }

void errorLine(std::string_view text) { writeLine(stdErr(), text, "\n"); }

}  // namespace qk
