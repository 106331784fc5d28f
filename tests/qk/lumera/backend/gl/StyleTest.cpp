/*
 * Style text is parsed into a Style and styles are mixed into an effective one by a weight, and
 * both halves of that work are checked here. Text goes through parsePropBlock and parseStyle; the
 * tests then compare the resulting components, or the exact message of the LumeraException that a
 * bad value raises. For mixing, styles are built by hand or from text, passed to blendStyle or to
 * the blend function of one component, and the effective style is read back. Components are
 * optional, and whether one was set before a blend decides where the blend starts, so set and
 * unset targets are tested apart.
 */
#include "qk/lumera/backend/gl/Style.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "qk/lumera/WidgetConfig.hpp"

using namespace qk::lumera;
using qk::Optional;
using qk::vec4;

namespace {

// Only the first member of the pair from parsePropBlock goes on to parseStyle; the second is
// dropped. An exception from either step passes through to the caller, which errorOf relies on.
std::unique_ptr<Style> styleOf(std::string_view text) {
    return parseStyle(parsePropBlock(text).first);
}

vec4 rgba(float r, float g, float b, float a) { return {r, g, b, a}; }

// For blended colours, whose float products and sums need not come out exact. Values that are
// copied rather than computed are compared with EXPECT_EQ instead.
void expectNear(const vec4& a, const vec4& b, const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-6f) << what << " channel " << i;
}

// The message of the LumeraException raised by reading text, or "" when none is raised.
std::string errorOf(std::string_view text) {
    // Only a LumeraException becomes text here; another kind of exception leaves the function and
    // fails the calling test. The style itself is dropped, since only the raising matters.
    try {
        styleOf(text);
    } catch (const LumeraException& e) {
        return e.message();
    }
    return "";
}

}  // namespace

TEST(Style, NewStyleHasNothingSet) {
    // The components can tell that they are unset, but the two times are plain numbers starting at
    // 0, so a time that was never written reads the same as one written as 0.
    const std::unique_ptr<Style> s = styleOf("");
    EXPECT_FALSE(s->color.isSet());
    EXPECT_FALSE(s->border.isSet());
    EXPECT_FALSE(s->font.isSet());
    EXPECT_FALSE(s->background.isSet());
    EXPECT_FALSE(s->image.isSet());
    EXPECT_FALSE(s->textInput.isSet());
    EXPECT_EQ(s->activation, 0.0f);
    EXPECT_EQ(s->deactivation, 0.0f);
}

TEST(Style, Colors) {
    // text, colour
    const std::vector<std::pair<std::string, vec4>> cases = {
        {"color = red;", rgba(1, 0, 0, 1)},
        {"color = green;", rgba(0, 1, 0, 1)},
        {"color = blue;", rgba(0, 0, 1, 1)},
        {"color = black;", rgba(0, 0, 0, 1)},
        {"color = white;", rgba(1, 1, 1, 1)},
        // Values are taken as written, never scaled.
        {"color = rgb(255, 0, 0);", rgba(255, 0, 0, 1)},
        {"color = rgba(0.5, 0.25, 1, 0.75);", rgba(0.5f, 0.25f, 1, 0.75f)},
        {"color = rgba(1, 2, 3, 4);", rgba(1, 2, 3, 4)},
        // A later assignment of the same key replaces the earlier one.
        {"color = red; color = blue;", rgba(0, 0, 1, 1)},
    };
    // The comparison is exact because the written numbers reach the colour without arithmetic, and
    // 0.5, 0.25 and 0.75 have exact float forms.
    for (const auto& [text, want] : cases) {
        const std::unique_ptr<Style> s = styleOf(text);
        ASSERT_TRUE(s->color.isSet()) << text;
        EXPECT_EQ(s->color.get(), want) << text;
    }
}

