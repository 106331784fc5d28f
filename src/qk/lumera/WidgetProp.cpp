/*
 * Applies configuration assignments to widgets, converting each tagged value to the type its
 * property declares. applyPropAssign handles styles, size, shape and layout itself and passes
 * other names to assignProperty, which finds the property and calls assignPropValue. There
 * dispatch picks the C++ type, convertValue produces the value and only then does the setter run,
 * so a failed conversion leaves the property untouched. Two outcomes are kept apart: a value that
 * is malformed or out of range throws, while a kind with no conversion to the type gives false.
 * The helpers at the end resolve dotted property paths and raise when a widget or property is not
 * found.
 */
#include "qk/lumera/WidgetProp.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "qk/core/Output.hpp"
#include "qk/lumera/Layout.hpp"
#include "qk/lumera/Widget.hpp"

namespace qk::lumera {

namespace {

// T appears only in the message, so callers must name it explicitly. A String abc refused for a
// number reads: Cannot convert "abc" (String) to the type's name, followed by a colon and the
// reason if there is one.
template <class T>
[[noreturn]] void conversionError(const Value& v, std::string_view why = {}) {
    std::string message = qk::format("Cannot convert {} ({}) to {}", v.toString(), kindName(v.kind),
                                     propertyTypeName<T>());
    if (!why.empty()) {
        message += ": ";
        message += why;
    }
    throw PropConversionException(message);
}

template <class T>
constexpr bool isText = std::is_same_v<T, std::string> || std::is_same_v<T, std::u16string> ||
                        std::is_same_v<T, std::u32string>;

// bool is an integral type to the standard trait; leaving it out keeps "true" from being parsed as
// a number and lets the bool branches of convertValue be reached.
template <class T>
constexpr bool isInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <class T>
constexpr bool isFloat = std::is_floating_point_v<T>;

// UTF-8 into code points; an ill-formed sequence raises for the value.
template <class T>
std::u32string decodeUtf8(const Value& v, std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        char32_t cp = 0;
        // The smallest code point that needs this many bytes. The pair C0 80 decodes to 0, below
        // its least of 0x80, and is refused as an overlong form.
        char32_t least = 0;
        if (b < 0x80) {
            len = 1, cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2, cp = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, cp = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, cp = b & 0x07, least = 0x10000;
        } else {
            conversionError<T>(v, "invalid UTF-8 sequence");
        }
        // Has to come before the loop below, which would otherwise read continuation bytes past
        // the end of the view.
        if (i + len > s.size()) conversionError<T>(v, "invalid UTF-8 sequence");
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) conversionError<T>(v, "invalid UTF-8 sequence");
            // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as
            // 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        // Besides overlong forms this refuses surrogates, which are not characters of their own,
        // and values past the last code point, such as F4 90 80 80, which gives 0x110000. The
        // UTF-16 branch of textAs relies on both limits.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            conversionError<T>(v, "invalid UTF-8 sequence");
        out += cp;
        i += len;
    }
    return out;
}

// A UTF-8 text in the text type T.
template <class T>
T textAs(const Value& v, const std::string& s) {
    // The bytes go through undecoded, so ill-formed UTF-8 raises only for the UTF-16 and UTF-32
    // types.
    if constexpr (std::is_same_v<T, std::string>) {
        return s;
    } else {
        const std::u32string cps = decodeUtf8<T>(v, s);
        if constexpr (std::is_same_v<T, std::u32string>) {
            return cps;
        } else {
            std::u16string out;
            for (const char32_t cp : cps) {
                if (cp < 0x10000) {
                    out += static_cast<char16_t>(cp);
                } else {
                    // A code point above FFFF becomes a surrogate pair: 0x1F600 less 0x10000 is
                    // 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200 give
                    // DE00.
                    out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                    out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
                }
            }
            return out;
        }
    }
}

// The whole text must be the number. from_chars ignores the locale and accepts neither leading
// spaces nor a plus sign, and it takes a minus sign only for signed and floating-point types.
template <class T>
T parseNumber(const Value& v, const std::string& s) {
    T out{};
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, out);
    // Tested first so that 300 for a std::uint8_t is reported as out of range, while 12px, where
    // ptr stops at the p, gets the plain message.
    if (ec == std::errc::result_out_of_range) conversionError<T>(v, "out of range");
    if (ec != std::errc() || ptr != end || s.empty()) conversionError<T>(v);
    return out;
}

