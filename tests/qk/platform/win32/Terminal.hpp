#pragma once
// A pseudo-terminal standing in for the console: standard output goes to it while the
// object lives (or until restore), and what arrived can be read back.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qk::win32::test {

class StdoutTerminal {
public:
    StdoutTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (terminal_ < 0) return;
        // Bytes arrive as written: no "\n" to "\r\n" on the way.
        termios mode{};
        if (tcgetattr(terminal_, &mode) == 0) {
            mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            tcsetattr(terminal_, TCSANOW, &mode);
        }
        std::fflush(stdout);
        saved_ = dup(1);
        if (saved_ >= 0) dup2(terminal_, 1);
    }
    ~StdoutTerminal() {
        restore();
        if (terminal_ >= 0) close(terminal_);
        if (master_ >= 0) close(master_);
    }
    StdoutTerminal(const StdoutTerminal&) = delete;
    StdoutTerminal& operator=(const StdoutTerminal&) = delete;

    bool ok() const { return saved_ >= 0; }

    // Flushes the C stream and gives standard output back.
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        saved_ = -1;
    }

    // A terminal may hand the bytes over in pieces: reads until `size` bytes have come or
    // nothing more arrives.
    std::string read(std::size_t size) {
        std::string got;
        char buffer[128];
        pollfd ready{master_, POLLIN, 0};
        while (got.size() < size && poll(&ready, 1, 1000) > 0) {
            const ssize_t n = ::read(master_, buffer, sizeof(buffer));
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    int master_ = -1;
    int terminal_ = -1;
    int saved_ = -1;
};

}  // namespace qk::win32::test
