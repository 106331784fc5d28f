/*
 * Checks text rendering from the font file to the quads handed to a renderer. A FontMngr opens
 * faces through a folder and caches fonts by face and size; a Font turns characters into cached
 * glyph records, and measuring, iterating and printing go through those records. The pixel steps
 * (filter, boost, crop, missing-character box) are also tested alone on small bitmaps whose
 * results can be worked out by hand. FreeType is reached through global function pointers that
 * must be bound first, so the suites call startFreeType, and tests that change a pointer put it
 * back. Drawing goes to the current font renderer, here a recorder whose logs the tests compare.
 */
#include "qk/lumera/Font.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <initializer_list>
#include <set>

#include "dynload/freetype/ft.hpp"
#include "qk/core/File.hpp"
#include "qk/lumera/Vfs.hpp"
#include "support/AllocationCounter.hpp"
#include "support/TempDir.hpp"
#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera {
namespace {

// The build's folder of stand-in faces: DejaVu Sans as "verdana.ttf", DejaVu Sans Mono.
constexpr const char* fontDir = QK_TEST_FONTS;
constexpr const char* sans = "verdana.ttf";

namespace ft = dynload::freetype;

// The members are initialised in the order they are declared, and the order matters: the manager
// keeps using the folder whose address it gets, and the last member makes the recorder the current
// renderer. Both pairs are torn down in reverse, so neither address outlives its target.
class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startFreeType(); }

    // The font belongs to the manager, so repeated calls within one test return the same object
    // with the glyphs loaded so far.
    Font& font13() { return mngr.getFont(sans, 13); }

    // Every glyph, in order, as the sink sees it.
    struct Seen {
        // Counts elements of the text as passed in: bytes for UTF-8, whole characters for UTF-32.
        std::size_t index;
        char32_t c;
        // The x position before the glyph is drawn, with the kerning against the previous
        // character already in it.
        int pen;
        int advance;
    };
    template <class Text>
    static std::vector<Seen> walk(Font& f, Text text) {
        std::vector<Seen> out;
        // The sink gets the glyph record by reference, and a later character may add to the
        // records, so the advance is copied out instead of the reference being kept.
        f.iterGlyphs(text, [&](std::size_t i, char32_t c, vec2i pen, Glyph& g) {
            EXPECT_EQ(pen.y, 0);
            out.push_back({i, c, pen.x, g.advanceX});
        });
        return out;
    }

    DiskFolder folder{fontDir};
    FontMngr mngr{&folder};
    test::RecordingRenderer renderer;
    test::CurrentFontRenderer current{&renderer};
};

TEST_F(FontTest, MetricsAtThirteenPixels) {
    Font& f = font13();
    EXPECT_EQ(f.size(), 13);
    EXPECT_GT(f.height, 13);
    EXPECT_LT(f.height, 20);
    EXPECT_GT(f.ascender(), 0);
    EXPECT_LT(f.descender(), 0);
    EXPECT_EQ(f.extraSpacing, 0);
    // The line skip is the font's height plus the extra spacing, which starts at 0.
    EXPECT_EQ(f.lineSkip(), f.height);
    EXPECT_EQ(f.lcdFilter, LCDFilter::Builtin);
    EXPECT_EQ(f.antialiasing, FontAntialiasing::SubpixelRgb);
}

TEST_F(FontTest, LineSpacingRoundsHalvesToEven) {
    Font& f = font13();
    struct Case {
        float factor;
        int extra;
    };
    for (const Case c :
         {Case{0.5f, 6}, Case{1.5f, 20}, Case{0.1f, 1}, Case{-0.5f, -6}, Case{0, 0}}) {
        // The factor scales the pixel size, 13, and not the height: 0.5 gives 6.5, which rounds to
        // 6, and 1.5 gives 19.5, which rounds to 20. The extra may be negative and then shortens
        // the line skip.
        f.setLineSpacing(c.factor);
        EXPECT_EQ(f.extraSpacing, c.extra) << c.factor;
        EXPECT_EQ(f.lineSkip(), f.height + c.extra);
    }
}

TEST_F(FontTest, ManagerCachesByFaceAndSize) {
    Font& a = mngr.getFont(sans, 13);
    // Equal keys must give the same object, not just an equal one, since the glyph records live in
    // the font.
    EXPECT_EQ(&mngr.getFont(sans, 13), &a);
    EXPECT_NE(&mngr.getFont(sans, 12), &a);
    EXPECT_NE(&mngr.getFont("DejaVuSansMono.ttf", 13), &a);
    EXPECT_EQ(mngr.getFont(sans, 12).size(), 12);
}

TEST_F(FontTest, KeysOrderBySizeThenFace) {
    // The size is compared first, so z at 11 comes before a at 12; the name decides between equal
    // sizes.
    EXPECT_LT((FontKey{"z.ttf", 11}), (FontKey{"a.ttf", 12}));
    EXPECT_LT((FontKey{"a.ttf", 12}), (FontKey{"b.ttf", 12}));
    // Spells out the hash, the name's hash plus the size, so a change to it shows up here.
    EXPECT_EQ((FontKey{"a.ttf", 12}).hash(), std::hash<std::string>{}("a.ttf") + 12);
}

TEST_F(FontTest, MissingFileIsAnErrorNamingIt) {
    try {
        mngr.getFont("no-such-face.ttf", 13);
        FAIL() << "no error";
    } catch (const qk::FileException& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-face.ttf"), std::string::npos) << e.what();
    }
}

