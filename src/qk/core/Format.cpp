/*
 * Fills "{index,width:spec}" placeholders in a pattern with typed arguments, appending to the
 * caller's string. formatTo parses the pattern from left to right, FormatArg::appendTo picks the
 * printer by the argument's stored kind, and the helpers write digits, floats and times; padding
 * comes last, once the printed length is known. Malformed placeholders and those without an
 * argument raise no error but stay in the output as text. DateTime::nowUtc supplies the
 * broken-down time that appendTime prints.
 */
#include "qk/core/Format.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

namespace qk {

DateTime DateTime::nowUtc() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    // Calendar fields and milliseconds come from one clock reading, so they cannot disagree:
    // 12:00:00.987 splits into second 0 and a rest of 987 ms.
    const auto secs = time_point_cast<seconds>(now);
    const std::time_t t = system_clock::to_time_t(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    DateTime d;
    // tm counts years from 1900 and months from 0.
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.millisecond = static_cast<int>(duration_cast<milliseconds>(now - secs).count());
    return d;
}

void appendFloat(std::string& out, double value, int decimals) {
    if (std::isnan(value) || std::isinf(value)) {
        if (std::signbit(value)) out += '-';
        out += std::isnan(value) ? "nan" : "inf";
        return;
    }
    if (decimals < 0) decimals = 0;
    if (decimals > 30) decimals = 30;
    // Fixed notation is used only below 1e10, so it needs at most a sign, 11 digits, a point and
    // 30 decimals. From 1e10 on the output is scientific: with 2 decimals, 1e10 gives "1.00e+10".
    char buf[400];
    const auto format =
        std::fabs(value) >= 1e10 ? std::chars_format::scientific : std::chars_format::fixed;
    auto res = std::to_chars(buf, buf + sizeof buf, value, format, decimals);
    out.append(buf, res.ptr);
}

namespace {

// Reads an optional run of decimal digits; -1 when there is none.
int readNumber(std::string_view s, std::size_t& i) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return -1;
    long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        // Capping after each digit also prevents overflow, while the loop still consumes the whole
        // run, so that parsing continues behind it.
        if (v > 100000) v = 100000;  // a width or index that large is never meant
        ++i;
    }
    return static_cast<int>(v);
}

int specNumber(std::string_view spec, int fallback) {
    // Index 0 holds the kind letter. "f3" gives 3, while "f" and "f3x" give the fallback, since
    // the digits must reach the end of the spec.
    std::size_t i = 1;
    const int n = readNumber(spec, i);
    return n < 0 || i != spec.size() ? fallback : n;
}

void appendUnsigned(std::string& out, std::uint64_t v, int base, bool upper, int minDigits) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, base);
    std::size_t n = static_cast<std::size_t>(res.ptr - buf);
    if (upper)
        for (std::size_t k = 0; k < n; ++k)
            if (buf[k] >= 'a' && buf[k] <= 'z') buf[k] = static_cast<char>(buf[k] - 'a' + 'A');
    for (int k = static_cast<int>(n); k < minDigits; ++k) out += '0';
    out.append(buf, n);
}

void appendInteger(std::string& out, bool isSigned, std::int64_t i, std::uint64_t u, int bits,
                   std::string_view spec) {
    const char kind = spec.empty() ? 'd' : spec[0];
    if (kind == 'x' || kind == 'X') {
        // Negative numbers print as their two's complement at the argument's own width.
        std::uint64_t bitsv = isSigned ? static_cast<std::uint64_t>(i) : u;
        // Shifting by 64 would be undefined, hence the test. An 8-bit -1 arrives as 64 one bits,
        // is masked with 0xFF and prints as "ff".
        if (bits < 64) bitsv &= (std::uint64_t{1} << bits) - 1;
        appendUnsigned(out, bitsv, 16, kind == 'X', specNumber(spec, 0));
        return;
    }
    if (kind == 'f' || kind == 'F' || kind == 'e' || kind == 'E') {
        appendFloat(out, isSigned ? static_cast<double>(i) : static_cast<double>(u),
                    specNumber(spec, 2));
        return;
    }
    // A letter not handled so far prints as plain decimal, without a minimum number of digits.
    const int minDigits = (kind == 'd' || kind == 'D') ? specNumber(spec, 0) : 0;
    if (isSigned && i < 0) {
        out += '-';
        // Negating as unsigned also works for the smallest 64-bit value, whose positive
        // counterpart does not fit a signed one. The sign is not counted in minDigits: -5 with
        // "d3" gives "-005".
        appendUnsigned(out, 0 - static_cast<std::uint64_t>(i), 10, false, minDigits);
    } else {
        appendUnsigned(out, isSigned ? static_cast<std::uint64_t>(i) : u, 10, false, minDigits);
    }
}

void appendTwo(std::string& out, int v, int digits) {
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, v < 0 ? 0 : v);
    // The digit count is a minimum: 7 with 2 digits gives "07", and a longer number is not cut.
    for (int k = static_cast<int>(res.ptr - buf); k < digits; ++k) out += '0';
    out.append(buf, res.ptr);
}