TEST(Style, Borders) {
    // text, width, colour
    struct Case {
        std::string text;
        float width;
        vec4 color;
    };
    // Values are read in turn, a number replacing the width and a colour replacing the colour, so
    // the last of each kind wins. "1 2 3 blue" ends at width 3, "red blue" at blue. Where one kind
    // is missing the start value shows through: width 1 for "red blue", black for "7 7".
    const std::vector<Case> cases = {
        {"border = 2 black;", 2, rgba(0, 0, 0, 1)},
        {"border = red 3;", 3, rgba(1, 0, 0, 1)},
        {"border = 2 rgba(0, 1, 0, 0.5);", 2, rgba(0, 1, 0, 0.5f)},
        {"border = 1 2 3 blue;", 3, rgba(0, 0, 1, 1)},
        {"border = red blue;", 1, rgba(0, 0, 1, 1)},
        // A second border starts from width 1 and black again, not from the first one.
        {"border = 5 red; border = white white;", 1, rgba(1, 1, 1, 1)},
        {"border = 5 red; border = 7 7;", 7, rgba(0, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Style> s = styleOf(c.text);
        ASSERT_TRUE(s->border.isSet()) << c.text;
        EXPECT_EQ(s->border.get().width, c.width) << c.text;
        EXPECT_EQ(s->border.get().color, c.color) << c.text;
    }
}

TEST(Style, Backgrounds) {
    // The argument of solid may itself be a call; rgb supplies the alpha of 1 that the text leaves
    // out.
    const std::unique_ptr<Style> solid = styleOf("background = solid(rgb(0.5, 0.5, 0.5));");
    ASSERT_TRUE(solid->background.isSet());
    EXPECT_EQ(solid->background.get().type, BackgroundStyle::Type::Solid);
    EXPECT_EQ(solid->background.get().color, rgba(0.5f, 0.5f, 0.5f, 1));

    // name, gradient direction
    const std::vector<std::pair<std::string, GradientStyle::Type>> gradients = {
        {"hgradient", GradientStyle::Type::Horizontal},
        {"vgradient", GradientStyle::Type::Vertical},
    };
    // The two names differ only in the direction they give. The first argument becomes color0 and
    // the second color1, each with its own alpha, so the gradient can run from opaque red to half
    // transparent blue.
    for (const auto& [name, dir] : gradients) {
        const std::unique_ptr<Style> s =
            styleOf("background = " + name + "(red, rgba(0, 0, 1, 0.5));");
        ASSERT_TRUE(s->background.isSet()) << name;
        const BackgroundStyle& bg = s->background.get();
        EXPECT_EQ(bg.type, BackgroundStyle::Type::Gradient) << name;
        EXPECT_EQ(bg.gradient.type, dir) << name;
        EXPECT_EQ(bg.gradient.color0, rgba(1, 0, 0, 1)) << name;
        EXPECT_EQ(bg.gradient.color1, rgba(0, 0, 1, 0.5f)) << name;
    }

    // Not a function call: ignored without a message, an earlier value stays.
    EXPECT_FALSE(styleOf("background = red;")->background.isSet());
    const std::unique_ptr<Style> kept = styleOf("background = solid(red); background = 3;");
    ASSERT_TRUE(kept->background.isSet());
    EXPECT_EQ(kept->background.get().color, rgba(1, 0, 0, 1));
}

TEST(Style, Images) {
    const std::unique_ptr<Style> grid =
        styleOf("image = grid(\"skin/button.png\", hline(4, 12), vline(3, 13));");
    ASSERT_TRUE(grid->image.isSet());
    const ImageStyle& g = *grid->image.get();
    EXPECT_EQ(g.file, "skin/button.png");
    EXPECT_EQ(g.hline1, 4);
    EXPECT_EQ(g.hline2, 12);
    EXPECT_EQ(g.vline1, 3);
    EXPECT_EQ(g.vline2, 13);
    // Parsing records only the path and the lines. At this point the texture is null, the texture
    // coordinates are invalid and the size is 0 x 0, so code using a freshly parsed image must not
    // count on them.
    EXPECT_EQ(g.texture, nullptr);
    EXPECT_FALSE(g.tcMin.isValid());
    EXPECT_FALSE(g.tcMax.isValid());
    EXPECT_EQ(g.size, qk::vec2i(0, 0));

    const std::unique_ptr<Style> file = styleOf("image = file(\"a.png\");");
    ASSERT_TRUE(file->image.isSet());
    const ImageStyle& f = *file->image.get();
    EXPECT_EQ(f.file, "a.png");
    // notGiven marks a line that the text did not write. It is needed because 0 is itself a
    // permitted line, as the range check further down shows.
    EXPECT_EQ(f.hline1, ImageStyle::notGiven);
    EXPECT_EQ(f.hline2, ImageStyle::notGiven);
    EXPECT_EQ(f.vline1, ImageStyle::notGiven);
    EXPECT_EQ(f.vline2, ImageStyle::notGiven);

    // Later grid lines override earlier ones; the range ends at 65535.
    const std::unique_ptr<Style> over =
        styleOf("image = grid(\"a.png\", hline(1, 2), hline(0, 65535));");
    EXPECT_EQ(over->image.get()->hline1, 0);
    EXPECT_EQ(over->image.get()->hline2, 65535);
    // Two hline calls only overwrite the horizontal pair; the vertical pair stays as if no line
    // had been written.
    EXPECT_EQ(over->image.get()->vline1, ImageStyle::notGiven);

    // Each image written in a style is its own object.
    const std::unique_ptr<Style> two = styleOf("image = file(\"a.png\");");
    // This compares the objects' addresses, not their contents. Both texts name a.png, so sharing
    // parsed images by file name would fail here.
    EXPECT_NE(two->image.get(), file->image.get());

    // A bare path is not a call, so it is passed over without an exception, as a background of
    // that form is.
    EXPECT_FALSE(styleOf("image = \"a.png\";")->image.isSet());
}

TEST(Style, TextInput) {
    // A default-built value, which is what a first block starts from. The empty block at the end
    // is compared with it.
    const TextInputStyle start;
    const std::unique_ptr<Style> one = styleOf("textInput = { caretColor = blue; }");
    ASSERT_TRUE(one->textInput.isSet());
    EXPECT_EQ(one->textInput.get().caretColor, rgba(0, 0, 1, 1));
    EXPECT_EQ(one->textInput.get().selectionBgColor, rgba(1, 1, 1, 0.5f));
    EXPECT_EQ(one->textInput.get().selectionFgColor, rgba(0, 0, 0, 1));
    EXPECT_EQ(one->textInput.get().blinkRate, 1.3f);

    // The second block goes on from the first one's result.
    const std::unique_ptr<Style> two = styleOf(
        "textInput = { caretColor = blue; selectionFgColor = green; } "
        "textInput = { selectionBgColor = rgba(0, 0, 0, 0.25); caretColor = white; }");
    // Traced through both blocks: the caret goes from blue to white, the selection background is
    // written only in the second, and the green selection text from the first survives.
    const TextInputStyle& t = two->textInput.get();
    EXPECT_EQ(t.caretColor, rgba(1, 1, 1, 1));
    EXPECT_EQ(t.selectionBgColor, rgba(0, 0, 0, 0.25f));
    EXPECT_EQ(t.selectionFgColor, rgba(0, 1, 0, 1));

    const std::unique_ptr<Style> empty = styleOf("textInput = { }");
    // An empty block still counts as setting the component, so code that asks isSet() sees a text
    // input style made of the start values.
    ASSERT_TRUE(empty->textInput.isSet());
    EXPECT_EQ(empty->textInput.get().caretColor, start.caretColor);
}

TEST(Style, Times) {
    // A time may be written with or without a fraction; both become floats. Writing only times
    // leaves the optional components unset.
    const std::unique_ptr<Style> s = styleOf("activation = 0.25; deactivation = 2;");
    EXPECT_EQ(s->activation, 0.25f);
    EXPECT_EQ(s->deactivation, 2.0f);
    EXPECT_FALSE(s->color.isSet());
}

// An unknown key at the top level is not an error: one line goes to stderr and parsing goes on, so
// the blue between the two unknown keys still arrives. The lines come in the order of the text.
TEST(Style, UnknownKeysAreReportedAndSkipped) {
    ::testing::internal::CaptureStderr();
    const std::unique_ptr<Style> s = styleOf("colour = red; color = blue; font = 12;");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "lumera.backend.gl.Style.parseStyle: don't know what to do with property 'colour'\n"
              "lumera.backend.gl.Style.parseStyle: don't know what to do with property 'font'\n");
    EXPECT_EQ(s->color.get(), rgba(0, 0, 1, 1));
    // Style has a font component, but the text language does not set it, so font is reported like
    // a misspelt key. The blend tests therefore set fonts by hand.
    EXPECT_FALSE(s->font.isSet());
}

// Unlike an unknown key at the top level, a wrong argument count, function name, colour name or
// kind of value raises an exception, and so does an unknown key inside textInput. A bare word is
// shown in quotes in the message, as a string is: fast appears as "fast".
TEST(Style, BadValuesRaiseErrorsNamingThem) {
    // text, message
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"color = hsv(1, 1, 1);", "Unknown color function: 'hsv'.  Valid functions: rgb, rgba"},
        {"border = 1 hsv(1, 1, 1);", "Unknown color function: 'hsv'.  Valid functions: rgb, rgba"},
        {"color = pink;",
         "Unknown color name: 'pink'.  Valid names: red, green, blue, black, white"},
        {"color = 1;", "Not a color: 1.  Write a name or rgb(r, g, b) or rgba(r, g, b, a)"},
        {"color = rgb(1, 1);", "Color function 'rgb' takes 3 arguments, got 2"},
        {"color = rgba(1, 1, 1);", "Color function 'rgba' takes 4 arguments, got 3"},
        {"color = rgb(1, \"x\", 1);", "Color function 'rgb' needs numbers, got: \"x\""},
        {"border = 2;",
         "Style property 'border' needs two or more values (a width and a colour), got: 2"},
        {"border = 1.5 red;",
         "Style property 'border': 1.5f is neither an integer width nor a colour"},
        {"activation = fast;", "Style property 'activation' needs a number, got: \"fast\""},
        {"deactivation = { }", "Style property 'deactivation' needs a number, got: { }"},
        {"background = fill(red);",
         "Style property 'background': unknown function 'fill'.  Valid functions: solid, "
         "hgradient, vgradient"},
        {"background = solid(red, blue);",
         "Style property 'background': solid takes 1 arguments, got 2"},
        {"background = hgradient(red);",
         "Style property 'background': hgradient takes 2 arguments, got 1"},
        {"image = tile(\"a.png\");",
         "Style property 'image': unknown function 'tile'.  Valid functions: file, grid"},
        {"image = file(3);", "Style property 'image': file needs a file path, got: 3"},
        {"image = grid(\"a.png\", line(1, 2));",
         "Style property 'image': a grid takes hline(a, b) and vline(a, b), got: line(1, 2)"},
        {"image = grid(\"a.png\", hline(1));",
         "Style property 'image': hline takes 2 arguments, got 1"},
        {"image = grid(\"a.png\", vline(1, 65536));",
         "Style property 'image': a grid line must be an integer from 0 to 65535, got: 65536"},
        {"image = grid(\"a.png\", vline(-1, 2));",
         "Style property 'image': a grid line must be an integer from 0 to 65535, got: -1"},
        {"textInput = red;", "Style property 'textInput' needs a block of colours, got: \"red\""},
        {"textInput = { caret = red; }",
         "Style property 'textInput': unknown key 'caret'.  Valid keys: caretColor, "
         "selectionBgColor, "
         "selectionFgColor"},
        {"textInput = { caretColor = 2; }",
         "Not a color: 2.  Write a name or rgb(r, g, b) or rgba(r, g, b, a)"},
    };
    // The whole message is compared, so a change of wording in the parser has to be made here too.
    // A text that wrongly passes gives "", which differs from the expected messages.
    for (const auto& [text, message] : cases) EXPECT_EQ(errorOf(text), message) << text;

    // The language cannot write a call without arguments; code can.
    auto emptyGrid = std::make_shared<FuncCallValue>();
    // With no arguments there is no first one to read as the path, so the count has to be checked
    // before the arguments are looked at. The call is put into a property directly, past
    // parsePropBlock.
    emptyGrid->name = "grid";
    const std::vector<PropAssign> props = {{"image", Value::makeCall(emptyGrid)}};
    try {
        parseStyle(props);
        // FAIL records the failure and returns from the test; it does not throw, so the catch
        // below cannot hide it.
        FAIL();
    } catch (const LumeraException& e) {
        EXPECT_EQ(e.message(), "Style property 'image': grid needs a file path and grid lines");
    }
}

