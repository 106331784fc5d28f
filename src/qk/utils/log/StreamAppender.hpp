#pragma once
// The line-writing appender: optional log name, time and level, the indentation, the message
// and "\r\n", written and flushed under the stream's lock.
#include <mutex>
#include <string>

#include "qk/core/Format.hpp"
#include "qk/core/Output.hpp"
#include "qk/utils/log/Appender.hpp"

namespace qk {

// The shared time formatter of the log lines: the system clock in UTC, rendered by a time
// pattern through qk::format (culture-independent, as the C locale).
using LogClock = DateTime (*)();
DateTime logTime();
// Replaces the clock (nullptr: the system clock again); for tests.
void setLogClock(LogClock clock) noexcept;
std::string formatLogTime(std::string_view pattern);

class StreamAppender : public Appender {
public:
    void indent() override;
    void unindent() override;
    void newline() override;
    void write(std::string_view message, std::int32_t level, std::int32_t levelCount,
               std::string_view levelName, std::string_view logName) override;
    bool setOption(std::string_view key, std::string_view value) override;

    virtual void setStream(OutputStream* s);
    // Each adds its part of the line being written.
    virtual void printTime();
    virtual void printLevel(std::string_view levelName);
    virtual void printLoggerName(std::string_view logName);

    OutputStream* stream = nullptr;  // not owned; several appenders may share one
    std::string indentation;
    bool showLevels = false;
    bool showTime = false;
    bool showLoggerName = false;
    std::string timePattern = "{:HH:mm:ss}";

protected:
    // Raises when no stream was set.
    OutputStream& out();

    std::recursive_mutex lock_;  // the appender's own, for the indentation
    std::string line_;           // the line under construction
};

}  // namespace qk