void appendTime(std::string& out, const DateTime& t, std::string_view spec) {
    if (spec.empty()) spec = "yyyy-MM-dd HH:mm:ss";
    std::size_t i = 0;
    auto run = [&](char c) {
        std::size_t n = 0;
        while (i + n < spec.size() && spec[i + n] == c) ++n;
        return n;
    };
    while (i < spec.size()) {
        const char c = spec[i];
        // A run of equal characters is handled at once, and its length chooses the form: the year
        // 2024 prints as "2024" for "yyyy" and "24" for "yy". The run holds at least the current
        // character, so the loop advances. There is no quoting, so these letters are replaced in
        // plain words too.
        const std::size_t n = run(c);
        switch (c) {
            case 'y':
                appendTwo(out, n >= 4 ? t.year : t.year % 100, n >= 4 ? 4 : 2);
                break;
            case 'M':
                appendTwo(out, t.month, n >= 2 ? 2 : 1);
                break;
            case 'd':
                appendTwo(out, t.day, n >= 2 ? 2 : 1);
                break;
            case 'H':
                appendTwo(out, t.hour, n >= 2 ? 2 : 1);
                break;
            case 'm':
                appendTwo(out, t.minute, n >= 2 ? 2 : 1);
                break;
            case 's':
                appendTwo(out, t.second, n >= 2 ? 2 : 1);
                break;
            case 'f': {
                // Digits are cut, not rounded: 987 ms gives "9" for "f", "98" for "ff" and "987"
                // for three or more; 45 ms with "ff" gives "04".
                int ms = t.millisecond;
                if (n == 1)
                    appendTwo(out, ms / 100, 1);
                else if (n == 2)
                    appendTwo(out, ms / 10, 2);
                else
                    appendTwo(out, ms, 3);
                break;
            }
            default:
                out.append(spec.substr(i, n));
                break;
        }
        i += n;
    }
}

std::size_t codePoints(std::string_view s) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "é", two bytes long,
    // counts as 1 and padded columns line up.
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void FormatArg::appendTo(std::string& out, std::string_view spec) const {
    switch (kind_) {
        case Kind::Int:
            appendInteger(out, true, u_.i, 0, bits_, spec);
            break;
        case Kind::UInt:
            appendInteger(out, false, 0, u_.u, bits_, spec);
            break;
        case Kind::Float: {
            const char k = spec.empty() ? 'f' : spec[0];
            appendFloat(out, u_.f,
                        (k == 'f' || k == 'F' || k == 'e' || k == 'E') ? specNumber(spec, 2) : 2);
            break;
        }
        case Kind::Bool:
            out += u_.b ? "true" : "false";
            break;
        case Kind::Char:
            out += static_cast<char>(u_.i);
            break;
        case Kind::String:
            out.append(u_.s.data, u_.s.size);
            break;
        case Kind::Pointer:
            out += "0x";
            appendUnsigned(out, reinterpret_cast<std::uintptr_t>(u_.p), 16, false, 0);
            break;
        case Kind::Time:
            // The argument holds only a pointer, so the DateTime must still exist when the text is
            // built.
            appendTime(out, *static_cast<const DateTime*>(u_.p), spec);
            break;
        case Kind::Custom:
            u_.custom.fn(out, u_.custom.object);
            break;
    }
}

void formatTo(std::string& out, std::string_view pattern, std::span<const FormatArg> args) {
    std::size_t autoIndex = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '}') {
            out += '}';
            i += (i + 1 < pattern.size() && pattern[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            const auto next = pattern.find_first_of("{}", i);
            const auto end = next == std::string_view::npos ? pattern.size() : next;
            out.append(pattern.substr(i, end - i));
            i = end;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // {index,width:spec}
        std::size_t j = i + 1;
        const int index = readNumber(pattern, j);
        int width = 0;
        bool left = false;
        bool ok = true;
        if (j < pattern.size() && pattern[j] == ',') {
            ++j;
            if (j < pattern.size() && pattern[j] == '-') {
                left = true;
                ++j;
            }
            // A comma without a number behind it yields -1, which makes the placeholder malformed.
            width = readNumber(pattern, j);
            ok = width >= 0;
        }
        std::string_view spec;
        if (ok && j < pattern.size() && pattern[j] == ':') {
            // The spec ends at the next brace; if that is an opening one, the placeholder is
            // malformed, so a spec cannot contain braces.
            const auto close = pattern.find_first_of("{}", j + 1);
            if (close == std::string_view::npos || pattern[close] != '}')
                ok = false;
            else {
                spec = pattern.substr(j + 1, close - j - 1);
                j = close;
            }
        }
        if (!ok || j >= pattern.size() || pattern[j] != '}') {
            // Only the brace is written and the scan resumes right behind it, so "{abc}" comes out
            // unchanged and a valid placeholder further on still works. No automatic index is used
            // up.
            out += '{';  // malformed: the text stays as written
            ++i;
            continue;
        }
        // Explicit indices do not advance the automatic one: "{} {0} {}" with a and b gives "a a
        // b".
        const std::size_t argIndex = index >= 0 ? static_cast<std::size_t>(index) : autoIndex++;
        if (argIndex >= args.size()) {
            out.append(pattern.substr(i, j + 1 - i));
            i = j + 1;
            continue;
        }
        // Marks where this argument's text begins, so a custom printer must only append. Width is
        // a minimum: 42 with "{0,5}" gets three spaces in front, with "{0,-5}" three behind, and
        // longer text is not cut.
        const std::size_t start = out.size();
        args[argIndex].appendTo(out, spec);
        const std::size_t len = codePoints(std::string_view(out).substr(start));
        if (width > 0 && len < static_cast<std::size_t>(width)) {
            const std::size_t pad = static_cast<std::size_t>(width) - len;
            if (left)
                out.append(pad, ' ');
            else
                out.insert(start, pad, ' ');
        }
        i = j + 1;
    }
}

}  // namespace qk