TEST_F(FontTest, BrokenFilesAreErrorsNamingThem) {
    qktest::TempDir dir;
    std::ofstream("empty.ttf").flush();
    std::ofstream("junk.ttf") << "this is not a font at all, just some text";
    std::ifstream real(std::string(fontDir) + "/" + sans, std::ios::binary);
    // The first 2000 bytes of a real face: it begins as a valid font and breaks off later, which
    // tests a different failure from an empty file or plain text.
    std::string head(2000, '\0');
    real.read(head.data(), 2000);
    std::ofstream("truncated.ttf", std::ios::binary) << head;
    DiskFolder here(".");
    FontMngr m(&here);
    for (const char* name : {"empty.ttf", "junk.ttf", "truncated.ttf"}) {
        try {
            m.getFont(name, 13);
            ADD_FAILURE() << name << " opened";
        } catch (const FontException& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

// A face path naming a FIFO would block, /dev/zero would read without end: both are refused
// before a byte is read, and the error names the path.
TEST_F(FontTest, FacesThatAreNoRegularFilesAreRefusedAtOnce) {
    qktest::TempDir dir;
    // The rest of the test is pointless without the FIFO, hence an assertion that stops it here.
    ASSERT_EQ(::mkfifo("pipe.ttf", 0600), 0);
    ::symlink("/dev/zero", "zero.ttf");
    DiskFolder here(".");
    FontMngr m(&here);
    // The symlink is judged by what it points to, and an absolute path is refused like a relative
    // one.
    for (const char* name : {"pipe.ttf", "zero.ttf", "/dev/zero"}) {
        try {
            m.getFont(name, 13);
            ADD_FAILURE() << name << " opened";
        } catch (const qk::FileException& e) {
            EXPECT_EQ(e.failure(), qk::FileFailure::NotRegular) << e.what();
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

// A bitmap face hands its glyphs over as one-bit bitmaps whatever the render mode; read as
// sub-pixel or grey coverage they ran past their buffer. They advance and draw nothing.
TEST_F(FontTest, BitmapFaceGlyphsAdvanceWithoutBeingReadAsAnotherMode) {
    qktest::TempDir dir;
    std::ofstream("bitmap.bdf") << "STARTFONT 2.1\nFONT -misc-test-medium-r-normal--13-120-75-75-c-"
                                   "80-iso10646-1\nSIZE 12 75 75\nFONTBOUNDINGBOX 8 13 0 -2\n"
                                   "STARTPROPERTIES 3\nPIXEL_SIZE 13\nFONT_ASCENT 11\n"
                                   "FONT_DESCENT 2\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\n"
                                   "ENCODING 65\nSWIDTH 615 0\nDWIDTH 8 0\nBBX 8 13 0 -2\n"
                                   "BITMAP\n00\n18\n24\n42\n42\n7E\n42\n42\n42\n00\n00\n"
                                   "00\n00\nENDCHAR\nENDFONT\n";
    DiskFolder here(".");
    for (FontAntialiasing mode : {FontAntialiasing::SubpixelRgb, FontAntialiasing::Grayscale,
                                  FontAntialiasing::Monochrome}) {
        // A new font for each mode starts without glyph records, so the mode set on the next line
        // is the one its first glyph is made with.
        Font f(here, "bitmap.bdf", 13);
        f.antialiasing = mode;
        // The face's one glyph has a device width of 8, so three of them advance 24 whether or not
        // they can be drawn.
        EXPECT_EQ(f.textWidth("AAA"), 24) << static_cast<int>(mode);
        const Glyph& g = f.glyphs.at(0);
        // The ink of the bitmap above lies in the rows 18 to 42, which are 8 rows, and 0x42 sets
        // columns 1 and 6, so cropping leaves 6 columns.
        if (mode == FontAntialiasing::Monochrome) {  // the mode it comes in
            EXPECT_EQ(g.width, 6);
            EXPECT_EQ(g.height, 8);
        } else {
            EXPECT_EQ(g.width, 0);
            EXPECT_TRUE(g.pixels.empty());
        }
    }
}

// A face whose glyphs are far larger than its size (here made so by a transform) would cost
// each glyph's area in memory and time several times over: such a glyph does not render.
TEST_F(FontTest, GlyphsFarLargerThanTheirFontDoNotRender) {
    struct Case {
        long scale;
        bool renders;
    };
    for (const Case c : {Case{10, true}, Case{300, false}}) {
        Font f(folder, sans, 13);
        // FreeType matrices hold 16.16 fixed-point numbers, so shifting by 16 turns the whole
        // factor into that form; zeros off the diagonal leave a plain scaling.
        FT_Matrix m{c.scale << 16, 0, 0, c.scale << 16};
        ft::FT_Set_Transform(f.face, &m, nullptr);
        // The width is positive for both factors: a glyph that is too large to render still
        // advances the pen.
        EXPECT_GT(f.textWidth("W"), 0);
        const Glyph& g = f.glyphs.at(0);
        EXPECT_EQ(g.width > 0, c.renders) << c.scale;
        EXPECT_EQ(g.pixels.empty(), !c.renders) << c.scale;
    }
}

TEST_F(FontTest, SizesBelowOnePixelAreRefused) {
    for (int size : {0, -5}) {
        try {
            mngr.getFont(sans, size);
            ADD_FAILURE() << size << " accepted";
        } catch (const FontException& e) {
            EXPECT_NE(std::string(e.what()).find(sans), std::string::npos) << e.what();
        }
    }
}

TEST_F(FontTest, CharactersSharingAFreeTypeGlyphShareARecord) {
    Font& f = font13();
    const FT_UInt a = ft::FT_Get_Char_Index(f.face, 'a');
    // FreeType returns 0 for a character that the face lacks, and the checks below need a real
    // glyph.
    ASSERT_NE(a, 0u);
    const int first = f.glyph('a', a);
    ASSERT_GE(first, 0);
    const std::size_t count = f.glyphs.size();
    // Records are found by FreeType index, so a second character with the same index gets the
    // first one's record and no new one is added.
    EXPECT_EQ(f.glyph(0x430, a), first);  // any character with the same index
    EXPECT_EQ(f.glyph('a', a), first);
    EXPECT_EQ(f.glyphs.size(), count);
    // There are two lookups from character to record: a directly indexed table that serves 'a',
    // and a map that serves characters such as 0x430.
    EXPECT_EQ(f.directGlyphs['a'], first);
    EXPECT_EQ(f.glyphMap.at(0x430), first);
}

TEST_F(FontTest, FailedLoadsAreSkippedAndRetried) {
    Font& f = font13();
    // An index past the face's last glyph makes FreeType's load fail on purpose.
    const auto bogus = static_cast<std::uint32_t>(f.face->num_glyphs + 100);
    const std::size_t count = f.glyphs.size();
    EXPECT_EQ(f.glyph('q', bogus), -1);
    EXPECT_EQ(f.glyph(0x2603, bogus), -1);
    EXPECT_EQ(f.glyphs.size(), count);
    // A failure is not remembered: the direct entry stays at -1 and the map gets no entry. A
    // stored failure would block the retry at the end of this test.
    EXPECT_EQ(f.directGlyphs['q'], -1);
    EXPECT_EQ(f.glyphMap.count(0x2603), 0u);
    // With the right index the same character loads after all.
    EXPECT_GE(f.glyph('q', ft::FT_Get_Char_Index(f.face, 'q')), 0);
}

TEST_F(FontTest, StartingFreeTypeLeavesNoMissingEntryHandler) {
    startFreeType();
    // Loading may install a handler for missing entry points, but it must be gone afterwards, or
    // it would also answer for libraries loaded later.
    EXPECT_EQ(dynload::missingProcCallback, nullptr);
    EXPECT_NE(ft::FT_Init_FreeType, nullptr);
}

TEST_F(FontTest, MissingCharacterDrawsTheBoxGlyph) {
    Font& f = font13();
    const std::vector<Seen> seen = walk(f, std::u32string_view(U"\U0010FFFDx"));
    ASSERT_EQ(seen.size(), 2u);
    // The box advances by the font size, so the x that follows starts at 13.
    EXPECT_EQ(seen[0].advance, 13);
    EXPECT_EQ(seen[1].pen, 13);
    // The character lies outside the direct table, so its record is found through the map; the
    // record itself has index 0, FreeType's index for a missing glyph.
    const Glyph& box = f.glyphs[static_cast<std::size_t>(f.glyphMap.at(0x10FFFD))];
    EXPECT_EQ(box.index, 0u);
    EXPECT_EQ(box.width, 13);
    EXPECT_EQ(box.height, 13);
    EXPECT_EQ(box.bearingX, 0);
    EXPECT_EQ(box.bearingY, 13);
    // Frame at 1 and 11, centre block 4..8, everything else transparent black.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) {
            const bool inner = x >= 1 && x <= 11 && y >= 1 && y <= 11;
            const bool frame = inner && (x == 1 || x == 11 || y == 1 || y == 11);
            const bool centre = x >= 4 && x <= 8 && y >= 4 && y <= 8;
            const std::uint8_t want = frame || centre ? 255 : 0;
            const std::uint8_t* p = &box.pixels[static_cast<std::size_t>(y * 13 + x) * 4];
            // The four channels are equal in each pixel, alpha included, so the box is either
            // opaque white or fully transparent.
            for (int k = 0; k < 4; ++k) ASSERT_EQ(p[k], want) << x << "," << y << " channel " << k;
        }
    // Every missing character shares it.
    const std::size_t count = f.glyphs.size();
    // A second missing character adds an entry to the lookup but no record, so the count stays the
    // same.
    walk(f, std::u32string_view(U"\U0010FFFC"));
    EXPECT_EQ(f.glyphs.size(), count);
}

TEST_F(FontTest, SpaceAdvancesWithoutInk) {
    Font& f = font13();
    const std::vector<Seen> seen = walk(f, std::string_view("a b"));
    ASSERT_EQ(seen.size(), 3u);
    const Glyph& space = f.glyphs[static_cast<std::size_t>(f.directGlyphs[' '])];
    EXPECT_GT(space.advanceX, 0);
    // The letter after the space starts exactly one space advance further on, which also shows
    // that this pair gets no kerning.
    EXPECT_EQ(seen[2].pen, seen[1].pen + space.advanceX);
    EXPECT_EQ(space.height, 0);
    // Not cropped: the two spill columns of the filter remain.
    EXPECT_EQ(space.width, 2);
}

TEST_F(FontTest, GlyphsAreCroppedToTheirInk) {
    Font& f = font13();
    // Low, tall, wide and descending shapes put the ink in different parts of the bitmap, so a
    // crop that errs on one side shows up in at least one of them.
    for (char c : std::string_view("._|ogW'")) {
        const int gi = f.glyph(static_cast<char32_t>(c),
                               ft::FT_Get_Char_Index(f.face, static_cast<FT_ULong>(c)));
        ASSERT_GE(gi, 0) << c;
        const Glyph& g = f.glyphs[static_cast<std::size_t>(gi)];
        ASSERT_GT(g.width, 0) << c;
        ASSERT_GT(g.height, 0) << c;
        ASSERT_EQ(g.pixels.size(), static_cast<std::size_t>(g.width * g.height * 4));
        const auto ink = [&](int x, int y) {
            const std::uint8_t* p = &g.pixels[static_cast<std::size_t>(y * g.width + x) * 4];
            EXPECT_EQ(p[3], 255);
            // Ink means colour. Alpha is 255 in every pixel here, so counting it would make the
            // border checks below pass for any glyph.
            return (p[0] | p[1] | p[2]) != 0;
        };
        bool top = false, bottom = false, left = false, right = false;
        // After a correct crop the outer rows and columns each hold some ink; an empty one would
        // mean that the crop stopped too early.
        for (int x = 0; x < g.width; ++x) top |= ink(x, 0), bottom |= ink(x, g.height - 1);
        for (int y = 0; y < g.height; ++y) left |= ink(0, y), right |= ink(g.width - 1, y);
        EXPECT_TRUE(top && bottom && left && right)
            << "'" << c << "' has an empty border row or column";
    }
    // A cropped '_' lies below the baseline, a cropped '\'' well above it.
    EXPECT_LE(f.glyphs[static_cast<std::size_t>(f.directGlyphs['_'])].bearingY, 0);
    // The vertical bearing is the height of the top row above the baseline, so it is large for a
    // quote mark and zero or less for an underscore.
    EXPECT_GE(f.glyphs[static_cast<std::size_t>(f.directGlyphs['\''])].bearingY, 8);
}

TEST_F(FontTest, AntialiasingModesShapeThePixels) {
    const FT_ULong c = 'e';
    struct Case {
        FontAntialiasing mode;
        LCDFilter filter;
    };
    std::vector<std::vector<std::uint8_t>> results;
    // The order matters below: results 2 and 3 are the filtered RGB and BGR renderings, and result
    // 4 is RGB without the filter.
    for (const Case k : {Case{FontAntialiasing::Monochrome, LCDFilter::Builtin},
                         Case{FontAntialiasing::Grayscale, LCDFilter::Builtin},
                         Case{FontAntialiasing::SubpixelRgb, LCDFilter::Builtin},
                         Case{FontAntialiasing::SubpixelBgr, LCDFilter::Builtin},
                         Case{FontAntialiasing::SubpixelRgb, LCDFilter::NoFilter}}) {
        Font f(folder, sans, 13);
        f.antialiasing = k.mode;
        f.lcdFilter = k.filter;
        const int gi = f.glyph(c, ft::FT_Get_Char_Index(f.face, c));
        ASSERT_GE(gi, 0);
        const Glyph& g = f.glyphs[static_cast<std::size_t>(gi)];
        ASSERT_FALSE(g.pixels.empty());
        std::set<int> values;
        bool grey = true;
        for (std::size_t i = 0; i < g.pixels.size(); i += 4) {
            EXPECT_EQ(g.pixels[i + 3], 255);
            for (int s = 0; s < 3; ++s) values.insert(g.pixels[i + static_cast<std::size_t>(s)]);
            // Stays true as long as the three colour channels agree in each pixel, which tells
            // greyscale coverage from sub-pixel coverage.
            grey &= g.pixels[i] == g.pixels[i + 1] && g.pixels[i + 1] == g.pixels[i + 2];
        }
        switch (k.mode) {
            case FontAntialiasing::Monochrome:
                // One-bit coverage leaves just black and white, while greyscale must show at least
                // one level between them.
                EXPECT_EQ(values, (std::set<int>{0, 255}));
                break;
            case FontAntialiasing::Grayscale:
                EXPECT_TRUE(grey);
                EXPECT_GT(values.size(), 2u);
                break;
            default:
                EXPECT_FALSE(grey);
                break;
        }
        results.push_back(g.pixels);
    }
    // BGR is RGB with red and blue swapped.
    ASSERT_EQ(results[2].size(), results[3].size());
    for (std::size_t i = 0; i < results[2].size(); i += 4) {
        ASSERT_EQ(results[2][i], results[3][i + 2]);
        ASSERT_EQ(results[2][i + 1], results[3][i + 1]);
        ASSERT_EQ(results[2][i + 2], results[3][i]);
    }
    // Without our filter there are no spill columns, so the glyph is narrower or different.
    EXPECT_NE(results[2], results[4]);
}

TEST_F(FontTest, LcdFilterFallsBackWithoutTheEntryPoint) {
    Font& f = font13();
    EXPECT_TRUE(f.setLcdFilter(LCDFilter::NoFilter));
    EXPECT_EQ(f.lcdFilter, LCDFilter::NoFilter);
    // The entry point is a global pointer shared by every font in the program. The test clears it
    // to stand for a library without the function and has to restore it before it ends.
    const auto saved = ft::FT_Library_SetLcdFilter;
    ft::FT_Library_SetLcdFilter = nullptr;
    // The request is refused, and the font does not keep its old NoFilter setting but moves to the
    // Library filter.
    EXPECT_FALSE(f.setLcdFilter(LCDFilter::Builtin));
    EXPECT_EQ(f.lcdFilter, LCDFilter::Library);
    // Glyphs still render.
    EXPECT_GE(f.glyph('k', ft::FT_Get_Char_Index(f.face, 'k')), 0);
    ft::FT_Library_SetLcdFilter = saved;
}

TEST(FontBoost, ScalesUpToTheBrightestChannel) {
    struct Case {
        std::uint8_t in[3];
        float k;
        std::uint8_t out[3];
    };
    // The factor is cut down so that the brightest channel stops at 255, and the products are
    // truncated. For 240, 120, 60 at 1.2 the first would reach 288, so the factor becomes 255 /
    // 240 = 1.0625 and gives 255, 127 and 63. Scaling the channels by one factor keeps the hue,
    // and a pixel that already holds 255 stays as it is.
    const Case cases[] = {
        {{255, 100, 0}, 1.2f, {255, 100, 0}}, {{100, 100, 100}, 1.2f, {120, 120, 120}},
        {{0, 0, 0}, 1.2f, {0, 0, 0}},         {{240, 120, 60}, 1.2f, {255, 127, 63}},
        {{50, 20, 10}, 1.1f, {55, 22, 11}},   {{254, 254, 254}, 1.1f, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        std::uint8_t p[3] = {c.in[0], c.in[1], c.in[2]};
        detail::boostPixel(p, c.k);
        EXPECT_EQ(p[0], c.out[0]) << int(c.in[0]) << " " << int(c.in[1]) << " " << int(c.in[2]);
        EXPECT_EQ(p[1], c.out[1]);
        EXPECT_EQ(p[2], c.out[2]);
    }
}

TEST(FontFilter, WeightsTheFiveTaps) {
    struct Case {
        float t[5];
        int value;
    };
    // The weights 0.08, 0.24, 0.36, 0.24 and 0.08 add up to 1 and are scaled by 0.55; the middle
    // tap counts 0.2 more. Five full taps therefore give 0.75 * 255 = 191.25, and the result is
    // rounded to the nearest whole number.
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, 0},     {{255, 255, 255, 255, 255}, 191},  // the largest value
        {{0, 0, 255, 0, 0}, 101},                          // 0.55 * 0.36 * 255 + 0.2 * 255 = 101.49
        {{255, 0, 0, 0, 0}, 11},                           // 0.55 * 0.08 * 255 = 11.22
        {{0, 255, 0, 0, 0}, 34},                           // 0.55 * 0.24 * 255 = 33.66
        {{0, 0, 0, 0, 255}, 11},  {{100, 0, 0, 0, 0}, 4},  // 4.4
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail::lcdFilterValue(c.t[0], c.t[1], c.t[2], c.t[3], c.t[4]), c.value)
            << c.t[0] << " " << c.t[1] << " " << c.t[2] << " " << c.t[3] << " " << c.t[4];
}

// ---- the rasteriser's post-processing on synthetic bitmaps

using Px = std::array<int, 3>;  // red, green, blue of one output pixel

// Drops alpha after checking it, so the expected values below need just three numbers a pixel.
std::vector<Px> colours(const Glyph& g) {
    std::vector<Px> out;
    for (std::size_t i = 0; i < g.pixels.size(); i += 4) {
        out.push_back({g.pixels[i], g.pixels[i + 1], g.pixels[i + 2]});
        EXPECT_EQ(g.pixels[i + 3], 255) << "every pixel is opaque";
    }
    return out;
}

TEST(FontRaster, ConvertsOneRowByMode) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> row;
        FontAntialiasing mode;
        bool builtin;
        // A filtered row has two more output pixels than it has sub-pixel triples: 6 sub-pixels
        // give 2 + 2 = 4, and the bearing falls from 10 to 9. Unfiltered, grey and monochrome rows
        // keep their width and their bearing.
        int width, bearingX;  // the bitmap's left column is at 10
        std::vector<Px> pixels;
    };
    const auto rgb = FontAntialiasing::SubpixelRgb;
    // In the first case the lit sub-pixel is number 3, whose centre falls on the red of output
    // pixel 2 and gives 101. Its neighbours at distance 1 get 34 and those at distance 2 get 11,
    // and these run across the pixel border into the green and blue of pixel 1.
    const Case cases[] = {
        // The filter's taps at 3x + k - 3: the spill column moves the bitmap one pixel right.
        {"one lit sub-pixel, filtered",
         {0, 0, 0, 255, 0, 0},
         rgb,
         true,
         4,
         9,
         {{0, 0, 0}, {0, 11, 34}, {101, 34, 11}, {0, 0, 0}}},
        {"zero outside the bitmap: the left spill column",
         {255, 0, 0, 0, 0, 0},
         rgb,
         true,
         4,
         9,
         {{0, 11, 34}, {101, 34, 11}, {0, 0, 0}, {0, 0, 0}}},
        {"all lit: 191 where all five taps fall inside",
         std::vector<std::uint8_t>(12, 255),
         rgb,
         true,
         6,
         9,
         {{0, 11, 45},
          {146, 180, 191},
          {191, 191, 191},
          {191, 191, 191},
          {191, 180, 146},
          {45, 11, 0}}},
        {"BGR swaps red and blue",
         {0, 0, 0, 255, 0, 0},
         FontAntialiasing::SubpixelBgr,
         true,
         4,
         9,
         {{0, 0, 0}, {34, 11, 0}, {11, 34, 101}, {0, 0, 0}}},
        {"sub-pixels unfiltered, boosted",
         {100, 50, 0, 0, 0, 10},
         rgb,
         false,
         2,
         10,
         {{120, 60, 0}, {0, 0, 12}}},
        {"grey, boosted",
         {100, 0, 250},
         FontAntialiasing::Grayscale,
         false,
         3,
         10,
         {{120, 120, 120}, {0, 0, 0}, {255, 255, 255}}},
        {"monochrome bits, high bit first",
         {0xA0},
         FontAntialiasing::Monochrome,
         false,
         3,
         10,
         {{255, 255, 255}, {0, 0, 0}, {255, 255, 255}}},
    };
    for (const Case& c : cases) {
        // A monochrome byte holds eight columns, so the width cannot be taken from the row's size;
        // 0xA0 is 1010 0000 and three of its bits are used. In the other modes one byte is one
        // column.
        const int bitmapWidth =
            c.mode == FontAntialiasing::Monochrome ? 3 : static_cast<int>(c.row.size());
        // The fields are the data, the width in columns, the number of rows and the distance in
        // bytes from one row to the next.
        const detail::Coverage bm{c.row.data(), bitmapWidth, 1, static_cast<int>(c.row.size())};
        Glyph g;
        // The boost factor in the unfiltered cases is 1.2: 100 becomes 120, 10 becomes 12, and 250
        // would reach 300 and stops at 255.
        detail::convertBitmap(g, bm, 10, 7, c.mode, c.builtin);
        EXPECT_EQ(g.width, c.width) << c.what;
        EXPECT_EQ(g.height, 1) << c.what;
        EXPECT_EQ(g.bearingX, c.bearingX) << c.what;
        EXPECT_EQ(g.bearingY, 7) << c.what;
        EXPECT_EQ(colours(g), c.pixels) << c.what;
    }
}

TEST(FontRaster, BitmapsWithANegativePitchAreReadBottomRowLast) {
    // Two rows in memory bottom first: the top row is the second one.
    const std::uint8_t bytes[] = {7, 0, 9, 0};
    // The pitch of -2 means that rows run upwards in memory, while the pointer still names the
    // lowest address. The top row is thus read at offset 2, where 9 * 1.2 = 10.8 is cut to 10, and
    // the bottom row at offset 0, where 7 * 1.2 = 8.4 is cut to 8. The second byte of each row is
    // padding.
    const detail::Coverage bm{bytes, 1, 2, -2};
    Glyph g;
    detail::convertBitmap(g, bm, 0, 0, FontAntialiasing::Grayscale, false);
    EXPECT_EQ(colours(g), (std::vector<Px>{{10, 10, 10}, {8, 8, 8}}));
}

TEST(FontRaster, TheMonochromePassSharpensInsideTheSpillColumns) {
    struct Case {
        const char* what;
        std::uint8_t monoBits;  // one row of the monochrome rendering, high bit first
        int monoWidth;
        std::vector<Px> pixels;
    };
    // 191 + 63 = 254 boosted by 1.1 is 255; 10, 20, 30 boosted is 11, 22, 33.
    const Px plain{11, 22, 33}, sharp{80, 91, 102};
    // Output pixel x looks at monochrome column x - 1 because the glyph is already one spill
    // column wider on its left. With 0x40 the set bit is column 1, so pixel 2 is sharpened. With a
    // width of 2 the bits after the second column are set but not read.
    const Case cases[] = {
        {"no ink: every pixel is boosted all the same",
         0x00,
         5,
         {plain, plain, plain, plain, plain}},
        {"ink everywhere: v comes from column x - 1, never in the spill columns",
         0xF8,
         5,
         {plain, sharp, sharp, sharp, plain}},
        {"ink in column 1 lights pixel 2", 0x40, 5, {plain, plain, sharp, plain, plain}},
        {"columns past the bitmap count as unset", 0xF8, 2, {plain, sharp, sharp, plain, plain}},
    };
    for (const Case& c : cases) {
        Glyph g;
        g.width = 5;
        g.height = 1;
        // Fills the row with one colour, so differences in the result can come from the monochrome
        // bits alone.
        for (int x = 0; x < 5; ++x) g.pixels.insert(g.pixels.end(), {10, 20, 30, 255});
        const detail::Coverage mono{&c.monoBits, c.monoWidth, 1, 1};
        detail::addMonochromeSpill(g, mono);
        EXPECT_EQ(colours(g), c.pixels) << c.what;
    }
    Glyph full;
    full.width = 3;
    full.height = 1;
    for (int x = 0; x < 3; ++x) full.pixels.insert(full.pixels.end(), {191, 191, 191, 255});
    // Three columns are inked, but with a width of 3 the first and last pixels are spill columns,
    // so just the middle one is sharpened.
    const std::uint8_t ink = 0xE0;
    detail::addMonochromeSpill(full, detail::Coverage{&ink, 3, 1, 1});
    EXPECT_EQ(colours(full)[1], (Px{255, 255, 255})) << "191 + 63, boosted";
    // A spill pixel gets the boost without the added 63: 191 * 1.1 = 210.1, cut to 210.
    EXPECT_EQ(colours(full)[0], (Px{210, 210, 210}));
}

TEST(FontRaster, CropsToTheInk) {
    // A 4 x 3 glyph; pixels listed as rows of red, green, blue, alpha.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> pixels;
        int width, height, bearingX, bearingY;
    };
    // Three kinds of pixel: fully empty, alpha without colour, and ink. The ink has a single faint
    // channel and no alpha, so it shows that any colour counts and that alpha is not consulted.
    const std::uint8_t O[4] = {0, 0, 0, 0}, A[4] = {0, 0, 0, 255}, I[4] = {0, 9, 0, 0};
    // Joins the pixels in reading order, so twelve of them make the three rows of four.
    const auto rows = [](std::initializer_list<const std::uint8_t*> px) {
        std::vector<std::uint8_t> out;
        for (const std::uint8_t* p : px) out.insert(out.end(), p, p + 4);
        return out;
    };
    const Case cases[] = {
        {"ink in the middle row", rows({O, O, O, O, A, I, I, A, O, O, O, O}), 2, 1, 3, 4},
        {"alpha alone is no ink", rows({A, A, A, A, A, A, A, I, A, A, A, A}), 1, 1, 5, 4},
        {"no ink keeps the whole bitmap", rows({O, A, O, O, O, O, O, A, O, O, O, O}), 4, 3, 2, 5},
        {"ink in the corners keeps it too", rows({I, O, O, O, O, O, O, O, O, O, O, I}), 4, 3, 2, 5},
    };
    for (const Case& c : cases) {
        Glyph g;
        g.width = 4;
        g.height = 3;
        g.bearingX = 2;
        g.bearingY = 5;
        g.pixels = c.pixels;
        // The bearings follow the corner that is cut away. In the first case the ink covers
        // columns 1 and 2 of row 1, so the horizontal bearing goes from 2 to 3 and the vertical
        // one from 5 down to 4. Without ink the glyph stays whole, which is why a space keeps its
        // two spill columns.
        detail::cropToInk(g);
        EXPECT_EQ(g.width, c.width) << c.what;
        EXPECT_EQ(g.height, c.height) << c.what;
        EXPECT_EQ(g.bearingX, c.bearingX) << c.what;
        EXPECT_EQ(g.bearingY, c.bearingY) << c.what;
        EXPECT_EQ(g.pixels.size(), static_cast<std::size_t>(c.width * c.height * 4)) << c.what;
    }
}

TEST(FontRaster, TheBoxGlyphForMissingCharacters) {
    struct Case {
        int size;
        std::vector<std::string> rows;  // '#' opaque white, '.' transparent black
    };
    // The frame runs from 1 to size - 2. At size 3 that is a single pixel, and at size 2 it is
    // empty, so very small fonts must get a blank box and no write outside the bitmap.
    const Case cases[] = {
        {13,
         {".............", ".###########.", ".#.........#.", ".#.........#.", ".#..#####..#.",
          ".#..#####..#.", ".#..#####..#.", ".#..#####..#.", ".#..#####..#.", ".#.........#.",
          ".#.........#.", ".###########.", "............."}},
        {3, {"...", ".#.", "..."}},
        {2, {"..", ".."}},
    };
    for (const Case& c : cases) {
        const Glyph g = detail::boxGlyph(c.size);
        EXPECT_EQ(g.index, 0u);
        EXPECT_EQ(g.width, c.size);
        EXPECT_EQ(g.height, c.size);
        EXPECT_EQ(g.bearingX, 0);
        EXPECT_EQ(g.bearingY, c.size);
        EXPECT_EQ(g.advanceX, c.size);
        EXPECT_EQ(g.advanceY, 0);
        std::vector<std::string> drawn;
        for (int y = 0; y < c.size; ++y) {
            std::string row;
            for (int x = 0; x < c.size; ++x) {
                const std::uint8_t* p = &g.pixels[static_cast<std::size_t>(y * c.size + x) * 4];
                const bool lit = p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
                const bool dark = p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
                // A question mark stands for a pixel that is neither fully lit nor fully dark. It
                // matches nothing in the expected rows, so half-set channels fail the test.
                row += lit ? '#' : dark ? '.' : '?';
            }
            drawn.push_back(row);
        }
        EXPECT_EQ(drawn, c.rows) << "size " << c.size;
    }
}

// ---- loading FreeType

class FreeTypeLoading : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startFreeType(); }
    // A stand-in binds the entry points every font uses: bind the program's library again.
    void TearDown() override {
        // Binding again looks up the optional entry points too, so the program's own library may
        // lack them; the scope lets the missing ones pass while the pointers are filled.
        dynload::MissingProcScope scope(&fontsCanDoWithout);
        ft::bindFreeType(*ft::FreeType.lib);
    }
};

