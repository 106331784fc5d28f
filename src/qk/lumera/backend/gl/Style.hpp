#pragma once
// How a widget looks in one of its named states ("normal", "hover", "active", ...): drawing
// colour, border, background fill, background image, text-input colours and the fade times.
// Styles are read from "style.<state>" property blocks and blended, state over state, into
// the one effective style a widget is drawn with. Also home of the toolkit's error type.
#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "qk/core/Exception.hpp"
#include "qk/core/Format.hpp"
#include "qk/core/Optional.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk::lumera {

class PropAssign;
class Texture;
class Value;

// The GUI toolkit's error, carrying a formatted message.
QK_DECLARE_EXCEPTION(LumeraException, qk::Exception, "qk.lumera.backend.gl.Style.LumeraException");

// A format text together with the place of the call that raises it.
struct LumeraFormat {
    template <class S>
    LumeraFormat(const S& s, std::source_location w = std::source_location::current())  // NOLINT
        : text(s), where(w) {}
    std::string_view text;
    std::source_location where;
};

// Formats the message with "{}" placeholders and raises a LumeraException with it.
template <class... Args>
[[noreturn]] void throwLumeraException(LumeraFormat fmt, const Args&... args) {
    throw LumeraException(qk::format(fmt.text, args...), fmt.where);
}

struct Border {
    float width = 1.0f;
    vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
};

struct GradientStyle {
    enum class Type : std::uint8_t { Horizontal = 0, Vertical = 1 };
    Type type = Type::Horizontal;
    vec4 color0;
    vec4 color1;
};

// Solid or gradient fill; only the form named by type is meaningful.
struct BackgroundStyle {
    enum class Type : std::uint8_t { Solid = 0, Gradient = 1 };
    Type type = Type::Solid;
    vec4 color;  // NaN until a solid colour is given
    GradientStyle gradient;
};

struct TextInputStyle {
    vec4 caretColor{1.0f, 0.0f, 0.0f, 1.0f};
    vec4 selectionBgColor{1.0f, 1.0f, 1.0f, 0.5f};
    vec4 selectionFgColor{0.0f, 0.0f, 0.0f, 1.0f};
    float blinkRate = 1.3f;  // caret blinks per second
};

// A font choice: face and pixel size. Nothing draws with it yet, but blending mixes it.
struct FontStyle {
    std::string face;
    std::int32_t size = 0;
};

// A background image, drawn as a nine-cell grid when hline1 and vline1 are given. The
// renderer fills in the texture fields the first time it draws the image.
class ImageStyle {
public:
    static constexpr std::uint16_t notGiven = 0xFFFF;

    explicit ImageStyle(std::string path) : file(std::move(path)) {}

    std::string file;
    Texture* texture = nullptr;  // owned by the icon cache
    vec2 tcMin;                  // NaN until loaded
    vec2 tcMax;
    vec2i size{0, 0};
    std::uint16_t hline1 = notGiven;  // x cuts in image pixels
    std::uint16_t hline2 = notGiven;
    std::uint16_t vline1 = notGiven;  // y cuts in image pixels
    std::uint16_t vline2 = notGiven;
    // The file could not be loaded or decoded: drawn as if there were no image, never retried.
    bool loadFailed = false;
};

// Every component but the two times counts only when set. Images are shared between the
// style that read them and every effective style blended from it.
class Style {
public:
    float activation = 0.0f;    // seconds to fade in
    float deactivation = 0.0f;  // seconds to fade out
    Optional<vec4> color;
    Optional<Border> border;
    Optional<FontStyle> font;
    Optional<BackgroundStyle> background;
    Optional<std::shared_ptr<ImageStyle>> image;
    Optional<TextInputStyle> textInput;

    // Back to a new style's state: every component unset, times 0.
    void reset();
};

// Reads a style block. Unknown keys get a line on standard error and are skipped; values of
// the wrong kind raise LumeraException naming the key.
std::unique_ptr<Style> parseStyle(const std::vector<PropAssign>& props);

// A colour: red, green, blue, black, white, rgb(r, g, b) or rgba(r, g, b, a), unscaled.
vec4 parseColor(const Value& value);

// Blends component s of one state's style into the effective component e with weight t
// (0 to 1); the result is stored into e and marked set.
void blendBackgroundStyle(Optional<BackgroundStyle>& e, const BackgroundStyle& s, float t);
void blendImageStyle(Optional<std::shared_ptr<ImageStyle>>& e, const std::shared_ptr<ImageStyle>& s,
                     float t);
void blendTextInputStyle(Optional<TextInputStyle>& e, const TextInputStyle& s, float t);

// Blends every set component of s into effective with weight t: colour, border and font by
// the widget's own rules, the rest by the three operations above. Times are not blended.
void blendStyle(Style& effective, const Style& s, float t);

}  // namespace qk::lumera