// Folds only A to Z, so the result does not depend on the locale; bytes of longer UTF-8 sequences
// must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Compares in 64 bits before the cast, so 70000 for a std::int16_t raises instead of wrapping to
// 4464. The limits of T must themselves fit std::int64_t, which rules out std::uint64_t;
// convertValue uses this for the narrow types only.
template <class T>
T narrowInt(const Value& v, std::int64_t x) {
    if (x < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        x > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        conversionError<T>(v, "out of range");
    return static_cast<T>(x);
}

// Rounded to the nearest integer, halves away from zero.
template <class T>
T roundToInt(const Value& v, float f) {
    const double r = std::round(static_cast<double>(f));
    // The upper bound is exclusive: max + 1 is exact in a double for every integer width here.
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    // For std::uint8_t this is 256: 255.4 rounds to 255 and passes, 255.5 rounds to 256 and
    // raises.
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    // Written as a negated range test so that NaN, which fails both comparisons, raises too.
    // Without the test the cast below would be undefined for such values.
    if (!(r >= lo && r < hi)) conversionError<T>(v, "out of range");
    return static_cast<T>(r);
}

// Widens each char to one unit of T, which is right only for ASCII; the callers pass formatted
// numbers and their punctuation.
template <class T>
T asciiText(std::string_view s) {
    return T(s.begin(), s.end());
}

// The two numbers of a Complex value; another element kind raises for the value.
template <class T>
vec2 twoNumbers(const Value& v) {
    // Turns the reader's exception into a PropConversionException, so that callers of the
    // conversion see one kind of error, with the value and the target type in its message.
    try {
        return vec2FromConfigValue(v);
    } catch (const ConfigValueException& e) {
        conversionError<T>(v, e.message());
    }
}

// v converted to T; none when v's kind has no conversion to T.
template <class T>
std::optional<T> convertValue(const Value& v) {
    // The if constexpr chains compile only the branch that suits T; a kind without a branch for T
    // falls through to nullopt, as a String does for vec2.
    switch (v.kind) {
        case Value::Kind::String: {
            const std::string& s = v.asString();
            if constexpr (isText<T>)
                return textAs<T>(v, s);
            else if constexpr (isInteger<T> || isFloat<T>)
                return parseNumber<T>(v, s);
            else if constexpr (std::is_same_v<T, bool>) {
                if (equalsNoCase(s, "true")) return true;
                if (equalsNoCase(s, "false")) return false;
                conversionError<T>(v);
            }
            return std::nullopt;
        }
        // Signed and unsigned targets differ for negatives: -1 becomes 4294967295 as a
        // std::uint32_t, but raises as a std::uint16_t, which goes through narrowInt.
        case Value::Kind::Int: {
            const std::int32_t i = v.asInt();
            if constexpr (isText<T>)
                return asciiText<T>(std::to_string(i));
            else if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>)
                // The same bits, widened with the sign for 64 bits.
                return static_cast<T>(static_cast<std::int64_t>(i));
            else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>)
                return static_cast<T>(i);
            else if constexpr (isInteger<T>)
                return narrowInt<T>(v, i);
            else if constexpr (isFloat<T>)
                return static_cast<T>(i);
            else if constexpr (std::is_same_v<T, bool>)
                return i != 0;
            return std::nullopt;
        }
        case Value::Kind::Float: {
            const float f = v.asFloat();
            if constexpr (isText<T>) {
                std::string s;
                appendFloat(s, static_cast<double>(f), 2);
                return asciiText<T>(s);
            } else if constexpr (isInteger<T>) {
                return roundToInt<T>(v, f);
            } else if constexpr (isFloat<T>) {
                return static_cast<T>(f);
            }
            return std::nullopt;
        }
        // Of the text types only std::string takes a Bool; the wide texts, the floating-point
        // types and vec2 give none.
        case Value::Kind::Bool: {
            const bool b = v.asBool();
            if constexpr (std::is_same_v<T, std::string>)
                return std::string(b ? "true" : "false");
            else if constexpr (isInteger<T>)
                return static_cast<T>(b ? 1 : 0);
            else if constexpr (std::is_same_v<T, bool>)
                return b;
            return std::nullopt;
        }
        case Value::Kind::Complex: {
            if constexpr (isText<T>) {
                const vec2 xy = twoNumbers<T>(v);
                std::string s = "[";
                appendFloat(s, static_cast<double>(xy.x), 2);
                s += ", ";
                appendFloat(s, static_cast<double>(xy.y), 2);
                s += ']';
                return asciiText<T>(s);
            } else if constexpr (std::is_same_v<T, vec2>) {
                return twoNumbers<T>(v);
            }
            return std::nullopt;
        }
        case Value::Kind::Block:
        case Value::Kind::Call:
            break;
    }
    return std::nullopt;
}