TEST_F(FreeTypeLoading, OnlyEntryPointsTheFontsNeverCallMayBeMissing) {
    // A font cannot work without these calls, so the callback must refuse to go on without them;
    // the second list holds calls that have a fallback or no use here.
    for (const char* called : {"FT_Init_FreeType", "FT_Open_Face", "FT_Set_Pixel_Sizes",
                               "FT_MulFix", "FT_Get_Char_Index", "FT_Get_Kerning", "FT_Load_Glyph",
                               "FT_Get_Glyph", "FT_Render_Glyph", "FT_Done_Glyph", "FT_Done_Face"})
        EXPECT_FALSE(fontsCanDoWithout("libfreetype.so.6", called)) << called;
    for (const char* optional : {"FT_Library_SetLcdFilter", "FT_Get_Gasp",
                                 "FT_Outline_New_Internal", "FT_Outline_Done_Internal"})
        EXPECT_TRUE(fontsCanDoWithout("libfreetype.so.6", optional)) << optional;
}

TEST_F(FreeTypeLoading, ALibraryWithoutTheOptionalEntryPointsLoads) {
    dynload::GenericLoader fake{nullptr, "", DYNLOAD_FAKE_FREETYPE, "", ft::bindFreeType};
    loadFreeType(fake);
    EXPECT_TRUE(fake.loaded());
    // A tolerated entry point is left null, so code that wants it has to test the pointer first,
    // as the LCD filter setting does.
    EXPECT_EQ(ft::FT_Library_SetLcdFilter, nullptr);
    EXPECT_EQ(ft::FT_Get_Gasp, nullptr);
    EXPECT_NE(ft::FT_Get_Glyph, nullptr);
    EXPECT_EQ(dynload::missingProcCallback, nullptr);
    // Nothing may call FreeType between this and TearDown, which binds the program's library
    // again.
    fake.unload();
}

