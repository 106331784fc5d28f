#pragma once
// Peak memory of one piece of work, for benchmarks that report bytes rather than time.
//
// The work runs in a forked child, so that nothing the benchmark already holds (its input,
// earlier runs, the allocator's free lists) is counted: the child clears its high-water mark
// of resident memory, runs the work once and reports how far the mark rose. Linux only.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace qkbench {

namespace detail {

// The high-water mark of resident memory, in bytes; -1 when it cannot be read.
inline std::int64_t residentHighWater() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return -1;
}

}  // namespace detail

// Bytes by which the work raised the resident memory of a fresh child process at its peak;
// -1 when the system offers no such measure.
inline std::int64_t peakBytesOf(const std::function<void()>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::close(fds[0]);
        ::malloc_trim(0);  // what is freed but kept would be reused unseen
        std::int64_t result = -1;
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            const bool reset = std::fputs("5", f) >= 0;  // 5: reset the high-water mark
            if (std::fclose(f) == 0 && reset) {
                const std::int64_t before = detail::residentHighWater();
                work();
                const std::int64_t after = detail::residentHighWater();
                if (before >= 0 && after >= 0) result = after - before;
            }
        }
        const bool sent = ::write(fds[1], &result, sizeof result) == sizeof result;
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    std::int64_t result = -1;
    if (::read(fds[0], &result, sizeof result) != sizeof result) result = -1;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return result;
}

}  // namespace qkbench
