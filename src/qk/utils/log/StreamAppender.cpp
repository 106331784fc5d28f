/*
 * Builds a complete log line in a member buffer and sends it to a borrowed stream in one write.
 * The print methods append their optional parts to that buffer, and write calls them in order
 * while holding the stream's mutex, which therefore guards the buffer too. The indentation has its
 * own lock, so changing it need not wait for output. Time comes from a replaceable process-wide
 * clock.
 */
#include "qk/utils/log/StreamAppender.hpp"

#include <atomic>

namespace qk {

namespace {
std::atomic<LogClock> clockFn{nullptr};
}

DateTime logTime() {
    const LogClock c = clockFn.load(std::memory_order_relaxed);
    return c ? c() : DateTime::nowUtc();
}

void setLogClock(LogClock clock) noexcept { clockFn.store(clock, std::memory_order_relaxed); }

std::string formatLogTime(std::string_view pattern) {
    const DateTime now = logTime();
    return format(pattern, now);
}

// Checked on each use, because the stream starts out null and setStream accepts null again, as
// when a file appender closes.
OutputStream& StreamAppender::out() {
    if (!stream) throw AppenderException("The appender has no output stream");
    return *stream;
}

void StreamAppender::setStream(OutputStream* s) { stream = s; }

void StreamAppender::indent() {
    std::lock_guard guard(lock_);
    indentation += "    ";
}

void StreamAppender::unindent() {
    std::lock_guard guard(lock_);
    // Drops one step of four spaces; shorter indentation is cleared, and extra calls do nothing.
    if (!indentation.empty())
        indentation.resize(indentation.size() >= 4 ? indentation.size() - 4 : 0);
}

void StreamAppender::newline() {
    OutputStream& s = out();
    std::lock_guard guard(s.mutex());
    s.write("\r\n");
}

void StreamAppender::printLoggerName(std::string_view logName) {
    if (showLoggerName) formatTo(line_, "<{0,10}>", logName);
}

// Appends to line_ without locking, so it relies on the caller holding the stream's mutex, as
// write does.
void StreamAppender::printTime() {
    if (!showTime) return;
    line_ += '[';
    const DateTime now = logTime();
    formatTo(line_, timePattern, now);
    line_ += "] ";
}

void StreamAppender::printLevel(std::string_view levelName) {
    if (showLevels) formatTo(line_, "{0,6}: ", levelName);
}

void StreamAppender::write(std::string_view message, std::int32_t, std::int32_t,
                           std::string_view levelName, std::string_view logName) {
    OutputStream& s = out();
    std::lock_guard guard(s.mutex());
    // Also discards whatever a previous call left behind if it raised halfway.
    line_.clear();
    printLoggerName(logName);
    printTime();
    printLevel(levelName);
    {
        std::lock_guard own(lock_);
        line_ += indentation;
    }
    line_ += message;
    line_ += "\r\n";
    s.write(line_);
    // Flushed per line, so a crash afterwards does not lose it in the stream's buffer.
    s.flush();
}

// Flags turn on only for exactly "true"; "True" or "1" turns them off. False tells a derived
// appender that the key is still unclaimed.
bool StreamAppender::setOption(std::string_view key, std::string_view value) {
    if (key == "printtime")
        showTime = value == "true";
    else if (key == "printlevels")
        showLevels = value == "true";
    else if (key == "printloggername")
        showLoggerName = value == "true";
    else if (key == "timepattern")
        timePattern = value;
    else
        return false;
    return true;
}

}  // namespace qk