// The conversion is finished before the setter is fetched, so neither an exception nor a missing
// conversion reaches the holder.
template <class T>
bool setAs(const Property& p, IPropertySupport& holder, const Value& v) {
    std::optional<T> x = convertValue<T>(v);
    if (!x) return false;
    p.boundSetter<T>(holder)(std::move(*x));
    return true;
}

// The fold over the comma runs left to right, and matched stops later types from being tried. Both
// arms of the conditional end in 0 only to share a type. A property whose type is not in Ts gives
// false without calling a setter.
template <class... Ts>
bool dispatch(const Property& p, IPropertySupport& holder, const Value& v) {
    bool matched = false;
    bool result = false;
    // The first type equal to the property's is the one converted to.
    ((!matched && p.type == PropertyType::of<Ts>()
          ? (matched = true, result = setAs<Ts>(p, holder, v), 0)
          : 0),
     ...);
    return result;
}

}  // namespace

// False means that the kind has no conversion to the property's type, for example a Bool for a
// vec2, and that nothing was set.
bool assignPropValue(const Property& p, IPropertySupport& holder, const Value& v) {
    if (p.readOnly || !p.setter)
        throw PropertyException(qk::format("Proprty '{}' is read-only", p.name));
    // No property takes these kinds: an orderly error rather than a silent skip.
    const bool complexOfTwo = v.kind == Value::Kind::Complex && v.asComplex().length() == 2;
    // A Complex of three numbers raises even for a vec2 property, although vec2FromConfigValue
    // alone would read its first two.
    if (v.kind == Value::Kind::Block || v.kind == Value::Kind::Call ||
        (v.kind == Value::Kind::Complex && !complexOfTwo))
        throw PropConversionException(
            qk::format("Cannot convert {} ({}) to {}: no property takes it", v.toString(),
                       kindName(v.kind), p.type.name()));
    return dispatch<std::string, std::u16string, std::u32string, std::int32_t, std::uint32_t,
                    std::int64_t, std::uint64_t, std::int16_t, std::uint16_t, float, double,
                    std::int8_t, std::uint8_t, bool, vec2>(p, holder, v);
}

// An unknown name is only reported on standard error and gives false, so the caller can go on with
// the next assignment; a read-only property or a bad value throws.
bool assignProperty(IWidget& widget, const PropAssign& assign) {
    const Property* p = nullptr;
    IPropertySupport* holder = nullptr;
    if (!widget.findProperty(assign.name, p, holder)) {
        std::string line = qk::format("no prop '{}'", assign.name);
        line += '\n';
        qk::stdErr().write(line);
        qk::stdErr().flush();
        return false;
    }
    // assignPropValue makes this test again for its direct callers; here the message can give the
    // name as the configuration wrote it.
    if (p->readOnly)
        throw PropertyException(
            qk::format("handleWidgetPropAssign: prop : '{}' is read only", assign.name));
    return assignPropValue(*p, *holder, assign.value);
}