// Besides filling the placeholders in order, the exception must carry the place of the
// throwLumeraException call. The file name has to be this one, not that of the helper which does
// the throwing.
TEST(Style, ThrowLumeraExceptionFormats) {
    try {
        throwLumeraException("The name '{}' was not found in the '{}' namespace", "frame", "main");
        FAIL();
    } catch (const LumeraException& e) {
        EXPECT_EQ(e.message(), "The name 'frame' was not found in the 'main' namespace");
        EXPECT_STREQ(e.typeName(), "qk.lumera.backend.gl.Style.LumeraException");
        EXPECT_TRUE(std::string(e.where().file_name()).ends_with("StyleTest.cpp"));
    }
}

TEST(StyleBlend, Colors) {
    Style white;
    white.color.set(rgba(1, 1, 1, 1));
    Style e;
    // An unset colour starts from transparent black, so all four channels are scaled, alpha
    // included: 1 * 0.25 = 0.25.
    blendStyle(e, white, 0.25f);
    ASSERT_TRUE(e.color.isSet());
    EXPECT_EQ(e.color.get(), rgba(0.25f, 0.25f, 0.25f, 0.25f));
    // Set now, so the next blend mixes with it.
    Style red;
    red.color.set(rgba(1, 0, 0, 1));
    // Half of each side: red and alpha become 0.5 * 1 + 0.5 * 0.25 = 0.625, green and blue 0.5 * 0
    // + 0.5 * 0.25 = 0.125.
    blendStyle(e, red, 0.5f);
    expectNear(e.color.get(), rgba(0.625f, 0.125f, 0.125f, 0.625f), "mixed colour");
}