TEST_F(FreeTypeLoading, ALibraryWithoutAnEntryPointTheFontsCallFailsNamingIt) {
    dynload::GenericLoader fake{nullptr, "", DYNLOAD_FAKE_FREETYPE_NO_GET_GLYPH, "",
                                ft::bindFreeType};
    try {
        loadFreeType(fake);
        FAIL() << "loaded";
    } catch (const dynload::SharedLibProcLoadException& e) {
        // The exception carries the name of the function as a field and in its message, so a user
        // can tell which entry point the library lacks.
        EXPECT_EQ(e.procName(), "FT_Get_Glyph");
        EXPECT_NE(e.message().find("FT_Get_Glyph"), std::string::npos) << e.message();
    }
    // A failed load must leave the loader unloaded and the handler removed, even though an
    // exception cut the loading short.
    EXPECT_FALSE(fake.loaded());
    EXPECT_EQ(dynload::missingProcCallback, nullptr);
}

TEST_F(FontTest, IterationIndicesAndPens) {
    Font& f = font13();
    const std::vector<Seen> utf8 = walk(f, std::string_view("a\xC3\xA9 b"));
    const std::vector<Seen> wide = walk(f, std::u32string_view(U"a\u00E9 b"));
    ASSERT_EQ(utf8.size(), 4u);
    ASSERT_EQ(wide.size(), 4u);
    // The accented letter takes bytes 1 and 2 in UTF-8, which puts the space at 3 and the b at 4.
    // In UTF-32 the indices are just 0 to 3, yet characters and pens agree.
    const std::size_t byteIndex[] = {0, 1, 3, 4};
    int pen = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(utf8[i].index, byteIndex[i]);
        EXPECT_EQ(wide[i].index, i);
        EXPECT_EQ(utf8[i].c, wide[i].c);
        EXPECT_EQ(utf8[i].pen, wide[i].pen);
        EXPECT_GE(utf8[i].pen, pen);
        pen = utf8[i].pen;
    }
    EXPECT_EQ(utf8[1].c, U'\u00E9');
    // The measured width ends at the last glyph's advance and not at its last inked column, so it
    // is the pen position where more text would go on.
    EXPECT_EQ(f.textWidth(std::string_view("a\xC3\xA9 b")), utf8[3].pen + utf8[3].advance);
    EXPECT_EQ(f.textWidth(std::string_view("")), 0);
    EXPECT_EQ(f.textWidth(std::u32string_view(U"")), 0);
    // A malformed byte is shown as the replacement character and the rest still follows.
    const std::vector<Seen> bad = walk(f, std::string_view("a\xFFz"));
    ASSERT_EQ(bad.size(), 3u);
    // The byte 0xFF cannot occur in UTF-8. Just that one byte is replaced, so the z after it keeps
    // its index 2.
    EXPECT_EQ(bad[1].c, U'\uFFFD');
    EXPECT_EQ(bad[2].index, 2u);
}