namespace {

// Puts the assignment before the reason, as in: shape = "Circle": Rectangle is the only shape.
[[noreturn]] void badAssignment(const PropAssign& a, std::string_view why) {
    throwLumeraException("{} = {}: {}", a.name, a.value.toString(), why);
}

std::unique_ptr<ILayout> layoutNamed(const PropAssign& a, const Value& name) {
    if (name.kind != Value::Kind::String)
        badAssignment(a, "a layout is named by a word such as VBox");
    std::unique_ptr<ILayout> l = createLayout(name.asString());
    if (!l) {
        // The message lists the registered layouts, so that a misspelt name can be corrected from
        // the error alone.
        std::string known;
        for (const auto& [n, factory] : layoutRegistry()) {
            if (!known.empty()) known += ", ";
            known += n;
        }
        badAssignment(
            a, qk::format("there is no layout '{}' (the layouts are {})", name.asString(), known));
    }
    return l;
}

// Accepts three forms: a name installs a new layout, a name with a block installs one already
// configured, and a block alone changes the layout in place. Everything else reaches the error at
// the end.
void applyLayout(IWidget& target, const PropAssign& a) {
    const Value& v = a.value;
    switch (v.kind) {
        case Value::Kind::String:
            target.layout(layoutNamed(a, v));
            return;
        case Value::Kind::Complex: {
            const ComplexValue& c = v.asComplex();
            // The length is tested first because at needs an index below it; the break leads to
            // the general message below.
            if (c.length() != 2 || c.at(1).kind != Value::Kind::Block) break;
            std::unique_ptr<ILayout> l = layoutNamed(a, c.at(0));
            // Configured before it is handed over, so a bad parameter that throws leaves the
            // target with its former layout. at returns a temporary copy, which lives until this
            // call ends and keeps the block alive for it.
            l->configure(c.at(1).asBlock());
            target.layout(std::move(l));
            return;
        }
        case Value::Kind::Block:
            if (target.layout() == nullptr)
                badAssignment(
                    a, qk::format("a {} has no layout to configure", widgetClassName(target)));
            target.layout()->configure(v.asBlock());
            return;
        default:
            break;
    }
    badAssignment(a, "write a layout name, a block of its parameters, or a name and a block");
}

}  // namespace

// Style, shape and layout go to target when there is one, but size and ordinary properties always
// go to widget. The special names are tested first, so a property called size, shape or layout is
// not reached through here.
bool applyPropAssign(IWidget& widget, IWidget* target, const PropAssign& assign) {
    IWidget& t = target != nullptr ? *target : widget;
    const std::string_view n = assign.name;
    const Value& v = assign.value;
    constexpr std::string_view stylePrefix = "style.";
    // substr shortens the count for a short name instead of throwing, so the plain name style does
    // not match and is treated as an ordinary property. For style.hover the state is hover.
    if (n.substr(0, stylePrefix.size()) == stylePrefix) {
        const std::string_view state = n.substr(stylePrefix.size());
        if (v.kind != Value::Kind::Block) badAssignment(assign, "a style is a block of settings");
        t.registerStyle(state, parseStyle(v.asBlock()));
        // Only the normal state is switched on here; the others are just registered.
        if (state == "normal") t.enableStyle("normal");
        return true;
    }
    if (n == "size") {
        try {
            widget.userSize(vec2FromConfigValue(v));
        } catch (const ConfigValueException& e) {
            badAssignment(assign, e.message());
        }
        return true;
    }
    if (n == "shape") {
        // The kind is tested before asString, which would raise ConfigValueException for another
        // kind instead of this message.
        if (v.kind != Value::Kind::String || v.asString() != "Rectangle")
            badAssignment(assign, "Rectangle is the only shape");
        t.shape(std::make_unique<Rectangle>());
        return true;
    }
    if (n == "layout") {
        applyLayout(t, assign);
        return true;
    }
    return assignProperty(widget, assign);
}

std::string widgetClassName(IWidget& w) { return dottedTypeName(typeid(w)); }

namespace detail {

// Unlike assignProperty this throws for an unknown name, so callers need not test for a missing
// property. Neither returned pointer passes ownership.
std::pair<const Property*, IPropertySupport*> requireProperty(IWidget& w, std::string_view name) {
    const Property* p = nullptr;
    IPropertySupport* holder = nullptr;
    if (!w.findProperty(name, p, holder))
        throw PropertyException(
            qk::format("Unable to find property '{}' in a {}", name, widgetClassName(w)));
    return {p, holder};
}

IWidget& locatePropertyHolder(std::string_view widgetPath, const WidgetLocator& locate) {
    // An empty locator counts as a widget that was not found, rather than being called and raising
    // std::bad_function_call.
    IWidget* w = locate ? locate(widgetPath) : nullptr;
    if (w == nullptr) throwLumeraException("getProperty: could not locate widget '{}'", widgetPath);
    return *w;
}

}  // namespace detail

// Splits at the last dot, because the widget path may hold dots itself: a.b.width gives a.b and
// width. A leading or trailing dot leaves that part empty without an error. Both views point into
// the text behind full, which must outlive them.
std::pair<std::string_view, std::string_view> splitPropertyPath(std::string_view full) {
    const auto dot = full.rfind('.');
    if (dot == std::string_view::npos)
        throw PropertyException(qk::format("'{}' is not a valid property", full));
    return {full.substr(0, dot), full.substr(dot + 1)};
}

}  // namespace qk::lumera