TEST(StyleBlend, UnsetComponentsLeaveTheEffectiveStyleAlone) {
    Style e;
    e.color.set(rgba(0, 1, 0, 1));
    Style s;
    // Only the times are set in this style, so a blend has no component to apply and must not turn
    // the unset ones into set defaults.
    s.activation = 3;
    s.deactivation = 4;
    blendStyle(e, s, 0.5f);
    EXPECT_EQ(e.color.get(), rgba(0, 1, 0, 1));
    EXPECT_FALSE(e.border.isSet());
    EXPECT_FALSE(e.background.isSet());
    EXPECT_FALSE(e.image.isSet());
    EXPECT_FALSE(e.textInput.isSet());
    // Times are not blended.
    EXPECT_EQ(e.activation, 0.0f);
    EXPECT_EQ(e.deactivation, 0.0f);
}

TEST(StyleBlend, Borders) {
    Style s;
    s.border.set(Border{4, rgba(1, 0, 0, 1)});
    Style e;
    // The width grows from 0, so 4 * 0.25 = 1. The colour keeps its full red and only the alpha is
    // scaled, which differs from a plain colour, where every channel starts from 0.
    blendStyle(e, s, 0.25f);
    ASSERT_TRUE(e.border.isSet());
    // From no width and the new colour, transparent.
    EXPECT_EQ(e.border.get().width, 1.0f);
    expectNear(e.border.get().color, rgba(1, 0, 0, 0.25f), "border from unset");

    Style e2;
    e2.border.set(Border{2, rgba(0, 0, 1, 1)});
    // Both sides are set, so width and colour are mixed channel by channel: (2 + 4) / 2 = 3, and
    // blue with red gives half of each at alpha 1.
    blendStyle(e2, s, 0.5f);
    EXPECT_EQ(e2.border.get().width, 3.0f);
    expectNear(e2.border.get().color, rgba(0.5f, 0, 0.5f, 1), "border mixed");
}