TEST_F(FontTest, KerningMovesThePen) {
    // At a larger size the kerning distances span whole pixels more readily, so rounding does not
    // wipe them out.
    Font& f = mngr.getFont(sans, 40);
    if (!FT_HAS_KERNING(f.face)) GTEST_SKIP() << "the face has no kerning table";
    int kerned = 0;
    for (std::string_view pair : {"AV", "To", "LT", "Yo", "AA", "ab"}) {
        const std::vector<Seen> seen = walk(f, pair);
        ASSERT_EQ(seen.size(), 2u);
        FT_Vector d{0, 0};
        // Asks FreeType directly, as an independent source for the value that the font must have
        // added to the pen.
        ft::FT_Get_Kerning(f.face, ft::FT_Get_Char_Index(f.face, static_cast<FT_ULong>(pair[0])),
                           ft::FT_Get_Char_Index(f.face, static_cast<FT_ULong>(pair[1])),
                           FT_KERNING_DEFAULT, &d);
        // 26.6 pixels, rounded down.
        const int k = static_cast<int>(d.x >= 0 ? d.x / 64 : -((-d.x + 63) / 64));
        EXPECT_EQ(seen[1].pen, seen[0].advance + k) << pair;
        kerned += k != 0;
        if (pair == "AV") {
            EXPECT_LT(k, 0) << "A and V move closer";
        }
    }
    EXPECT_GT(kerned, 0) << "no pair is kerned";
}

