#include "qk/utils/log/FileAppender.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "qk/core/File.hpp"

namespace qk {

bool FileAppender::setOption(std::string_view key, std::string_view value) {
    if (StreamAppender::setOption(key, value)) return true;
    if (key == "filename") {
        fileName = value;
        return true;
    }
    if (key == "override") {
        creation = value == "true" ? CreationOption::truncate : CreationOption::append;
        return true;
    }
    return false;
}

void FileAppender::open() {
    if (fileName.empty()) throw FileException("Cannot open a log file: no file name given");
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (creation == CreationOption::append) flags |= O_APPEND;
    // Opened without waiting, so that a FIFO nothing reads fails here instead of blocking
    // start-up for ever; the writes afterwards wait as they would on any file.
    const int fd = ::open(fileName.c_str(), flags | O_NONBLOCK, 0644);
    if (fd < 0) {
        if (errno == ENXIO)
            throw FileException(
                format("Cannot open file '{}': it is a FIFO that nothing reads", fileName));
        throw FileException(format("Cannot open file '{}': {}", fileName, std::strerror(errno)));
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Lock before truncating: a file that another opener holds keeps its content.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            throw FileException(
                format("Cannot open file '{}': it is already open for writing", fileName));
        throw FileException(format("Cannot lock file '{}': {}", fileName, std::strerror(err)));
    }
    // Only a regular file has content to drop; a device or a FIFO is written as it is.
    if (creation == CreationOption::truncate && regular && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        throw FileException(format("Cannot empty file '{}': {}", fileName, std::strerror(err)));
    }
    file = std::make_unique<FdStream>(fd, fileName);
    setStream(file.get());
}

void FileAppender::close() {
    setStream(nullptr);
    file.reset();
}

}  // namespace qk