TEST(StyleBlend, Fonts) {
    Style s;
    s.font.set(FontStyle{"big.ttf", 20});
    Style e;
    // Without an earlier font there is nothing to grow from, so face and size are taken whole even
    // at 0.2; the size is 20, not 4.
    blendStyle(e, s, 0.2f);
    EXPECT_EQ(e.font.get().face, "big.ttf");
    EXPECT_EQ(e.font.get().size, 20);

    // weight, face, size (truncated toward zero)
    const std::vector<std::tuple<float, std::string, int>> cases = {
        {0.5f, "small.ttf", 15}, {0.51f, "big.ttf", 15},  {0.25f, "small.ttf", 12},
        {1.0f, "big.ttf", 20},   {0.0f, "small.ttf", 10}, {0.99f, "big.ttf", 19},
    };
    // The size runs from 10 to 20 and is cut, not rounded: 0.25 gives 12.5 and so 12, 0.99 gives
    // 19.9 and so 19. A face cannot be mixed, so it switches above one half; at exactly 0.5 the
    // old face stays, whereas an image switches already there.
    for (const auto& [t, face, size] : cases) {
        Style cur;
        cur.font.set(FontStyle{"small.ttf", 10});
        blendStyle(cur, s, t);
        EXPECT_EQ(cur.font.get().face, face) << t;
        EXPECT_EQ(cur.font.get().size, size) << t;
    }
}

