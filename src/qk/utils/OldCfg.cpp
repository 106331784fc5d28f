/*
 * Parses configuration text into a tree of chunks, fields and values and manages that tree's
 * memory. Bytes pass through a look-ahead window to parseChunk, which splits them into entries and
 * calls parseValues, which in turn calls parseChunk for braces and parentheses. Values gather on
 * one pending stack shared by the nesting levels, and a finished list is cut off its top. Values
 * and fields are plain data, so copying one does not duplicate what it points to, and ownership
 * moves by emptying or forgetting the source.
 */
#include "qk/utils/OldCfg.hpp"

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>

#include "qk/core/File.hpp"
#include "qk/core/Format.hpp"
#include "qk/utils/Memory.hpp"

namespace qk {

// ---- values ---------------------------------------------------------------------------

CfgValue CfgValue::makeNumber(double v) noexcept {
    CfgValue r;
    r.kind = FieldType::nbr;
    r.nbrValue = v;
    return r;
}

CfgValue CfgValue::makeBool(bool v) noexcept {
    CfgValue r;
    r.kind = FieldType::boolean;
    r.boolValue = v;
    return r;
}

CfgValue CfgValue::makeString(std::span<char> owned) noexcept {
    CfgValue r;
    r.kind = FieldType::str;
    r.text = owned.data();
    r.length = static_cast<std::uint32_t>(owned.size());
    return r;
}

CfgValue CfgValue::makeArray(CfgChunk* owned) noexcept {
    CfgValue r;
    r.kind = FieldType::array;
    r.chunk = owned;
    return r;
}

CfgValue CfgValue::makeDirective(CfgDirectiveValue* owned) noexcept {
    CfgValue r;
    r.kind = FieldType::directive;
    r.dir = owned;
    return r;
}

// Frees what the value owns according to its kind, then resets it. Copies made earlier still point
// to the freed memory, so one owner at a time must be kept.
void destroy(CfgValue& v) noexcept {
    if (v.holdsBytes()) {
        std::span<char> b = v.bytes();
        Memory::free(b);
    } else if (v.kind == FieldType::array) {
        delete v.chunk;
    } else if (v.kind == FieldType::directive) {
        delete v.dir;
    }
    v = CfgValue{};
}

// Moves ownership out: the source is reset, so destroying it afterwards does not free what the
// result now owns.
CfgValue take(CfgValue& v) noexcept {
    CfgValue r = v;
    v = CfgValue{};
    return r;
}

namespace {

// Room for one more of count values, growing from `first` by doubling.
void roomForOne(std::span<CfgValue>& buffer, std::size_t count, std::size_t first) {
    // The buffer's size is its capacity, count the part in use. With first = 4 the capacity runs
    // 4, 8, 16, and new slots stay uninitialised.
    if (count >= buffer.size())
        Memory::realloc(buffer, buffer.empty() ? first : buffer.size() * 2, false);
}

// Appends a value that is owned already: it is freed when there is no room for it.
void appendOwned(std::span<CfgValue>& buffer, std::size_t& count, CfgValue v, std::size_t first) {
    try {
        roomForOne(buffer, count, first);
    } catch (...) {
        destroy(v);
        throw;
    }
    buffer[count++] = v;
}

}  // namespace

void CfgField::reserveOne() { roomForOne(values, count, 4); }

void CfgField::append(CfgValue v) { appendOwned(values, count, v, 4); }

void destroy(CfgField& f) noexcept {
    for (CfgValue& v : f.used()) destroy(v);
    Memory::free(f.values);
    f.count = 0;
}

CfgDirectiveValue::~CfgDirectiveValue() { Memory::free(name); }

// ---- chunks ---------------------------------------------------------------------------

std::size_t CfgChunk::count(std::string_view n) const noexcept {
    const CfgPositions* p = index.find(n);
    return p ? p->count : 0;
}

std::span<const std::int32_t> CfgChunk::positions(std::string_view n) const noexcept {
    const CfgPositions* p = index.find(n);
    return p ? p->list() : std::span<const std::int32_t>();
}

// k counts from 0 among entries of one name. With entries a, b, a the positions of a are 0 and 2,
// so k = 1 returns fields[2]. The pointer goes stale when add or shrink reallocates.
const CfgField* CfgChunk::find(std::string_view n, std::size_t k) const noexcept {
    const auto list = positions(n);
    if (k >= list.size()) return nullptr;
    return &fields[static_cast<std::size_t>(list[k])];
}

namespace {

template <class T>
void growFor(std::span<T>& buf, std::size_t count) {
    if (count >= buf.size()) Memory::realloc(buf, buf.empty() ? 4 : buf.size() * 2, false);
}

}  // namespace

// Takes ownership of the name and the field on either outcome: stored on success, freed on
// failure. The caller must have given up its own copies before the call.
void CfgChunk::add(std::span<char> nm, CfgField field) {
    try {
        // Everything that can fail comes first, so that the chunk stays whole.
        growFor(fields, fieldCount);
        growFor(names, nameCount);
        // An unnamed entry gets no index record, but it still takes a slot in names, which keeps
        // names[i] beside fields[i].
        if (!nm.empty()) {
            const std::string_view key(nm.data(), nm.size());
            CfgPositions* p = index.find(key);
            if (!p) {
                CfgPositions fresh;
                // The position buffer is allocated before the name is inserted, so a failed
                // allocation cannot leave an index record without one. One slot holds the first
                // occurrence; repeats grow it to 2, 4, 8.
                Memory::alloc(fresh.buffer, 1, false);
                try {
                    p = &index.findOrInsert(key);
                } catch (...) {
                    Memory::free(fresh.buffer);
                    throw;
                }
                *p = fresh;
            } else {
                growFor(p->buffer, p->count);
            }
            // Records the index that the field is about to get. Nothing after this can fail, so
            // the index, fields and names stay in step.
            p->buffer[p->count++] = static_cast<std::int32_t>(fieldCount);
        }
    } catch (...) {
        Memory::free(nm);
        destroy(field);
        throw;
    }
    fields[fieldCount++] = field;
    names[nameCount++] = nm;
}

void CfgChunk::clear() noexcept {
    index.forEach([](const std::string_view&, CfgPositions& p) { Memory::free(p.buffer); });
    index.clear();
    for (CfgField& f : entries()) destroy(f);
    Memory::free(fields);
    fieldCount = 0;
    for (std::size_t i = 0; i < nameCount; ++i) Memory::free(names[i]);
    Memory::free(names);
    nameCount = 0;
}

// Cuts the buffers to their used length, recursing into arrays and directive parameters. A count
// of 0 makes realloc free the buffer. Fields and values may move in memory.
void CfgChunk::shrink() {
    Memory::realloc(fields, fieldCount, false);
    Memory::realloc(names, nameCount, false);
    index.forEach([](const std::string_view&, CfgPositions& p) {
        Memory::realloc(p.buffer, p.count, false);
    });
    for (CfgField& f : entries()) {
        Memory::realloc(f.values, f.count, false);
        for (CfgValue& v : f.used()) {
            if (v.kind == FieldType::array)
                v.chunk->shrink();
            else if (v.kind == FieldType::directive)
                v.dir->params.shrink();
        }
    }
}

void CfgChunk::swap(CfgChunk& o) noexcept {
    std::swap(fields, o.fields);
    std::swap(fieldCount, o.fieldCount);
    std::swap(names, o.names);
    std::swap(nameCount, o.nameCount);
    index.swap(o.index);
}

// ---- errors ---------------------------------------------------------------------------

CfgLoaderException::CfgLoaderException(std::string source_, std::int32_t line_, std::string message,
                                       std::source_location where)
    : Exception(std::move(message), where), source(std::move(source_)), line(line_) {}

std::string CfgLoaderException::located() const {
    return format("{}({}): {}", source, line, message());
}

// ---- character sources ----------------------------------------------------------------

class CfgLoader::Source {
public:
    virtual ~Source() = default;
    // The next byte, or -1 at the end of the input.
    virtual int next() = 0;
};

class CfgLoader::StringSource final : public Source {
public:
    explicit StringSource(std::string_view text) : text_(text) {}
    int next() override {
        // The cast keeps byte 0xFF at 255 and so distinct from the end mark -1. Calls after the
        // end return -1 again.
        return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : -1;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// ---- the reader -----------------------------------------------------------------------

namespace {

constexpr int rootCloser = -2;  // no byte closes the root: only the end of the input does

bool isBlank(int c) noexcept { return c == ' ' || c == '\t'; }
bool isDigit(int c) noexcept { return c >= '0' && c <= '9'; }
bool isLetter(int c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Appends one byte to a string under construction (capacity from 4, doubling).
void appendByte(std::span<char>& buf, std::size_t& len, char c) {
    growFor(buf, len);
    buf[len++] = c;
}

// Frees whatever the referenced variable holds at scope exit, so emptying the variable after a
// hand-over disarms the guard.
struct NameGuard {
    std::span<char>& name;
    ~NameGuard() { Memory::free(name); }
};

struct FieldGuard {
    CfgField& field;
    ~FieldGuard() { destroy(field); }
};

// Canonical form of a path for cycle checks; the path itself when it does not resolve.
std::string canonical(const std::string& path) {
    // realpath allocates its result with malloc, so std::free releases it; Memory::free would
    // subtract bytes that were not counted.
    char* p = ::realpath(path.c_str(), nullptr);
    if (!p) return path;
    std::string r(p);
    std::free(p);
    return r;
}

}  // namespace

CfgLoader::CfgLoader() = default;

CfgLoader::~CfgLoader() {
    clear();
    releaseBuffer();
    // The pending values live in scratch_, so they are destroyed before that buffer is freed.
    dropPending(0);
    Memory::free(scratch_);
}

void CfgLoader::registerDirective(std::string name, CfgDirectiveHandler handler) {
    directives_[std::move(name)] = std::move(handler);
}

CfgChunk CfgLoader::releaseRoot() noexcept {
    CfgChunk out;
    out.swap(root_);
    return out;
}

void CfgLoader::clear() noexcept {
    root_.clear();
    resetInput();
}

void CfgLoader::resetInput() noexcept {
    avail_ = 0;
    pos_ = 0;
    end_ = false;
    endPos_ = 0;
}

void CfgLoader::releaseBuffer() noexcept { Memory::free(buffer_); }

CfgLoader& CfgLoader::loadFile(const std::string& path) {
    const std::string canon = canonical(path);
    // Read whole through the file layer, which refuses what is no regular file or too large;
    // it raises before anything is parsed.
    const std::string text = readFile(path, FileKind::Config);
    StringSource src(text);
    source_ = path;
    // includes_ is the chain of files being read, which include searches for cycles. The entry
    // comes off on errors too, so the loader can try the same file again.
    includes_.push_back(canon);
    CfgChunk doc;
    try {
        load(src, doc);
    } catch (...) {
        includes_.pop_back();
        throw;
    }
    includes_.pop_back();
    doc.shrink();
    // Assigned last: an error in parsing or shrinking leaves the earlier document in place.
    root_ = std::move(doc);
    return *this;
}

CfgLoader& CfgLoader::loadString(std::string_view text) {
    StringSource src(text);
    source_ = "(from memory)";
    CfgChunk doc;
    load(src, doc);
    root_ = std::move(doc);
    return *this;
}

void CfgLoader::load(Source& src, CfgChunk& into) {
    resetInput();
    line_ = 1;
    input_ = &src;
    // The source is a local of the caller, so the pointer to it must be dropped on errors too.
    struct Detach {
        CfgLoader& l;
        ~Detach() {
            l.input_ = nullptr;
            l.resetInput();
        }
    } detach{*this};
    parseChunk(into, rootCloser, baseDepth_);
}

void CfgLoader::error(std::string message) const {
    throw CfgLoaderException(source_, line_, std::move(message));
}

// Looks k bytes ahead without consuming. The end is recognised by its position, not by the byte
// stored there, so a data byte 0xFF still comes back as 255. Looking past the end raises in fill,
// so callers test one byte before asking for the next.
int CfgLoader::peek(std::size_t k) {
    if (k < avail_) {
        const std::size_t at = pos_ + k;
        return end_ && at == endPos_ ? -1 : static_cast<unsigned char>(buffer_[at]);
    }
    return fill(k);
}

int CfgLoader::fill(std::size_t k) {
    while (avail_ <= k) {
        // The end is already in the window and k lies beyond it. As this raises before the window
        // can be moved, endPos_ stays valid.
        if (end_) error("unexpected end of file");
        // With a buffer of 16, pos_ 14 and avail_ 2, the two bytes move to the front and 14 slots
        // are free again. The buffer grows when the look-ahead alone fills it.
        if (pos_ + avail_ >= buffer_.size()) {
            if (pos_ > 0) {
                // Move the look-ahead to the front before growing.
                std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_),
                          buffer_.begin() + static_cast<std::ptrdiff_t>(pos_ + avail_),
                          buffer_.begin());
                pos_ = 0;
            }
            if (avail_ >= buffer_.size())
                Memory::realloc(buffer_, buffer_.empty() ? 16 : buffer_.size() * 2, false);
        }
        int c;
        // Carriage returns are dropped everywhere, inside strings as well, so CRLF and LF input
        // parse alike.
        do {
            c = input_->next();
        } while (c == '\r');
        const std::size_t at = pos_ + avail_;
        if (c < 0) {
            end_ = true;
            endPos_ = at;
            buffer_[at] = static_cast<char>(0xFF);
        } else {
            buffer_[at] = static_cast<char>(c);
        }
        ++avail_;
    }
    return peek(k);
}

void CfgLoader::consume(std::size_t k) noexcept {
    if (k >= avail_) {
        // Only the end of input may stay unconsumed; it is never consumed.
        avail_ = 0;
        pos_ = 0;
        return;
    }
    pos_ += k;
    avail_ -= k;
}

std::string CfgLoader::lookahead(std::size_t a, std::size_t b) const {
    return std::string(buffer_.data() + pos_ + a, b - a);
}

bool CfgLoader::isNameChar(int c, bool first) noexcept {
    if (isLetter(c) || c == '_') return true;
    return !first && (isDigit(c) || c == '-');
}

bool CfgLoader::isNumberChar(int c, bool first) noexcept {
    if (isDigit(c) || c == '.' || c == '-') return true;
    return !first && (c == '_' || c == 'e' || c == '+');
}

// Compares without consuming; a caller that accepts the word consumes its length. The first
// mismatch returns, so there is no peek past the end. The byte after the word must not continue a
// name: trueish does not match true.
bool CfgLoader::matchWord(std::string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i)
        if (peek(i) != static_cast<unsigned char>(word[i])) return false;
    return !isNameChar(peek(word.size()), false);
}

// Stops at a newline and leaves it there, because a newline ends an entry and parseChunk counts
// it. A line comment therefore stops before its newline.
void CfgLoader::skipBlanks() {
    for (;;) {
        const int c = peek(0);
        if (isBlank(c)) {
            consume(1);
        } else if (c == '/' && peek(1) == '/') {
            consume(2);
            for (int d = peek(0); d >= 0 && d != '\n'; d = peek(0)) consume(1);
        } else if (c == '/' && peek(1) == '+') {
            consume(2);
            skipBlockComment();
        } else {
            return;
        }
    }
}

// Entered after the opening mark. Comments nest, so an inner opening mark raises the depth to 2
// and two closing marks are needed. Newlines inside are counted but consumed, so an entry can go
// on after the comment.
void CfgLoader::skipBlockComment() {
    std::size_t depth = 1;
    for (;;) {
        const int c = peek(0);
        if (c < 0) error("unterminated comment");
        if (c == '/' && peek(1) == '+') {
            consume(2);
            ++depth;
        } else if (c == '+' && peek(1) == '/') {
            consume(2);
            if (--depth == 0) return;
        } else {
            if (c == '\n') ++line_;
            consume(1);
        }
    }
}

std::span<char> CfgLoader::readName() {
    if (!isNameChar(peek(0), true)) error("expected name");
    std::span<char> name;
    std::size_t len = 0;
    try {
        for (int c = peek(0); isNameChar(c, len == 0); c = peek(0)) {
            appendByte(name, len, static_cast<char>(c));
            consume(1);
        }
        Memory::realloc(name, len, false);
    } catch (...) {
        Memory::free(name);
        throw;
    }
    return name;
}

// Reads up to the closing quote; line breaks inside are kept and counted. Only an escaped quote or
// backslash is resolved: a backslash followed by n stays as two bytes, the n being read in the
// next round. An empty string ends up with a null buffer.
CfgValue CfgLoader::readString() {
    consume(1);  // the opening quote
    std::span<char> s;
    std::size_t len = 0;
    try {
        for (;;) {
            const int c = peek(0);
            if (c < 0) error("unexpected end of file");
            consume(1);
            if (c == '\'') break;
            if (c == '\\') {
                const int d = peek(0);
                if (d < 0) error("unexpected end of file");
                if (d == '\'' || d == '\\') {
                    consume(1);
                    appendByte(s, len, static_cast<char>(d));
                } else {
                    // Any other escape keeps its backslash; the byte after it follows.
                    appendByte(s, len, '\\');
                }
                continue;
            }
            if (c == '\n') ++line_;
            appendByte(s, len, static_cast<char>(c));
            // makeString stores the length in 32 bits, hence the limit.
            if (len >= std::numeric_limits<std::uint32_t>::max()) error("string longer than 4 GiB");
        }
        Memory::realloc(s, len, false);
    } catch (...) {
        Memory::free(s);
        throw;
    }
    return CfgValue::makeString(s);
}

namespace {

// Decimal conversion of a number token: a run of signs (the last decides), digits, an
// optional fraction and an optional exponent; the rest of the token is ignored.
double convertNumber(std::string_view t) {
    std::size_t i = 0;
    // For example, --5 gives -5, 1.2.3 gives 1.2 and a lone minus gives -0.0.
    bool negative = false;
    while (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    const std::size_t intStart = i;
    while (i < t.size() && isDigit(t[i])) ++i;
    const std::string_view intDigits = t.substr(intStart, i - intStart);
    std::string_view fracDigits;
    if (i < t.size() && t[i] == '.') {
        const std::size_t fracStart = ++i;
        while (i < t.size() && isDigit(t[i])) ++i;
        fracDigits = t.substr(fracStart, i - fracStart);
    }
    if (intDigits.empty() && fracDigits.empty()) return negative ? -0.0 : 0.0;
    long exponent = 0;
    if (i < t.size() && t[i] == 'e') {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < t.size() && (t[j] == '-' || t[j] == '+')) expNegative = t[j++] == '-';
        if (j < t.size() && isDigit(t[j])) {
            while (j < t.size() && isDigit(t[j])) {
                // The cap keeps a long run of digits from overflowing and still lies far outside
                // the range of a double.
                exponent = std::min(exponent * 10 + (t[j] - '0'), 1000000L);
                ++j;
            }
            if (expNegative) exponent = -exponent;
        }
    }
    // The token is rebuilt in a form from_chars accepts: the leading 0 supplies a digit before the
    // point, so .5e3 becomes 0.5e3. The sign is left out and applied at the end.
    std::string text;
    text.reserve(intDigits.size() + fracDigits.size() + 12);
    text += '0';
    text += intDigits;
    text += '.';
    text += fracDigits;
    text += 'e';
    text += std::to_string(exponent);
    double value = 0.0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Out of range: the decimal magnitude tells overflow from underflow.
        const auto firstNonZero = intDigits.find_first_not_of('0');
        // from_chars leaves value untouched here, so the result is chosen by magnitude: 1e400
        // gives 400 + 1 = 401 and infinity, 0.001e-400 gives -400 - 2 = -402 and 0.
        long magnitude = exponent;
        if (firstNonZero != std::string_view::npos) {
            magnitude += static_cast<long>(intDigits.size() - firstNonZero);
        } else {
            const auto f = fracDigits.find_first_not_of('0');
            magnitude -= f == std::string_view::npos ? 1000000L : static_cast<long>(f);
        }
        value = magnitude > 0 ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

}  // namespace

CfgValue CfgLoader::readNumber() {
    // The caller has already accepted the first byte, so the scan starts at 1.
    std::size_t n = 1;
    while (isNumberChar(peek(n), false)) ++n;
    const double v = convertNumber(lookahead(0, n));
    consume(n);
    return CfgValue::makeNumber(v);
}

// Reads entries up to the closer, which it consumes. Repeated separators add nothing. For a = 1 2,
// 'x' the chunk gets the entry a with two values and an unnamed entry with one. A closing byte of
// the wrong kind falls through to parseValues, which raises.
void CfgLoader::parseChunk(CfgChunk& chunk, int closer, int depth) {
    for (;;) {
        skipBlanks();
        const int c = peek(0);
        if (c < 0) {
            if (closer == rootCloser) return;
            error(format("unexpected end of file, expected '{}'", static_cast<char>(closer)));
        }
        if (c == '\n') {
            consume(1);
            ++line_;
            continue;
        }
        if (c == ',') {
            consume(1);
            continue;
        }
        if (c == closer) {
            consume(1);
            return;
        }
        std::span<char> name;
        CfgField field;
        {
            NameGuard nameGuard{name};
            FieldGuard fieldGuard{field};
            // true and false are values, so they start an unnamed entry. Another name without an
            // equals sign becomes an entry with no values.
            if (isNameChar(c, true) && !matchWord("true") && !matchWord("false")) {
                name = readName();
                skipBlanks();
                if (peek(0) == '=') {
                    consume(1);
                    skipBlanks();
                    parseValues(field, closer, depth);
                }
            } else {
                parseValues(field, closer, depth);
            }
            // The chunk takes both over (and frees them itself should it fail).
            std::span<char> n = name;
            CfgField f = field;
            // Both variables are emptied before add is called; otherwise the guards would free
            // memory that add has stored or already freed.
            name = {};
            field = {};
            chunk.add(n, f);
        }
    }
}

void CfgLoader::parseValues(CfgField& field, int closer, int depth) {
    // The list gathers on the pending stack above the values of the lists that enclose it,
    // and leaves it in an array of exactly its length: no room to spare per entry.
    const std::size_t start = pending_;
    // On an error this destroys the values gathered since start. On success takePending has
    // already lowered pending_ to start, and nothing is left to drop.
    struct Unwind {
        CfgLoader& l;
        std::size_t start;
        ~Unwind() { l.dropPending(start); }
    } unwind{*this, start};
    for (;;) {
        skipBlanks();
        const int c = peek(0);
        // The separator is left for parseChunk, which counts the newline.
        if (c < 0 || c == '\n' || c == ',') break;
        if (c == '}' || c == ')') {
            if (c == closer) break;
            error(c == '}' ? "invalid nesting: unexpected '}'" : "invalid nesting: unexpected ')'");
        }
        if (isNumberChar(c, true)) {
            pushValue(readNumber());
        } else if (c == '\'') {
            pushValue(readString());
        } else if (matchWord("true")) {
            consume(4);
            pushValue(CfgValue::makeBool(true));
        } else if (matchWord("false")) {
            consume(5);
            pushValue(CfgValue::makeBool(false));
        } else if (c == '{') {
            if (depth >= maxNesting) error(format("nesting deeper than {} levels", maxNesting));
            consume(1);
            auto chunk = std::make_unique<CfgChunk>();
            parseChunk(*chunk, '}', depth + 1);
            // Room is made while the unique_ptr still owns the chunk, so the push after release()
            // does not have to allocate.
            reservePending();
            pushValue(CfgValue::makeArray(chunk.release()));
        } else if (c == '(') {
            if (depth >= maxNesting) error(format("nesting deeper than {} levels", maxNesting));
            consume(1);
            std::span<char> name = readName();
            NameGuard nameGuard{name};
            CfgChunk params;
            parseChunk(params, ')', depth + 1);
            // The directive pushes its results onto the same stack, so they land in this list at
            // the place where it stood.
            applyDirective(name, params, depth + 1);
        } else {
            error(format("invalid value char: {}", static_cast<char>(c)));
        }
    }
    field = takePending(start);
}

void CfgLoader::reservePending() { roomForOne(scratch_, pending_, 16); }

void CfgLoader::pushValue(CfgValue v) { appendOwned(scratch_, pending_, v, 16); }

void CfgLoader::dropPending(std::size_t start) noexcept {
    while (pending_ > start) destroy(scratch_[--pending_]);
}

// Moves the values above start into a field. For a = 1 {b = 2} the inner list starts at 1, takes
// the 2 and lowers pending_ to 1; the array then goes on top, and the outer list takes two values
// from 0.
CfgField CfgLoader::takePending(std::size_t start) {
    CfgField f;
    const std::size_t n = pending_ - start;
    if (n == 0) return f;
    if (start == 0) {
        // Nothing lies below: the stack itself becomes the list, cut to its length (a long
        // list is then never held twice).
        Memory::realloc(scratch_, n, false);
        f.values = scratch_;
        scratch_ = {};
    } else {
        Memory::alloc(f.values, n, false);
        std::copy_n(scratch_.begin() + static_cast<std::ptrdiff_t>(start), n, f.values.begin());
    }
    f.count = n;
    // Lowered last: if the allocation above fails, the values are still on the stack for Unwind to
    // destroy.
    pending_ = start;
    return f;
}

// take resets the source, so the parameters can be destroyed afterwards without freeing the moved
// values. With parameters 1 {2 {3}} the list receives 1, 2 and 3; entry names are dropped.
void CfgLoader::flattenInto(CfgValue& v) {
    if (v.kind != FieldType::array) {
        pushValue(take(v));
        return;
    }
    for (CfgField& f : v.chunk->entries())
        for (CfgValue& inner : f.used()) flattenInto(inner);
}

// Built-in names are tested before registered ones, so a handler registered as array, flatten or
// include is not called.
void CfgLoader::applyDirective(std::span<char>& name, CfgChunk& params, int depth) {
    const std::string_view n(name.data(), name.size());
    if (n == "array") {
        auto chunk = std::make_unique<CfgChunk>(std::move(params));
        reservePending();
        pushValue(CfgValue::makeArray(chunk.release()));
    } else if (n == "flatten") {
        // Appends every value of every entry, an array replaced by its values, recursively.
        for (CfgField& f : params.entries())
            for (CfgValue& v : f.used()) flattenInto(v);
    } else if (n == "include") {
        include(params, depth);
    } else if (auto it = directives_.find(n); it != directives_.end()) {
        CfgField out;
        FieldGuard outGuard{out};
        it->second(params, out);
        for (CfgValue& v : out.used()) pushValue(take(v));
    } else if (keepUnknownDirectives) {
        auto d = std::make_unique<CfgDirectiveValue>();
        d->params = std::move(params);
        reservePending();
        d->name = name;
        // The directive value owns the name now; clearing the reference stops the caller's guard
        // from freeing it.
        name = {};
        pushValue(CfgValue::makeDirective(d.release()));
    } else {
        error(format("directive not found: {}", n));
    }
}

void CfgLoader::include(const CfgChunk& params, int depth) {
    const auto entries = params.entries();
    if (entries.size() != 1 || entries[0].count != 1 || entries[0].values[0].kind != FieldType::str)
        error("include expects exactly one string parameter");
    const std::string path(entries[0].values[0].str());
    const std::string canon = canonical(path);
    // The chain holds files still being read, so including one file twice in a row is allowed,
    // while a file that reaches itself is refused.
    if (std::find(includes_.begin(), includes_.end(), canon) != includes_.end())
        error(format("include cycle: '{}' is already being read", path));
    // A separate loader leaves this one's window, line number and pending values untouched. It
    // inherits the chain and the depth, so cycles and nesting are checked across files.
    CfgLoader child;
    child.keepUnknownDirectives = keepUnknownDirectives;
    child.baseDepth_ = depth;
    child.includes_ = includes_;
    child.loadFile(path);
    auto chunk = std::make_unique<CfgChunk>(child.releaseRoot());
    reservePending();
    pushValue(CfgValue::makeArray(chunk.release()));
}

// The returned reference stays valid because entries are not removed. Keys are compared as text
// once backslashes are replaced, so a and ./a are cached apart.
const CfgChunk& loadCfgCached(const std::string& path) {
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<CfgChunk>, std::less<>> cache;
    std::string key = path;
    std::replace(key.begin(), key.end(), '\\', '/');
    // Held while loading, so two threads asking for the same file do not both parse it. A load
    // that raises adds no entry, and the next call tries again.
    std::lock_guard guard(lock);
    if (auto it = cache.find(key); it != cache.end()) return *it->second;
    CfgLoader loader;
    loader.loadFile(key);
    auto chunk = std::make_unique<CfgChunk>(loader.releaseRoot());
    return *cache.emplace(key, std::move(chunk)).first->second;
}

}  // namespace qk
