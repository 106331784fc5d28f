#pragma once
// Named logs. Each log has a fixed name and an ordered list of level names; a message goes to
// every attached appender whose level is at or below the message's. Which appenders a log has
// is read once at start-up from "debug.cfg" in the working directory.
//
// A message below every appender's level costs one comparison: nothing is evaluated and
// nothing is allocated. Either use the macro, whose arguments are only evaluated when the
// message passes,
//
//     QK_LOG(qk::imageDebug, Info, "Loaded {} ({} bytes)", path, size);
//
// or a level call with callables, which are invoked only then:
//
//     qk::imageDebug.info("Loaded {}", [&] { return path; });
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "qk/core/Exception.hpp"
#include "qk/core/Format.hpp"
#include "qk/core/Startup.hpp"
#include "qk/utils/log/Appender.hpp"

namespace qk {

QK_DECLARE_EXCEPTION(LogException, Exception, "qk.utils.log.Log.LogException");

// The state and operations every named log shares.
class MLog {
public:
    struct AttachedAppender {
        std::unique_ptr<Appender> appender;
        std::int32_t level;
    };

    constexpr MLog(std::span<const std::string_view> levelNames, std::string_view file)
        : threshold(static_cast<std::int32_t>(levelNames.size())),
          configFile(file),
          levelNames_(levelNames) {}
    MLog(const MLog&) = delete;
    MLog& operator=(const MLog&) = delete;

    // The one comparison a level call makes before anything else.
    bool passes(std::int32_t level) const noexcept { return level >= threshold; }

    // Attaches at the named level (exact match); an unknown name raises LogException and
    // attaches nothing.
    void addAppender(std::unique_ptr<Appender> appender, std::string_view levelName);

    // Reads configFile and attaches the appenders it lists for the log name. True when the
    // log's chunk was found and processed; broken chunks are reported on standard output.
    bool configureLog(std::string_view name);
    // The same over a given file and registry.
    bool configureLog(std::string_view name, const std::string& path, AppenderList& list);

    // Hands a finished message to every appender whose level is at or below the level.
    void emit(std::int32_t level, std::string_view message);

    template <class Fmt, class... Args>
    void emitFormatted(std::int32_t level, const Fmt& fmt, const Args&... args) {
        emit(level, format(std::string_view(fmt), args...));
    }

    // Evaluates callables among the format and the arguments only when the level passes.
    template <class Fmt, class... Args>
    void levelCall(std::int32_t level, Fmt&& fmt, Args&&... args) {
        if (!passes(level)) return;
        emitFormatted(level, evaluate(fmt), evaluate(args)...);
    }

    std::span<const std::string_view> levelNames() const noexcept { return levelNames_; }
    std::int32_t levelCount() const noexcept {
        return static_cast<std::int32_t>(levelNames_.size());
    }

    std::string_view logName;  // set once at start-up, from text that lives as long as the log
    std::int32_t threshold;    // lowest level of any attached appender; only ever decreases
    std::vector<AttachedAppender> appenders;
    std::string_view configFile;

private:
    template <class T>
    static decltype(auto) evaluate(T&& v) {
        if constexpr (std::is_invocable_v<T&>)
            return v();
        else
            return (v);
    }

    std::span<const std::string_view> levelNames_;
};

using GlobalLog = MLog;

#define QK_LOG_LEVEL_CALL(call, Level)                                           \
    template <class Fmt, class... Args>                                          \
    void call(Fmt&& fmt, Args&&... args) {                                       \
        levelCall(Level, static_cast<Fmt&&>(fmt), static_cast<Args&&>(args)...); \
    }

// The image loaders' log.
class ImageDebugLog final : public MLog {
public:
    enum Levels : std::int32_t { Debug4, Debug3, Debug2, Debug1, Trace, Info, Warn, Error, Fatal };
    static constexpr std::array<std::string_view, 9> levelNameList{
        "Debug4", "Debug3", "Debug2", "Debug1", "Trace", "Info", "Warn", "Error", "Fatal"};

    constexpr ImageDebugLog() : MLog(levelNameList, "debug.cfg") {}

    QK_LOG_LEVEL_CALL(debug4, Debug4)
    QK_LOG_LEVEL_CALL(debug3, Debug3)
    QK_LOG_LEVEL_CALL(debug2, Debug2)
    QK_LOG_LEVEL_CALL(debug1, Debug1)
    QK_LOG_LEVEL_CALL(trace, Trace)
    QK_LOG_LEVEL_CALL(info, Info)
    QK_LOG_LEVEL_CALL(warn, Warn)
    QK_LOG_LEVEL_CALL(error, Error)
    QK_LOG_LEVEL_CALL(fatal, Fatal)
};

// The log module's own log; nothing configures it.
class TraceLog final : public MLog {
public:
    enum Levels : std::int32_t { Info, Warn, Error, Fatal };
    static constexpr std::array<std::string_view, 4> levelNameList{"Info", "Warn", "Error",
                                                                   "Fatal"};

    constexpr TraceLog() : MLog(levelNameList, "debug.cfg") {}

    QK_LOG_LEVEL_CALL(info, Info)
    QK_LOG_LEVEL_CALL(warn, Warn)
    QK_LOG_LEVEL_CALL(error, Error)
    QK_LOG_LEVEL_CALL(fatal, Fatal)
};

#undef QK_LOG_LEVEL_CALL

extern constinit ImageDebugLog imageDebug;
extern constinit TraceLog traceLog;

// Logs at a level of the log, named without qualification (Info, Warn, ...). The message's
// arguments are evaluated only when it passes the threshold.
#define QK_LOG(log, level, ...)                              \
    do {                                                     \
        auto& qkLog_ = (log);                                \
        if (qkLog_.passes(qkLog_.level)) [[unlikely]]        \
            qkLog_.emitFormatted(qkLog_.level, __VA_ARGS__); \
    } while (false)

// Registers the appender kinds, then configures "ImageDebug" and names both logs.
void addLogModules(Startup& s);
void registerAppenderKinds();
void startLogs();

}  // namespace qk
