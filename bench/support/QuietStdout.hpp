#pragma once
// Standard output (or error) shut for a scope, for benchmarks that build GUI trees: every
// widget made says so on a line of its own, and some widgets trace what they do.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace qkbench {

// The standard stream fd (1 or 2) goes to /dev/null while this lives.
class QuietStream {
public:
    explicit QuietStream(int fd) : fd_(fd), saved_(::dup(fd)) {
        std::fflush(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, fd_);
        ::close(null);
    }
    ~QuietStream() {
        std::fflush(nullptr);
        ::dup2(saved_, fd_);
        ::close(saved_);
    }
    QuietStream(const QuietStream&) = delete;
    QuietStream& operator=(const QuietStream&) = delete;

private:
    int fd_;
    int saved_;
};

class QuietStdout : public QuietStream {
public:
    QuietStdout() : QuietStream(1) {}
};

}  // namespace qkbench
