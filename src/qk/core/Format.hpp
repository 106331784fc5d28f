#pragma once
// Message formatting with "{}" placeholders, used by every message of the system.
//
//   {}        the next argument          {1}      argument 1
//   {0,10}    right-aligned to at least 10 characters (never cut)
//   {0,-10}   left-aligned               {0:x}    lower-case hex ({0:X8}: upper, 8 digits)
//   {0:d4}    decimal, at least 4 digits {0:f3}   3 decimals ({0:e2}: exponent form)
//   {:HH:mm:ss} a DateTime through a pattern of yyyy, MM, dd, HH, mm, ss, fff
//   {{ and }} are literal braces.
//
// Floats print with two decimals, in exponent form from 1e10 on ("nan", "inf" as words).
// A malformed placeholder or one without an argument is copied literally: formatting never
// throws, so a broken pattern cannot break a log call.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace qk {

// A calendar time, the form in which the system clock reaches time patterns.
struct DateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;

    static DateTime nowUtc();
    bool operator==(const DateTime&) const = default;
};

// Appends a float with the given decimals, in exponent form when the decimal exponent is
// 10 or more; "nan" and "inf" with a "-" when the sign bit is set.
void appendFloat(std::string& out, double value, int decimals = 2);

class FormatArg {
public:
    enum class Kind : std::uint8_t { Int, UInt, Float, Bool, Char, String, Pointer, Time, Custom };
    using CustomFn = void (*)(std::string& out, const void* object);

    FormatArg(bool v) : kind_(Kind::Bool) { u_.b = v; }
    FormatArg(char v) : kind_(Kind::Char) { u_.i = static_cast<unsigned char>(v); }
    FormatArg(signed char v) : FormatArg(static_cast<int>(v)) {}
    FormatArg(unsigned char v) : FormatArg(static_cast<unsigned>(v)) {}
    FormatArg(short v) : FormatArg(static_cast<int>(v)) {}
    FormatArg(unsigned short v) : FormatArg(static_cast<unsigned>(v)) {}
    FormatArg(int v) : kind_(Kind::Int), bits_(32) { u_.i = v; }
    FormatArg(long v) : kind_(Kind::Int), bits_(sizeof(long) * 8) { u_.i = v; }
    FormatArg(long long v) : kind_(Kind::Int), bits_(64) { u_.i = v; }
    FormatArg(unsigned v) : kind_(Kind::UInt), bits_(32) { u_.u = v; }
    FormatArg(unsigned long v) : kind_(Kind::UInt), bits_(sizeof(long) * 8) { u_.u = v; }
    FormatArg(unsigned long long v) : kind_(Kind::UInt), bits_(64) { u_.u = v; }
    FormatArg(float v) : kind_(Kind::Float) { u_.f = static_cast<double>(v); }
    FormatArg(double v) : kind_(Kind::Float) { u_.f = v; }
    FormatArg(const char* v) : kind_(Kind::String) { setString(v ? std::string_view(v) : "null"); }
    FormatArg(char* v) : FormatArg(static_cast<const char*>(v)) {}
    FormatArg(std::string_view v) : kind_(Kind::String) { setString(v); }
    FormatArg(const std::string& v) : kind_(Kind::String) { setString(v); }
    FormatArg(const void* v) : kind_(Kind::Pointer) { u_.p = v; }
    FormatArg(std::nullptr_t) : kind_(Kind::Pointer) { u_.p = nullptr; }
    FormatArg(const DateTime& v) : kind_(Kind::Time) { u_.p = &v; }

    // This toolchain's formatter breaks requires-clauses.
    // clang-format off
    // Any other value with a text form: a member toString(), or a free
    // appendText(std::string&, const T&) found next to the type.
    template <class T>
        requires(!std::is_arithmetic_v<T> && !std::is_pointer_v<T> &&
                 (requires(const T& t) { t.toString(); } ||
                  requires(std::string& s, const T& t) { appendText(s, t); }))
    FormatArg(const T& v) : kind_(Kind::Custom) {
        u_.custom.object = &v;
        u_.custom.fn = [](std::string& out, const void* o) {
            const T& t = *static_cast<const T*>(o);
            if constexpr (requires(std::string& s) { appendText(s, t); })
                appendText(out, t);
            else
                out += t.toString();
        };
    }
    // Other pointers print as addresses.
    template <class T>
        requires(!std::is_same_v<std::remove_cv_t<T>, char>)
    FormatArg(T* v) : FormatArg(static_cast<const void*>(v)) {}
    // clang-format on

    // Appends the argument as the placeholder's format spec asks.
    void appendTo(std::string& out, std::string_view spec) const;

private:
    void setString(std::string_view v) {
        u_.s.data = v.data();
        u_.s.size = v.size();
    }

    Kind kind_;
    std::uint8_t bits_ = 64;
    union {
        std::int64_t i;
        std::uint64_t u;
        double f;
        bool b;
        const void* p;
        struct {
            const char* data;
            std::size_t size;
        } s;
        struct {
            const void* object;
            CustomFn fn;
        } custom;
    } u_{};
};

void formatTo(std::string& out, std::string_view pattern, std::span<const FormatArg> args);

template <class... Args>
void formatTo(std::string& out, std::string_view pattern, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    formatTo(out, pattern, std::span<const FormatArg>(list));
}

template <class... Args>
std::string format(std::string_view pattern, const Args&... args) {
    std::string out;
    formatTo(out, pattern, args...);
    return out;
}

}  // namespace qk
