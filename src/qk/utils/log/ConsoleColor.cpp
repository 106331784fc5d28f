/*
 * Turns Win32-style colour attributes into terminal colour changes through a replaceable function.
 * setConsoleTextAttribute calls whichever function is installed, at first
 * ansiConsoleTextAttribute, which checks isTerminal, builds the sequence and writes it under the
 * stream's lock. The installed function and the forced terminal answer are process-wide atomics,
 * so either can be swapped while other threads log.
 */
#include "qk/utils/log/ConsoleColor.hpp"

#include <unistd.h>

#include <atomic>

namespace qk {

namespace {
std::atomic<ConsoleTextAttributeFn> attributeFn{&ansiConsoleTextAttribute};
std::atomic<int> forced{-1};  // -1: ask the system; else 0 or 1
}  // namespace

// Swaps the red and blue bits and keeps green: 6 (red and green) becomes 3, and 1 (blue) becomes
// 4.
int ansiColour(unsigned bits) noexcept {
    return ((bits & 4) ? 1 : 0) | ((bits & 2) ? 2 : 0) | ((bits & 1) ? 4 : 0);
}

bool setConsoleTextAttribute(OutputStream& console, std::uint16_t attribute) {
    return attributeFn.load(std::memory_order_relaxed)(console, attribute);
}

void setConsoleTextAttributeFn(ConsoleTextAttributeFn fn) noexcept {
    // Null reinstalls the ANSI function, so the stored pointer can be called without a check.
    attributeFn.store(fn ? fn : &ansiConsoleTextAttribute, std::memory_order_relaxed);
}

// The leading 0 resets earlier attributes. For 0x1E the foreground is 6 with intensity, giving 90
// + 3, and the background is 1, giving 40 + 4: "0;93;44".
std::string ansiSequence(std::uint16_t attribute) {
    const unsigned fg = attribute & 0x7u;
    const bool fgBright = (attribute & 0x8u) != 0;
    const unsigned bg = (attribute >> 4) & 0x7u;
    const bool bgBright = (attribute & 0x80u) != 0;
    std::string s = "\x1b[0;";
    s += std::to_string((fgBright ? 90 : 30) + ansiColour(fg));
    s += ';';
    // A black background without intensity is the console's own background.
    s += std::to_string(bg == 0 && !bgBright ? 49 : (bgBright ? 100 : 40) + ansiColour(bg));
    s += 'm';
    return s;
}

// A forced answer wins over the stream's type; streams backed by neither a C file nor a descriptor
// count as no terminal.
bool isTerminal(const OutputStream& stream) {
    const int f = forced.load(std::memory_order_relaxed);
    if (f >= 0) return f != 0;
    if (const auto* c = dynamic_cast<const CFileStream*>(&stream))
        return ::isatty(::fileno(c->file())) == 1;
    if (const auto* d = dynamic_cast<const FdStream*>(&stream)) return ::isatty(d->fd()) == 1;
    return false;
}

void forceTerminal(std::optional<bool> answer) noexcept {
    forced.store(answer ? (*answer ? 1 : 0) : -1, std::memory_order_relaxed);
}

bool ansiConsoleTextAttribute(OutputStream& console, std::uint16_t attribute) {
    if (!isTerminal(console)) return false;
    try {
        std::lock_guard guard(console.mutex());
        console.write(ansiSequence(attribute));
        console.flush();
    } catch (const std::exception&) {
        return false;  // a failed colour change is not worth a lost line
    }
    return true;
}

}  // namespace qk
