#pragma once
// Reader of the framework's configuration files into chunk trees.
//
// A document is a chunk: an ordered list of entries, each with an optional name and a list of
// values (strings, numbers, booleans, arrays holding nested chunks). Directives in parentheses
// build values: (array ...), (flatten ...), (include 'file'). All document arrays and strings
// live in qk::Memory buffers; values are plain records whose owner frees them explicitly.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qk/core/Exception.hpp"
#include "qk/ext/coll/SortedAA.hpp"

namespace qk {

// Value kinds; the numbers are part of the format.
enum class FieldType : std::uint8_t {
    str = 0,
    nbr = 1,
    binary = 2,
    array = 3,
    boolean = 4,
    directive = 5,
    notype = 6,
};

class CfgChunk;
struct CfgDirectiveValue;

// A tagged value in 16 bytes: documents hold one per number of their text, so its size is
// most of their memory. Plain data: copying it copies the handles, not what they own;
// destroy() frees the payload and take() moves it out. The accessors of another kind than the
// value's give nothing (an empty text, 0, null).
struct CfgValue {
    FieldType kind = FieldType::notype;
    bool boolValue = false;
    std::uint32_t length = 0;  // bytes of a str or binary value
    union {
        double nbrValue = 0.0;
        char* text;              // str and binary (owned)
        CfgChunk* chunk;         // array (owned)
        CfgDirectiveValue* dir;  // directive (owned)
    };

    bool holdsBytes() const noexcept { return kind == FieldType::str || kind == FieldType::binary; }
    std::string_view str() const noexcept {
        return holdsBytes() ? std::string_view(text, length) : std::string_view();
    }
    std::span<char> bytes() const noexcept {
        return holdsBytes() ? std::span<char>(text, length) : std::span<char>();
    }
    double nbr() const noexcept { return kind == FieldType::nbr ? nbrValue : 0.0; }
    bool boolean() const noexcept { return boolValue; }
    const CfgChunk* array() const noexcept { return kind == FieldType::array ? chunk : nullptr; }
    const CfgDirectiveValue* directive() const noexcept {
        return kind == FieldType::directive ? dir : nullptr;
    }

    static CfgValue makeNumber(double v) noexcept;
    static CfgValue makeBool(bool v) noexcept;
    // Take ownership of their payload. A text is at most 4 GiB long.
    static CfgValue makeString(std::span<char> owned) noexcept;
    static CfgValue makeArray(CfgChunk* owned) noexcept;
    static CfgValue makeDirective(CfgDirectiveValue* owned) noexcept;
};
static_assert(sizeof(CfgValue) == 16);

// Frees what the value owns (recursively) and leaves it of kind notype.
void destroy(CfgValue& v) noexcept;
// Moves the value out: a copy is returned and the source reset to notype.
CfgValue take(CfgValue& v) noexcept;

// One entry's value list; `values` may hold more room than `count`.
struct CfgField {
    std::span<CfgValue> values;
    std::size_t count = 0;

    std::span<const CfgValue> used() const noexcept { return {values.data(), count}; }
    std::span<CfgValue> used() noexcept { return {values.data(), count}; }
    // Appends, taking ownership of the value's payload (also when it raises for memory).
    void append(CfgValue v);
    // Makes room for one more value, so that the next append cannot fail.
    void reserveOne();
};

void destroy(CfgField& f) noexcept;

// Positions (in CfgChunk::fields) of the entries of one name, in file order.
struct CfgPositions {
    std::span<std::int32_t> buffer;
    std::size_t count = 0;
    std::span<const std::int32_t> list() const noexcept { return {buffer.data(), count}; }
};

class CfgChunk {
public:
    CfgChunk() = default;
    CfgChunk(CfgChunk&& o) noexcept { swap(o); }
    CfgChunk& operator=(CfgChunk&& o) noexcept {
        if (this != &o) {
            clear();
            swap(o);
        }
        return *this;
    }
    CfgChunk(const CfgChunk&) = delete;
    CfgChunk& operator=(const CfgChunk&) = delete;
    ~CfgChunk() { clear(); }

    // Entries in file order; names parallel to them (empty for an unnamed entry).
    std::span<CfgField> fields;
    std::size_t fieldCount = 0;
    std::span<std::span<char>> names;
    std::size_t nameCount = 0;
    // Name to positions; the keys are views of the names above.
    coll::SortedAA<std::string_view, CfgPositions> index;

    // Number of entries with the name.
    std::size_t count(std::string_view name) const noexcept;
    // Positions of the entries with the name (empty when none).
    std::span<const std::int32_t> positions(std::string_view name) const noexcept;
    // The n-th entry with the name, or nullptr.
    const CfgField* find(std::string_view name, std::size_t n = 0) const noexcept;
    std::span<const CfgField> entries() const noexcept { return {fields.data(), fieldCount}; }
    std::span<CfgField> entries() noexcept { return {fields.data(), fieldCount}; }
    std::string_view name(std::size_t i) const noexcept {
        return {names[i].data(), names[i].size()};
    }
    std::size_t size() const noexcept { return fieldCount; }
    bool empty() const noexcept { return fieldCount == 0; }

