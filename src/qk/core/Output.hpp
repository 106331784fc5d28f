#pragma once
// The general output facility: text streams with a re-entrant lock each, and the process's
// standard output and standard error as the one pair of stream objects every writer shares.
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "qk/core/Exception.hpp"

namespace qk {

QK_DECLARE_EXCEPTION(OutputException, Exception, "qk.core.Output.OutputException");

class OutputStream {
public:
    virtual ~OutputStream() = default;
    // Both raise OutputException when the bytes cannot be written.
    virtual void write(std::string_view text) = 0;
    virtual void flush() = 0;
    // Held by a writer for the whole of a line; re-entrant.
    std::recursive_mutex& mutex() noexcept { return mutex_; }

private:
    std::recursive_mutex mutex_;
};

// A stream over a C file (standard output and standard error). It does not own the file.
class CFileStream final : public OutputStream {
public:
    CFileStream(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {}
    void write(std::string_view text) override;
    void flush() override;
    std::FILE* file() const noexcept { return file_; }

private:
    std::FILE* file_;
    std::string name_;
};

// A stream over a file descriptor it owns (closed with the stream). Unbuffered: every write
// reaches the file at once.
class FdStream final : public OutputStream {
public:
    FdStream(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~FdStream() override;
    FdStream(const FdStream&) = delete;
    FdStream& operator=(const FdStream&) = delete;
    void write(std::string_view text) override;
    void flush() override {}
    int fd() const noexcept { return fd_; }

private:
    int fd_;
    std::string name_;
};

CFileStream& stdOut();
CFileStream& stdErr();

// Writes one line to standard output, ending it with "\r\n", and flushes.
void printLine(std::string_view text);

// Writes one diagnostic line to standard error, ending it with "\n", and flushes.
void errorLine(std::string_view text);

}  // namespace qk
