/*
 * Turns parsed property blocks into Style values and mixes those into the one style a widget is
 * drawn with. parseStyle walks a block in order and hands each value to the helper for its key;
 * colours go through parseColor, and a LumeraException from a helper ends the parse. blendStyle
 * then takes one state's style and a weight and changes the effective style in place, so the
 * result depends on the order of the calls. A component the state leaves unset is not touched.
 */
#include "qk/lumera/backend/gl/Style.hpp"

#include <cmath>
#include <limits>

#include "qk/core/Output.hpp"
#include "qk/lumera/WidgetConfig.hpp"

namespace qk::lumera {

namespace {

// The background stops interpolating here and takes the state's value exactly.
constexpr float backgroundSnap = 0.999f;
// The image is switched, not faded, at this weight.
constexpr float imageSwitch = 0.5f;

// The weight belongs to the first argument: t = 1 gives s, t = 0 gives e, and mix(4, 0, 0.25) is
// 1. Swapping the arguments would run a fade backwards.
vec4 mix(const vec4& s, const vec4& e, float t) { return s * t + e * (1.0f - t); }
float mix(float s, float e, float t) { return s * t + e * (1.0f - t); }

bool isNumber(const Value& v) { return v.kind == Value::Kind::Int || v.kind == Value::Kind::Float; }

// The kind is checked before the conversion, so a string or a block is refused with the property's
// name in the message.
float numberOf(const Value& v, std::string_view what) {
    if (!isNumber(v)) throwLumeraException("{} needs a number, got: {}", what, v.toString());
    return floatFromConfigValue(v);
}

// The function name fixes the argument count, which is checked before the loop indexes the
// arguments. Components are taken as written: rgb(1, 0.5, 0) gives (1, 0.5, 0, 1).
vec4 colorFromCall(const FuncCallValue& call) {
    std::size_t wanted = 0;
    if (call.name == "rgb")
        wanted = 3;
    else if (call.name == "rgba")
        wanted = 4;
    else
        throwLumeraException("Unknown color function: '{}'.  Valid functions: rgb, rgba",
                             call.name);
    if (call.args.size() != wanted)
        throwLumeraException("Color function '{}' takes {} arguments, got {}", call.name, wanted,
                             call.args.size());
    // Alpha starts at 1 because rgb fills only the first three components; rgba overwrites it.
    vec4 c(0.0f, 0.0f, 0.0f, 1.0f);
    for (std::size_t i = 0; i < wanted; ++i) {
        const Value& a = call.args[i];
        if (!isNumber(a))
            throwLumeraException("Color function '{}' needs numbers, got: {}", call.name,
                                 a.toString());
        c[static_cast<int>(i)] = floatFromConfigValue(a);
    }
    return c;
}

// Looks at the kind alone. A string such as "pink" passes here and is refused by parseColor, which
// lists the valid names.
bool isColor(const Value& v) {
    return v.kind == Value::Kind::String || v.kind == Value::Kind::Call;
}

// Width and colour may come in either order, as each value is told apart by its kind; a later one
// of the same sort replaces the earlier. A part left out keeps Border's default, width 1 or opaque
// black.
void parseBorder(Style& style, const Value& v) {
    if (v.kind != Value::Kind::Complex)
        throwLumeraException(
            "Style property 'border' needs two or more values (a width and a colour), got: {}",
            v.toString());
    // Every "border" starts afresh, even after an earlier one in the same block.
    Border b;
    for (const Value& e : v.asComplex().values) {
        // Only an Int is a width: 1.5 is a Float and ends in the error below.
        if (e.kind == Value::Kind::Int)
            b.width = static_cast<float>(e.asInt());
        else if (isColor(e))
            b.color = parseColor(e);
        else
            throwLumeraException(
                "Style property 'border': {} is neither an integer width nor a colour",
                e.toString());
    }
    style.border.set(b);
}

// Run this before reading call.args by index; the callers have no other bounds check.
void needArgs(const FuncCallValue& call, std::string_view key, std::size_t n) {
    if (call.args.size() != n)
        throwLumeraException("Style property '{}': {} takes {} arguments, got {}", key, call.name,
                             n, call.args.size());
}

// The fill is built in a local and stored at the end, so a bad colour raises before
// style.background changes. A repeated "background" replaces the earlier one whole.
void parseBackground(Style& style, const Value& v) {
    if (v.kind != Value::Kind::Call) return;  // not a function call: ignored
    const FuncCallValue& call = v.asCall();
    BackgroundStyle bg;
    if (call.name == "solid") {
        needArgs(call, "background", 1);
        bg.type = BackgroundStyle::Type::Solid;
        bg.color = parseColor(call.args[0]);
    } else if (call.name == "hgradient" || call.name == "vgradient") {
        needArgs(call, "background", 2);
        bg.type = BackgroundStyle::Type::Gradient;
        bg.gradient.type = call.name == "hgradient" ? GradientStyle::Type::Horizontal
                                                    : GradientStyle::Type::Vertical;
        bg.gradient.color0 = parseColor(call.args[0]);
        bg.gradient.color1 = parseColor(call.args[1]);
    } else {
        throwLumeraException(
            "Style property 'background': unknown function '{}'.  Valid functions: solid, "
            "hgradient, vgradient",
            call.name);
    }
    style.background.set(bg);
}

// The range is checked before the cast to 16 bits, which would otherwise turn 65536 into 0.
std::uint16_t gridLine(const Value& v) {
    if (v.kind != Value::Kind::Int || v.asInt() < 0 || v.asInt() > 0xFFFF)
        throwLumeraException(
            "Style property 'image': a grid line must be an integer from 0 to 65535, got: {}",
            v.toString());
    return static_cast<std::uint16_t>(v.asInt());
}

// Reads the first argument without a count check: the caller must have made sure there is one.
std::string imagePath(const FuncCallValue& call) {
    const Value& p = call.args[0];
    if (p.kind != Value::Kind::String)
        throwLumeraException("Style property 'image': {} needs a file path, got: {}", call.name,
                             p.toString());
    return p.asString();
}

// Records the path and cuts without opening the file. file leaves all four cuts at notGiven; a
// grid with hline(4, 12) and vline(3, 9) gives hline1 = 4, hline2 = 12, vline1 = 3 and vline2 = 9.
void parseImage(Style& style, const Value& v) {
    if (v.kind != Value::Kind::Call) return;  // not a function call: ignored
    const FuncCallValue& call = v.asCall();
    std::shared_ptr<ImageStyle> image;
    if (call.name == "file") {
        needArgs(call, "image", 1);
        image = std::make_shared<ImageStyle>(imagePath(call));
    } else if (call.name == "grid") {
        if (call.args.empty())
            throwLumeraException("Style property 'image': grid needs a file path and grid lines");
        image = std::make_shared<ImageStyle>(imagePath(call));
        // Argument 0 is the path, so the cuts start at 1. They may come in any order, and a
        // repeated hline or vline replaces the earlier pair.
        for (std::size_t i = 1; i < call.args.size(); ++i) {
            const Value& a = call.args[i];
            // The kind test has to come first: asCall is reached only for a value that is a call.
            const bool isLine = a.kind == Value::Kind::Call &&
                                (a.asCall().name == "hline" || a.asCall().name == "vline");
            if (!isLine)
                throwLumeraException(
                    "Style property 'image': a grid takes hline(a, b) and vline(a, b), got: {}",
                    a.toString());
            const FuncCallValue& line = a.asCall();
            needArgs(line, "image", 2);
            const std::uint16_t first = gridLine(line.args[0]);
            const std::uint16_t second = gridLine(line.args[1]);
            if (line.name == "hline") {
                image->hline1 = first;
                image->hline2 = second;
            } else {
                image->vline1 = first;
                image->vline2 = second;
            }
        }
    } else {
        throwLumeraException(
            "Style property 'image': unknown function '{}'.  Valid functions: file, grid",
            call.name);
    }
    style.image.set(std::move(image));
}

// Works on a copy, so a bad colour or an unknown key raises with the style's own component
// unchanged. No key sets blinkRate, which keeps its default of 1.3.
void parseTextInput(Style& style, const Value& v) {
    if (v.kind != Value::Kind::Block)
        throwLumeraException("Style property 'textInput' needs a block of colours, got: {}",
                             v.toString());
    // A second "textInput" goes on from the first one's result.
    TextInputStyle ti = style.textInput.isSet() ? style.textInput.get() : TextInputStyle{};
    for (const PropAssign& a : v.asBlock()) {
        if (a.name == "caretColor")
            ti.caretColor = parseColor(a.value);
        else if (a.name == "selectionBgColor")
            ti.selectionBgColor = parseColor(a.value);
        else if (a.name == "selectionFgColor")
            ti.selectionFgColor = parseColor(a.value);
        else
            throwLumeraException(
                "Style property 'textInput': unknown key '{}'.  Valid keys: caretColor, "
                "selectionBgColor, selectionFgColor",
                a.name);
    }
    style.textInput.set(ti);
}

// The text and its newline go out in one write, flushed at once, so the report is out before a
// later property can raise.
void reportUnknownKey(std::string_view key) {
    std::string line = qk::format(
        "lumera.backend.gl.Style.parseStyle: don't know what to do with property '{}'", key);
    line += '\n';
    qk::stdErr().write(line);
    qk::stdErr().flush();
}

}  // namespace

// Assigning a new Style also drops this one's share of its image; other styles holding the image
// keep it.
void Style::reset() { *this = Style{}; }

// Names are compared exactly, so "Red" is unknown.
vec4 parseColor(const Value& value) {
    if (value.kind == Value::Kind::Call) return colorFromCall(value.asCall());
    if (value.kind != Value::Kind::String)
        throwLumeraException("Not a color: {}.  Write a name or rgb(r, g, b) or rgba(r, g, b, a)",
                             value.toString());
    const std::string& name = value.asString();
    if (name == "red") return {1.0f, 0.0f, 0.0f, 1.0f};
    if (name == "green") return {0.0f, 1.0f, 0.0f, 1.0f};
    if (name == "blue") return {0.0f, 0.0f, 1.0f, 1.0f};
    if (name == "black") return {0.0f, 0.0f, 0.0f, 1.0f};
    if (name == "white") return {1.0f, 1.0f, 1.0f, 1.0f};
    throwLumeraException("Unknown color name: '{}'.  Valid names: red, green, blue, black, white",
                         name);
}

// Later properties overwrite earlier ones with the same key, except that "textInput" adds to what
// is there. When a helper raises, the unique_ptr frees the half-filled style, so the caller gets a
// complete style or none.
std::unique_ptr<Style> parseStyle(const std::vector<PropAssign>& props) {
    auto style = std::make_unique<Style>();
    for (const PropAssign& a : props) {
        const std::string& key = a.name;
        if (key == "color")
            style->color.set(parseColor(a.value));
        else if (key == "border")
            parseBorder(*style, a.value);
        else if (key == "background")
            parseBackground(*style, a.value);
        else if (key == "image")
            parseImage(*style, a.value);
        else if (key == "textInput")
            parseTextInput(*style, a.value);
        else if (key == "activation")
            style->activation = numberOf(a.value, "Style property 'activation'");
        else if (key == "deactivation")
            style->deactivation = numberOf(a.value, "Style property 'deactivation'");
        else
            reportUnknownKey(key);
    }
    return style;
}

// Below the snap there are three cases: nothing set yet, the same form, or different forms. The
// copy r starts as the state's background, so whatever is not mixed, such as the type, is the
// state's.
void blendBackgroundStyle(Optional<BackgroundStyle>& e, const BackgroundStyle& s, float t) {
    if (t >= backgroundSnap) {
        e.set(s);
        return;
    }
    BackgroundStyle r = s;
    if (!e.isSet()) {
        // Nothing to mix with: the state fades in through its alpha.
        if (r.type == BackgroundStyle::Type::Solid) {
            // Only alpha is scaled, the hue stays: alpha 0.8 at t = 0.25 becomes 0.2.
            r.color.w *= t;
        } else {
            r.gradient.color0.w *= t;
            r.gradient.color1.w *= t;
        }
    } else if (e.get().type == s.type) {
        // cur points into e, so e must not be set until both mixes are done.
        const BackgroundStyle& cur = e.get();
        if (r.type == BackgroundStyle::Type::Solid) {
            r.color = mix(s.color, cur.color, t);
        } else {
            // The direction stays the state's.
            r.gradient.color0 = mix(s.gradient.color0, cur.gradient.color0, t);
            r.gradient.color1 = mix(s.gradient.color1, cur.gradient.color1, t);
        }
    }
    // A solid and a gradient do not mix: the state's form is taken at once.
    e.set(r);
}

// The pointer is stored, not a copy of the image, so texture fields filled in once serve every
// style sharing it. An unset e takes the image even at weight 0.1, as there is nothing to keep.
void blendImageStyle(Optional<std::shared_ptr<ImageStyle>>& e, const std::shared_ptr<ImageStyle>& s,
                     float t) {
    if (!e.isSet() || t >= imageSwitch)
        e.set(s);
    else
        e.set(e.get());  // keeps the current image, marked set
}

// The first state to bring text-input colours is taken whole at any weight; there is no fade from
// the defaults.
void blendTextInputStyle(Optional<TextInputStyle>& e, const TextInputStyle& s, float t) {
    if (!e.isSet()) {
        e.set(s);
        return;
    }
    const TextInputStyle& cur = e.get();
    TextInputStyle r;
    r.caretColor = mix(s.caretColor, cur.caretColor, t);
    r.selectionBgColor = mix(s.selectionBgColor, cur.selectionBgColor, t);
    r.selectionFgColor = mix(s.selectionFgColor, cur.selectionFgColor, t);
    r.blinkRate = mix(s.blinkRate, cur.blinkRate, t);
    e.set(r);
}

// Each call mixes onto the result of the one before. White, then red at 0.5, gives (1, 0.5, 0.5,
// 1); blue at 0.5 after that gives (0.5, 0.25, 0.75, 1).
void blendStyle(Style& effective, const Style& s, float t) {
    if (s.color.isSet()) {
        const vec4& c = s.color.get();
        // With no colour to mix with, all four components are scaled, not just alpha as for a
        // background: red at 0.5 becomes (0.5, 0, 0, 0.5).
        effective.color.set(effective.color.isSet() ? mix(c, effective.color.get(), t) : c * t);
    }
    if (s.border.isSet()) {
        const Border& nb = s.border.get();
        Border cur;
        if (effective.border.isSet()) {
            cur = effective.border.get();
        } else {
            // An unset border fades in from no width and the new colour, transparent.
            cur.width = 0.0f;
            cur.color = nb.color;
            cur.color.w = 0.0f;
        }
        Border r;
        // For an unset border, a new width of 4 at t = 0.25 gives 1, with a quarter of the new
        // colour's alpha.
        r.width = mix(nb.width, cur.width, t);
        r.color = mix(nb.color, cur.color, t);
        effective.border.set(r);
    }
    if (s.font.isSet()) {
        const FontStyle& nf = s.font.get();
        const FontStyle cur = effective.font.isSet() ? effective.font.get() : nf;
        FontStyle r;
        // At exactly 0.5 the old face stays, whereas an image has already switched at that weight.
        r.face = t > 0.5f ? nf.face : cur.face;
        // The cast drops the fraction: going from 10 to 13 at t = 0.5 gives 11.5, stored as 11.
        r.size = static_cast<std::int32_t>(
            mix(static_cast<float>(nf.size), static_cast<float>(cur.size), t));
        effective.font.set(std::move(r));
    }
    if (s.background.isSet()) blendBackgroundStyle(effective.background, s.background.get(), t);
    if (s.image.isSet()) blendImageStyle(effective.image, s.image.get(), t);
    if (s.textInput.isSet()) blendTextInputStyle(effective.textInput, s.textInput.get(), t);
}

}  // namespace qk::lumera