TEST(StyleBlend, BackgroundsFromNothingFadeInThroughAlpha) {
    BackgroundStyle solid;
    solid.color = rgba(1, 0.5f, 0, 0.8f);
    Optional<BackgroundStyle> e;
    // Only the alpha is weighted, 0.8 * 0.5 = 0.4. Scaling red and green too would darken the
    // colour while it fades in.
    blendBackgroundStyle(e, solid, 0.5f);
    ASSERT_TRUE(e.isSet());
    expectNear(e.get().color, rgba(1, 0.5f, 0, 0.4f), "solid");

    BackgroundStyle grad;
    grad.type = BackgroundStyle::Type::Gradient;
    grad.gradient = {GradientStyle::Type::Vertical, rgba(1, 0, 0, 1), rgba(0, 0, 1, 0.5f)};
    Optional<BackgroundStyle> g;
    // Both gradient colours fade by their own alpha, 1 to 0.5 and 0.5 to 0.25, while the direction
    // comes from the new state at once.
    blendBackgroundStyle(g, grad, 0.5f);
    EXPECT_EQ(g.get().gradient.type, GradientStyle::Type::Vertical);
    expectNear(g.get().gradient.color0, rgba(1, 0, 0, 0.5f), "gradient 0");
    expectNear(g.get().gradient.color1, rgba(0, 0, 1, 0.25f), "gradient 1");
}

TEST(StyleBlend, BackgroundsMixAndSnap) {
    BackgroundStyle a;
    a.color = rgba(1, 0, 0, 1);
    BackgroundStyle b;
    b.color = rgba(0, 0, 1, 0.5f);

    // weight, colour: the state is taken exactly from 0.999 on.
    const std::vector<std::pair<float, vec4>> cases = {
        {0.5f, rgba(0.5f, 0, 0.5f, 0.75f)}, {0.25f, rgba(0.25f, 0, 0.75f, 0.625f)},
        {0.9995f, rgba(1, 0, 0, 1)},        {0.999f, rgba(1, 0, 0, 1)},
        {1.0f, rgba(1, 0, 0, 1)},
    };
    // Here a is the state blended in and b the effective value before it. At 0.25 red is 0.25,
    // blue 0.75 and alpha 0.25 * 1 + 0.75 * 0.5 = 0.625. At 0.9995 a plain mix would still leave
    // 0.0005 of blue, which the exact comparison rules out.
    for (const auto& [t, want] : cases) {
        Optional<BackgroundStyle> e;
        e.set(b);
        blendBackgroundStyle(e, a, t);
        if (t >= 0.999f)
            EXPECT_EQ(e.get().color, want) << t;
        else
            expectNear(e.get().color, want, "mixed solid");
    }
    // Nothing to mix with, at 0.9995: the state exactly, alpha untouched.
    Optional<BackgroundStyle> fresh;
    // Without the snap the alpha would be weighted as in a fade from nothing, 0.5 * 0.9995 =
    // 0.49975.
    blendBackgroundStyle(fresh, b, 0.9995f);
    EXPECT_EQ(fresh.get().color, b.color);

    // Gradients mix colour by colour and keep the state's direction.
    BackgroundStyle g1;
    g1.type = BackgroundStyle::Type::Gradient;
    g1.gradient = {GradientStyle::Type::Horizontal, rgba(1, 1, 1, 1), rgba(0, 0, 0, 1)};
    BackgroundStyle g2 = g1;
    g2.gradient = {GradientStyle::Type::Vertical, rgba(0, 0, 0, 0), rgba(1, 1, 1, 1)};
    Optional<BackgroundStyle> e;
    e.set(g2);
    // color0 goes from 0 to 1 in each channel and reaches 0.75. color1 goes from white to black
    // and has 0.25 left; its alpha is 1 on both sides and stays 1.
    blendBackgroundStyle(e, g1, 0.75f);
    EXPECT_EQ(e.get().gradient.type, GradientStyle::Type::Horizontal);
    expectNear(e.get().gradient.color0, rgba(0.75f, 0.75f, 0.75f, 0.75f), "gradient 0");
    expectNear(e.get().gradient.color1, rgba(0.25f, 0.25f, 0.25f, 1), "gradient 1");

    // A solid over a gradient is taken at once.
    Optional<BackgroundStyle> mixedKinds;
    mixedKinds.set(g2);
    // Even at 0.3 the solid replaces the gradient completely, with its alpha unweighted, because a
    // solid and a gradient are not mixed with each other.
    blendBackgroundStyle(mixedKinds, a, 0.3f);
    EXPECT_EQ(mixedKinds.get().type, BackgroundStyle::Type::Solid);
    EXPECT_EQ(mixedKinds.get().color, a.color);
}

