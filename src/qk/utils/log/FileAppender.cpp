#include "qk/utils/log/FileAppender.hpp"

#include <fcntl.h>
#include <sys/file.h>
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
    const int fd = ::open(fileName.c_str(), flags, 0644);
    if (fd < 0)
        throw FileException(format("Cannot open file '{}': {}", fileName, std::strerror(errno)));
    // Lock before truncating: a file that another opener holds keeps its content.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            throw FileException(
                format("Cannot open file '{}': it is already open for writing", fileName));
        throw FileException(format("Cannot lock file '{}': {}", fileName, std::strerror(err)));
    }
    if (creation == CreationOption::truncate && ::ftruncate(fd, 0) != 0) {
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
