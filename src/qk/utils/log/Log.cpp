/*
 * Attaches appenders to named logs from a configuration file and hands messages to them. Startup
 * registers the appender kinds, then startLogs has the image log read its chunk, where each
 * enabled entry is created, given its options, opened and attached. Attaching lowers the log's
 * threshold, which is what lets messages through. A broken entry is reported and skipped, so
 * logging trouble does not stop the program.
 */
#include "qk/utils/log/Log.hpp"

#include "qk/core/Output.hpp"
#include "qk/utils/OldCfg.hpp"
#include "qk/utils/log/BufferAppender.hpp"
#include "qk/utils/log/ColorConsoleAppender.hpp"
#include "qk/utils/log/ConsoleAppender.hpp"
#include "qk/utils/log/ConsoleErrorAppender.hpp"
#include "qk/utils/log/FileAppender.hpp"
#include "qk/utils/log/HTMLAppender.hpp"

namespace qk {

// Constant initialization makes both logs usable from other static initializers; with no appender
// attached, their own levels all stay below the threshold.
constinit ImageDebugLog imageDebug;
constinit TraceLog traceLog;

void MLog::addAppender(std::unique_ptr<Appender> appender, std::string_view levelName) {
    // Level names are matched to their position in the list, and that index is the level compared
    // later.
    std::int32_t index = -1;
    for (std::size_t i = 0; i < levelNames_.size(); ++i)
        if (levelNames_[i] == levelName) index = static_cast<std::int32_t>(i);
    if (index < 0) throw LogException(format("Unknown log level '{}'", levelName));
    appenders.push_back(AttachedAppender{std::move(appender), index});
    // The threshold starts at the level count, 9 for the image log. Attaching at "Info" lowers it
    // to 5, and a later "Warn" at 6 leaves it there, so passes() lets through whatever the most
    // talkative appender wants.
    if (index < threshold) threshold = index;
}

void MLog::emit(std::int32_t level, std::string_view message) {
    // A level outside the list gets an empty name but is still compared with each appender's
    // level.
    const std::string_view levelName =
        level >= 0 && static_cast<std::size_t>(level) < levelNames_.size()
            ? levelNames_[static_cast<std::size_t>(level)]
            : "";
    // The threshold only says that some appender wants the message, so each one's own level is
    // checked again here.
    for (const AttachedAppender& a : appenders)
        if (a.level <= level) a.appender->write(message, level, levelCount(), levelName, logName);
}

namespace {

// Readers of the configuration entries; a missing entry or a value of another kind raises.
const CfgValue& firstValue(const CfgChunk& c, std::string_view name, FieldType kind) {
    // Only the entry's first value is read; further values are ignored.
    const CfgField* f = c.find(name);
    if (!f || f->count == 0) throw LogException(format("No '{}' entry", name));
    const CfgValue& v = f->values[0];
    if (v.kind != kind) throw LogException(format("Entry '{}' has a value of another kind", name));
    return v;
}

std::string_view text(const CfgChunk& c, std::string_view name) {
    return firstValue(c, name, FieldType::str).str();
}
bool flag(const CfgChunk& c, std::string_view name) {
    return firstValue(c, name, FieldType::boolean).boolean();
}

const CfgChunk& nested(const CfgField& f) {
    if (f.count == 0 || f.values[0].kind != FieldType::array)
        throw LogException("Entry holds no chunk");
    return *f.values[0].array();
}

// Collects the text of every entry with this name. Unlike firstValue it accepts a missing entry
// and returns an empty list, which makes options optional.
std::vector<std::string_view> texts(const CfgChunk& c, std::string_view name) {
    std::vector<std::string_view> out;
    for (std::int32_t pos : c.positions(name)) {
        const CfgField& f = c.entries()[static_cast<std::size_t>(pos)];
        if (f.count == 0 || f.values[0].kind != FieldType::str)
            throw LogException(format("Entry '{}' holds no text", name));
        out.push_back(f.values[0].str());
    }
    return out;
}

}  // namespace

bool MLog::configureLog(std::string_view name) {
    return configureLog(name, std::string(configFile), AppenderList::instance());
}

bool MLog::configureLog(std::string_view name, const std::string& path, AppenderList& list) {
    CfgLoader loader;
    try {
        loader.loadFile(path);
    } catch (const std::exception&) {
        return false;  // no configuration, no output: silently
    }
    const CfgChunk& root = loader.getRoot();

    // Presets are stored before the log's own chunk is read, so the list holds them by the time
    // create is called, wherever they stand in the file.
    for (std::int32_t pos : root.positions("PresetAppender")) {
        try {
            const CfgChunk& c = nested(root.entries()[static_cast<std::size_t>(pos)]);
            AppenderPreset preset;
            preset.base = text(c, "base");
            for (std::string_view o : texts(c, "option")) preset.options.emplace_back(o);
            const std::string presetName(text(c, "name"));
            // Stored last, so a chunk that raises earlier leaves no half-filled preset; a repeated
            // name replaces the earlier preset.
            list.presets.insert_or_assign(presetName, std::move(preset));
        } catch (const std::exception&) {
            printLine("Broken PresetAppender chunk");
        }
    }

    const CfgChunk* logChunk = nullptr;
    try {
        // Failing here returns false, but the presets read above stay in the list.
        const CfgField* f = root.find(name);
        if (!f) throw LogException("No chunk for the log");
        logChunk = &nested(*f);
    } catch (const std::exception&) {
        printLine(format("No {} chunk in debug cfg", name));
        return false;
    }

    for (std::int32_t pos : logChunk->positions("Appender")) {
        try {
            const CfgChunk& c = nested(logChunk->entries()[static_cast<std::size_t>(pos)]);
            // A disabled entry is skipped before its name, options or level are read, so mistakes
            // in those go unreported. A missing "log" entry counts as broken.
            if (!flag(c, "log")) continue;
            std::unique_ptr<Appender> appender = list.create(text(c, "name"));
            for (std::string_view option : texts(c, "option")) {
                const auto [key, value] = splitOption(option);
                appender->setOption(key, value);
            }
            // Options have to be set before this call: a file appender takes its file name and its
            // truncate-or-append choice from them when it opens.
            appender->open();
            // An unknown level raises here, and the appender is destroyed instead of attached.
            addAppender(std::move(appender), text(c, "level"));
        } catch (const std::exception&) {
            // Appenders attached by earlier entries stay, and the loop goes on with the next
            // entry.
            printLine("Broken Appender chunck");
        }
    }
    return true;
}

// These strings are the names under which a configuration file can ask for each kind, so changing
// one breaks existing files.
void registerAppenderKinds() {
    registerAppender<ConsoleAppender>("qk.utils.log.ConsoleAppender.ConsoleAppender");
    registerAppender<ConsoleErrorAppender>(
        "qk.utils.log.ConsoleErrorAppender.ConsoleErrorAppender");
    registerAppender<BufferAppender>("qk.utils.log.BufferAppender.BufferAppender");
    registerAppender<FileAppender>("qk.utils.log.FileAppender.FileAppender");
    registerAppender<HTMLAppender>("qk.utils.log.HTMLAppender.HTMLAppender");
    registerAppender<ColorConsoleAppender>(
        "qk.utils.log.ColorConsoleAppender.ColorConsoleAppender");
}

// Only the image log is configured. The trace log gets a name but no appender, so its threshold
// stays at 4, above Fatal at 3.
void startLogs() {
    imageDebug.configureLog("ImageDebug");
    imageDebug.logName = "ImageDebug";
    traceLog.logName = "Trace";
}

void addLogModules(Startup& s) {
    // Listed ahead of the logs because startLogs creates appenders by these registered kinds.
    s.add("qk.utils.log.Appender", &registerAppenderKinds);
    s.add("qk.utils.log.Log", &startLogs);
}

}  // namespace qk