TEST_F(FontTest, PrintEmitsOneQuadPerGlyph) {
    Font& f = font13();
    renderer.colour = vec4(0.5f, 0.25f, 1, 1);
    f.print(vec2(10, 20), std::string_view("Hi"));
    // The text mode is set before the quads and normal blending is restored after them, once for
    // the whole string and not once per glyph.
    EXPECT_EQ(renderer.blendChanges,
              (std::vector<BlendingMode>{BlendingMode::SubpixelText, BlendingMode::Normal}));
    ASSERT_EQ(renderer.vertices.size(), 8u);
    // Walking the text draws nothing, so it can supply the expected pens without touching the
    // recorded vertices.
    std::vector<Seen> seen = walk(f, std::string_view("Hi"));
    for (std::size_t q = 0; q < 2; ++q) {
        const Glyph& g = f.glyphs[static_cast<std::size_t>(f.directGlyphs["Hi"[q]])];
        EXPECT_TRUE(g.pixels.empty()) << "pixels kept after the upload";
        ASSERT_NE(g.texture, nullptr);
        // The position passed to print is the top of the line: the baseline lies 13, the font
        // size, below it at 33, and the bearing is measured up from there.
        const vec2 p(10.0f + static_cast<float>(seen[q].pen + g.bearingX),
                     33.0f - static_cast<float>(g.bearingY));
        const float w = static_cast<float>(g.width), h = static_cast<float>(g.height);
        const test::EmittedVertex* v = &renderer.vertices[q * 4];
        // The corners go bottom left, bottom right, top right, top left, with y growing downwards,
        // and the texture coordinates follow the same order.
        EXPECT_EQ(v[0].position, vec2(p.x, p.y + h));
        EXPECT_EQ(v[0].texCoord, vec2(g.tcMin.x, g.tcMax.y));
        EXPECT_EQ(v[1].position, vec2(p.x + w, p.y + h));
        EXPECT_EQ(v[1].texCoord, vec2(g.tcMax.x, g.tcMax.y));
        EXPECT_EQ(v[2].position, vec2(p.x + w, p.y));
        EXPECT_EQ(v[2].texCoord, vec2(g.tcMax.x, g.tcMin.y));
        EXPECT_EQ(v[3].position, p);
        EXPECT_EQ(v[3].texCoord, g.tcMin);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(v[k].texture, g.texture);
            EXPECT_EQ(v[k].blend, BlendingMode::SubpixelText);
            EXPECT_EQ(v[k].color, renderer.colour);
        }
    }
    // Uploaded once, into the cache's first page.
    ASSERT_EQ(renderer.uploads.size(), 2u);
    EXPECT_EQ(renderer.uploads[0].texture, renderer.textures[0].get());
    f.print(vec2(0, 0), std::string_view("iH"));
    // The same two glyphs in another order are drawn from their cached textures: the uploads stay
    // at 2 while the vertices grow from 8 to 16.
    EXPECT_EQ(renderer.uploads.size(), 2u);
    EXPECT_EQ(renderer.vertices.size(), 16u);
}