    // Adds an entry, taking ownership of the name and the field (freed when it raises).
    void add(std::span<char> name, CfgField field);
    // Frees the whole chunk.
    void clear() noexcept;
    // Resizes every array of the chunk and below to its count.
    void shrink();

    void swap(CfgChunk& o) noexcept;
};

struct CfgDirectiveValue {
    std::span<char> name;
    CfgChunk params;

    std::string_view nameText() const noexcept { return {name.data(), name.size()}; }
    ~CfgDirectiveValue();
};

// A format error, with the source (file path or "(from memory)") and line as fields of
// their own; the message holds neither.
class CfgLoaderException : public Exception {
public:
    CfgLoaderException(std::string source_, std::int32_t line_, std::string message,
                       std::source_location where = std::source_location::current());
    const char* typeName() const noexcept override { return "qk.utils.OldCfg.CfgLoaderException"; }
    // "source(line): message", for reports to users.
    std::string located() const;

    std::string source;
    std::int32_t line;
};

// Receives a registered directive's parameter chunk and the value list it appends to.
using CfgDirectiveHandler = std::function<void(CfgChunk& params, CfgField& out)>;

class CfgLoader {
public:
    // Arrays, directives and includes nested deeper than this are refused.
    static constexpr int maxNesting = 100;

    CfgLoader();
    ~CfgLoader();
    CfgLoader(const CfgLoader&) = delete;
    CfgLoader& operator=(const CfgLoader&) = delete;

    // When set, an unknown directive becomes a directive value instead of an error.
    bool keepUnknownDirectives = false;

    // Each load reads one document and, when it succeeds, replaces the root with it. A load
    // that fails keeps the root as it was. A file is read whole through qk::readFile as a
    // configuration file: a missing one, one that is no regular file (a FIFO, a device) and
    // one above the configuration limit raise the file layer's error before anything is read.
    CfgLoader& loadFile(const std::string& path);
    CfgLoader& loadString(std::string_view text);

    void registerDirective(std::string name, CfgDirectiveHandler handler);

    const CfgChunk& getRoot() const noexcept { return root_; }
    // Hands the document over to the caller; the reader's root is empty afterwards.
    CfgChunk releaseRoot() noexcept;
    // Destroys the document and resets the reading state.
    void clear() noexcept;

    const std::string& sourceName() const noexcept { return source_; }

private:
    class Source;
    class StringSource;

    void load(Source& src, CfgChunk& into);
    void parseChunk(CfgChunk& chunk, int closer, int depth);
    void parseValues(CfgField& field, int closer, int depth);
    // Directives add their values to the list being read, on the pending stack.
    void applyDirective(std::span<char>& name, CfgChunk& params, int depth);
    void include(const CfgChunk& params, int depth);
    void flattenInto(CfgValue& v);
    // The pending stack: the values of the lists being read, innermost last.
    void reservePending();
    void pushValue(CfgValue v);  // takes ownership (also when it raises for memory)
    void dropPending(std::size_t start) noexcept;
    CfgField takePending(std::size_t start);
    bool matchWord(std::string_view word);
    void skipBlanks();
    void skipBlockComment();
    bool atEnd() const noexcept { return end_; }
    std::span<char> readName();
    CfgValue readString();
    CfgValue readNumber();
    static bool isNameChar(int c, bool first) noexcept;
    static bool isNumberChar(int c, bool first) noexcept;
    void consume(std::size_t k) noexcept;
    void releaseBuffer() noexcept;
    // The byte k places ahead, or -1 for the end of the input.
    int peek(std::size_t k);
    int fill(std::size_t k);
    std::string lookahead(std::size_t a, std::size_t b) const;
    [[noreturn]] void error(std::string message) const;
    void resetInput() noexcept;

    std::map<std::string, CfgDirectiveHandler, std::less<>> directives_;
    std::string source_ = "(from memory)";
    std::int32_t line_ = 1;
    CfgChunk root_;
    Source* input_ = nullptr;
    std::size_t avail_ = 0;
    std::size_t pos_ = 0;
    bool end_ = false;
    std::size_t endPos_ = 0;  // buffer index of the end of input, once seen
    std::span<char> buffer_;
    std::span<CfgValue> scratch_;  // the pending stack
    std::size_t pending_ = 0;
    int baseDepth_ = 0;                  // nesting of the include that made this reader
    std::vector<std::string> includes_;  // canonical paths of the files being read
};

// Loads a file once per run (keyed by its path with backslashes as slashes) and keeps it.
const CfgChunk& loadCfgCached(const std::string& path);

}  // namespace qk
