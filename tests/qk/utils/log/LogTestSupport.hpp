#pragma once
// Helpers of the log tests: standard output captured into a file (a real, non-terminal
// output), a fixed clock and a registry of the framework's appender kinds.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qk/core/Format.hpp"
#include "qk/utils/log/Appender.hpp"
#include "qk/utils/log/StreamAppender.hpp"

namespace qktest {

class CaptureStdout {
public:
    CaptureStdout() {
        std::fflush(stdout);
        saved_ = ::dup(1);
        char tmpl[] = "/tmp/qkstdout-XXXXXX";
        fd_ = ::mkstemp(tmpl);
        if (saved_ < 0 || fd_ < 0) std::abort();
        path_ = tmpl;
        ::dup2(fd_, 1);
    }
    ~CaptureStdout() { finish(); }
    CaptureStdout(const CaptureStdout&) = delete;
    CaptureStdout& operator=(const CaptureStdout&) = delete;

    // Restores standard output and returns what was written to it.
    std::string finish() {
        if (done_) return text_;
        done_ = true;
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
        ::lseek(fd_, 0, SEEK_SET);
        char buf[4096];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
            text_.append(buf, static_cast<std::size_t>(n));
        ::close(fd_);
        ::unlink(path_.c_str());
        return text_;
    }

private:
    int saved_ = -1;
    int fd_ = -1;
    std::string path_;
    std::string text_;
    bool done_ = false;
};

inline qk::DateTime fixedTime() { return qk::DateTime{2026, 3, 4, 14, 3, 59, 250}; }

// Uses the fixed clock while it lives.
struct FixedClock {
    FixedClock() { qk::setLogClock(&fixedTime); }
    ~FixedClock() { qk::setLogClock(nullptr); }
};

// A registry of its own with the framework's kinds (presets of one test stay in it).
inline qk::AppenderList freshList() {
    qk::AppenderList list;
    list.kinds = qk::AppenderList::instance().kinds;
    return list;
}

}  // namespace qktest