// A font outlives the renderer it first drew with: the next one must get the glyphs again
// rather than the gone renderer's textures.
TEST_F(FontTest, GlyphsOfAGoneRendererRenderAgainIntoTheNext) {
    Font& f = font13();
    std::vector<test::Upload> first;
    {
        test::RecordingRenderer gone;
        // Takes the place of the fixture's renderer inside this block; when the block ends, the
        // fixture's one is current again and this renderer and its textures are gone.
        test::CurrentFontRenderer drawing{&gone};
        f.print(vec2(0, 0), std::string_view("Hi"));
        // The log is copied because it dies with the renderer.
        first = gone.uploads;
    }
    f.print(vec2(0, 0), std::string_view("Hi"));
    ASSERT_EQ(renderer.uploads.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(renderer.uploads[i].texture, renderer.textures[0].get());
        // The pixels were dropped after the first upload, so equal bytes show that the glyphs were
        // rendered afresh with the same result.
        EXPECT_EQ(renderer.uploads[i].bytes, first[i].bytes) << "glyph " << i;
    }
    for (const test::EmittedVertex& v : renderer.vertices)
        EXPECT_EQ(v.texture, renderer.textures[0].get());
}

TEST_F(FontTest, EmptyTextDrawsNothing) {
    Font& f = font13();
    f.print(vec2(0, 0), std::string_view(""));
    f.print(vec2(0, 0), std::u32string_view(U""));
    EXPECT_TRUE(renderer.vertices.empty());
    // Even the blend mode must stay untouched, so empty strings cost the renderer nothing.
    EXPECT_TRUE(renderer.blendChanges.empty());
}