TEST(StyleBlend, ImagesSwitchAtOneHalf) {
    const auto mine = std::make_shared<ImageStyle>("mine.png");
    const auto theirs = std::make_shared<ImageStyle>("theirs.png");
    // weight, whether the state's image is taken
    const std::vector<std::pair<float, bool>> cases = {
        {0.0f, false}, {0.49f, false}, {0.5f, true}, {0.51f, true}, {1.0f, true},
    };
    for (const auto& [t, taken] : cases) {
        Optional<std::shared_ptr<ImageStyle>> e;
        e.set(mine);
        blendImageStyle(e, theirs, t);
        EXPECT_EQ(e.get(), taken ? theirs : mine) << t;
    }
    Optional<std::shared_ptr<ImageStyle>> none;
    // With no earlier image to keep, the new one is taken even below one half.
    blendImageStyle(none, theirs, 0.1f);
    ASSERT_TRUE(none.isSet());
    EXPECT_EQ(none.get(), theirs);

    // Through a whole style, the image is shared, not copied.
    const std::unique_ptr<Style> s = styleOf("image = file(\"x.png\");");
    Style eff;
    blendStyle(eff, *s, 1.0f);
    // Both styles point to one ImageStyle, so what is later filled in through one, such as the
    // texture, is seen through the other.
    EXPECT_EQ(eff.image.get(), s->image.get());
}

TEST(StyleBlend, TextInput) {
    TextInputStyle s;
    s.caretColor = rgba(0, 0, 1, 1);
    s.blinkRate = 2.3f;
    Optional<TextInputStyle> e;
    blendTextInputStyle(e, s, 0.1f);
    ASSERT_TRUE(e.isSet());
    EXPECT_EQ(e.get().caretColor, s.caretColor);  // nothing to mix with: taken as it is
    EXPECT_EQ(e.get().blinkRate, 2.3f);

    Optional<TextInputStyle> cur;
    cur.set(TextInputStyle{});
    // The start caret is red, so half of it with half of blue gives 0.5 in both channels. The
    // selection background is equal on both sides and does not move, and the blink rate is (1.3 +
    // 2.3) / 2 = 1.8.
    blendTextInputStyle(cur, s, 0.5f);
    expectNear(cur.get().caretColor, rgba(0.5f, 0, 0.5f, 1), "caret");
    expectNear(cur.get().selectionBgColor, rgba(1, 1, 1, 0.5f), "selection background");
    EXPECT_NEAR(cur.get().blinkRate, 1.8f, 1e-6f);
}

TEST(StyleBlend, ResetUnsetsEverything) {
    const std::unique_ptr<Style> s = styleOf(
        "color = red; border = 2 red; background = solid(red); image = file(\"a\"); "
        "textInput = { } activation = 1;");
    // The font is added by hand because text cannot set one. With it the six optional components
    // are set before the reset, so none passes the check merely by having been unset.
    Style e = *s;
    e.font.set(FontStyle{"a", 1});
    e.reset();
    EXPECT_FALSE(e.color.isSet() || e.border.isSet() || e.font.isSet() || e.background.isSet() ||
                 e.image.isSet() || e.textInput.isSet());
    EXPECT_EQ(e.activation, 0.0f);
}