TEST_F(FontTest, PrintClippedAgainstTheView) {
    Font& f = font13();
    struct Case {
        vec2 at;
        const char* text;
        PrintResult result;
    };
    // The recorder's view ends at 800 across and 600 down, and text exactly on an edge still
    // counts as visible. Above the view the size of 13 decides: at -13 the line's lower edge
    // touches 0 and is printed, at -14 it is past it.
    const Case cases[] = {
        {{0, 601}, "x", PrintResult::BelowView},    {{0, 600}, "x", PrintResult::Printed},
        {{0, -13}, "x", PrintResult::Printed},      {{0, -14}, "x", PrintResult::AboveView},
        {{801, 10}, "x", PrintResult::RightOfView}, {{800, 10}, "x", PrintResult::Printed},
        {{0, 10}, "", PrintResult::Printed},
    };
    for (const Case& c : cases) {
        renderer.vertices.clear();
        vec2 at = c.at;
        EXPECT_EQ(f.printClipped(std::string_view(c.text), at), c.result)
            << c.at.x << "," << c.at.y;
        // The position moves down by one line whatever the result, so a caller can print line
        // after line and lines outside the view still take up their space.
        EXPECT_EQ(at, vec2(c.at.x, c.at.y + static_cast<float>(f.lineSkip())));
        // An empty text inside the view is reported as printed but yields no quad.
        const bool drawn = c.result == PrintResult::Printed && c.text[0] != 0;
        EXPECT_EQ(renderer.vertices.size(), drawn ? 4u : 0u) << c.at.x << "," << c.at.y;
    }
    vec2 at(0, 0);
    EXPECT_EQ(f.printClipped(std::u32string_view(U"ab"), at), PrintResult::Printed);
    EXPECT_EQ(at.y, static_cast<float>(f.lineSkip()));
}

TEST_F(FontTest, BlendResetEmitsADegenerateQuad) {
    font13().emitBlendReset();
    EXPECT_EQ(renderer.blendChanges, (std::vector<BlendingMode>{BlendingMode::NormalReset}));
    ASSERT_EQ(renderer.vertices.size(), 4u);
    // The four corners coincide, so the quad covers no pixels; it serves to carry the change of
    // blend mode into the stream of vertices.
    for (const auto& v : renderer.vertices) EXPECT_EQ(v.position, vec2(0, 0));
}

TEST_F(FontTest, PrintingWithoutARendererIsAnError) {
    Font& f = font13();
    // Puts a null renderer in place for the rest of this test, so the error comes from the missing
    // renderer and not from the font.
    test::CurrentFontRenderer none(nullptr);
    EXPECT_THROW(f.print(vec2(0, 0), std::string_view("x")), FontRendererException);
}

}  // namespace
}  // namespace qk::lumera

namespace qk::lumera {
namespace {

// Counts the calls that the glyph cache spares, through the binding's pointers.
struct RasterCalls {
    // Saves the bound pointers before replacing them; the replacements forward to them, so glyphs
    // still load and render while being counted.
    RasterCalls() : load(ft::FT_Load_Glyph), render(ft::FT_Render_Glyph) {
        // The replacements are lambdas without captures, since just those convert to plain
        // function pointers. They find their counters through this static pointer, so one object
        // at a time may exist.
        active = this;
        ft::FT_Load_Glyph = [](FT_Face f, FT_UInt i, FT_Int32 flags) {
            ++active->loads;
            return active->load(f, i, flags);
        };
        ft::FT_Render_Glyph = [](FT_GlyphSlot s, FT_Render_Mode m) {
            ++active->renders;
            return active->render(s, m);
        };
    }
    ~RasterCalls() {
        // The pointers are global, so leaving them in place would send later FreeType calls
        // through a null object.
        ft::FT_Load_Glyph = load;
        ft::FT_Render_Glyph = render;
        active = nullptr;
    }
    // A copy would restore the pointers and clear the static one when it died, while the first
    // object was still counting.
    RasterCalls(const RasterCalls&) = delete;
    RasterCalls& operator=(const RasterCalls&) = delete;

    static inline RasterCalls* active = nullptr;
    decltype(ft::FT_Load_Glyph) load;
    decltype(ft::FT_Render_Glyph) render;
    int loads = 0, renders = 0;
};

TEST(FontAllocations, WarmTextMeasuresAndPrintsWithoutAllocating) {
    startFreeType();
    DiskFolder folder{fontDir};
    Font f(folder, sans, 13);
    test::RecordingRenderer renderer;
    test::CurrentFontRenderer current(&renderer);
    // 10,000 characters: 400 times 25, kerned pairs and one above 127 among them.
    std::string text;
    // The piece has 25 characters but 27 bytes, since each accented letter takes two; it mixes a
    // kerned pair, spaces and a character outside ASCII.
    for (int i = 0; i < 400; ++i) text += "AV Warm text 0123 \xC3\xA9t\xC3\xA9!...";
    f.print(vec2(0, 0), text);  // loads and uploads every glyph
    renderer.clearLog();
    // The recorder's own vectors would otherwise grow during the measured print and be counted.
    // The reserve goes by bytes, 10,800 here, which is more than the 10,000 glyphs need.
    renderer.vertices.reserve(text.size() * 4);
    renderer.blendChanges.reserve(4);
    // Per glyph a texture and four corners with their texture coordinates; two blend changes.
    renderer.calls.reserve(text.size() * 9 + 2);

    RasterCalls raster;
    // Starts after the warming print and the reserves, so what it counts comes from the measuring
    // and printing alone.
    qk::test::AllocationCounter scope;
    const int w = f.textWidth(text);
    f.print(vec2(5, 5), text);
    EXPECT_EQ(scope.count(), 0);
    EXPECT_EQ(raster.loads, 0);
    EXPECT_EQ(raster.renders, 0);
    EXPECT_GT(w, 0);
    // One quad for each of the 10,000 characters, spaces included. It also shows that the print
    // did its full work and did not reach zero allocations by skipping glyphs.
    EXPECT_EQ(renderer.vertices.size(), 10000u * 4);
}

}  // namespace
}  // namespace qk::lumera
