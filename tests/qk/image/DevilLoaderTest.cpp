/*
 * Writes small hand-made image files into a temporary folder, loads them through qk::DevilLoader
 * and compares the returned plane, format and flags, or the logged refusal, with known values.
 * Expected pixels are listed top row first and turned into the loader's bottom-first order before
 * comparison. The suite's setup starts the image modules once and hooks a buffer to the image log,
 * which is emptied before each test so that a test reads its own warnings. The DevIL library is
 * shared by the whole process, so the test that unloads it has to put it back before it ends.
 */
#include "qk/image/DevilLoader.hpp"

#include <dlfcn.h>
#include <malloc.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dynload/devil/il.hpp"
#include "qk/core/File.hpp"
#include "qk/core/Startup.hpp"
#include "qk/image/CachedLoader.hpp"
#include "qk/utils/log/BufferAppender.hpp"
#include "qk/utils/log/Log.hpp"
#include "support/ImageFiles.hpp"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of bytes held, which sees allocations inside DevIL too.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// DevIL leaks inside itself on some failures (the row table of a PNG whose data libpng
// rejects). Those leaks are DevIL's and pass; the loader's part is that a repeated failure
// does not leak again, which a test below shows.
extern "C" const char* __lsan_default_suppressions() { return "leak:libIL.so\n"; }

namespace {

using imagetest::Rgba;
using qk::ImageFormat;
using Bytes = std::vector<std::uint8_t>;

// 3 x 2 pixels, top row first.
const std::vector<Rgba> picture = {
    {10, 20, 30, 40},     {50, 60, 70, 80},     {90, 100, 110, 120},   // top
    {130, 140, 150, 160}, {170, 180, 190, 200}, {210, 220, 230, 255},  // bottom
};

// Builds the plane the loader should return for a picture. For picture with width 3 and 3 channels
// the result starts with the second row, 130 140 150, and ends with 90 100 110: 18 bytes with no
// padding between rows.
Bytes rgb(const std::vector<Rgba>& topFirst, int width, int channels) {
    // Bottom row first, as the loader delivers it.
    Bytes out;
    // The height follows from the pixel count, 6 / 3 = 2 for picture, so width must not be zero
    // and pixels of an incomplete last row would be dropped.
    const int height = static_cast<int>(topFirst.size()) / width;
    // row has to be signed, because the loop ends when it reaches -1.
    for (int row = height - 1; row >= 0; --row)
        for (int x = 0; x < width; ++x) {
            const Rgba& p = topFirst[static_cast<std::size_t>(row * width + x)];
            // One channel takes red alone, so grey expectations hold only for pixels whose grey
            // value is their red.
            if (channels == 1) out.push_back(p.r);
            if (channels >= 3) out.insert(out.end(), {p.r, p.g, p.b});
            // Four channels pass through the branch above as well, which has already added r, g
            // and b; alpha just completes the pixel.
            if (channels == 4) out.push_back(p.a);
        }
    return out;
}

// Copies the first plane into a plain vector so that it can be compared as a whole. at() throws
// when there is no plane, which fails the test instead of reading outside the vector; the image
// itself must already be known to be non-null.
Bytes planeBytes(const qk::Image& img) {
    const auto& d = img.planes.at(0)->data;
    return Bytes(d.begin(), d.end());
}

// The image log's warnings, for the whole run.
qk::BufferAppender* warnings = nullptr;

// GoogleTest makes a new fixture object for each test, so each test gets its own dir, while the
// started modules and the log buffer are shared by the suite.
class DevilLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qk::addImageModules(qk::startup());
        qk::startup().initAll();
        // Suite setup runs again when the tests are repeated in one process. The check keeps a
        // second appender from being attached and the pointer from moving to it.
        if (!warnings) {
            auto a = std::make_unique<qk::BufferAppender>();
            // The raw pointer is taken before the move, since a is null afterwards. The log owns
            // the appender from then on, so warnings is valid only as long as the log keeps it.
            warnings = a.get();
            qk::imageDebug.addAppender(std::move(a), "Warn");
        }
        // Kept mapped to the end, so that a leak report can still name DevIL's frames.
        qk::DevilLoader started;
        ::dlopen(dynload::devil::DevIL.lib->name().c_str(), RTLD_NOW | RTLD_NOLOAD);
    }
    // Tests compare the buffer's text, some of them for exact equality, so nothing logged by an
    // earlier test may remain in it.
    void SetUp() override { warnings->buffer.clear(); }
    imagetest::TempDir dir;
};

// Crosses file depth, row order in the file and requested format. The result must be bottom row
// first whichever way the file stores its rows, and a null request must keep the file's own
// format.
TEST_F(DevilLoaderTest, DecodesEachDepthBottomRowFirst) {
    qk::DevilLoader loader;
    const qk::ImageRequest rgba{ImageFormat::RGBA};
    const qk::ImageRequest rgbReq{ImageFormat::RGB};
    const qk::ImageRequest lum{ImageFormat::Luminance};
    // A null request asks for no conversion. data is the expected plane, except that the alpha
    // bytes of the 24-bit case read as RGBA are replaced in the loop.
    struct Case {
        const char* name;
        int bits;
        bool topDown;
        const qk::ImageRequest* request;
        ImageFormat format;
        Bytes data;
    };
    const Case cases[] = {
        {"rgb24 top-down", 24, true, nullptr, ImageFormat::RGB, rgb(picture, 3, 3)},
        {"rgb24 bottom-up", 24, false, nullptr, ImageFormat::RGB, rgb(picture, 3, 3)},
        {"rgb24 as rgba", 24, true, &rgba, ImageFormat::RGBA,
         rgb(std::vector<Rgba>(picture.begin(), picture.end()), 3, 4)},
        {"rgba32", 32, true, nullptr, ImageFormat::RGBA, rgb(picture, 3, 4)},
        {"rgba32 as rgb", 32, true, &rgbReq, ImageFormat::RGB, rgb(picture, 3, 3)},
        {"grey8", 8, true, nullptr, ImageFormat::Luminance, rgb(picture, 3, 1)},
        {"grey8 bottom-up", 8, false, nullptr, ImageFormat::Luminance, rgb(picture, 3, 1)},
        {"grey8 as lum", 8, true, &lum, ImageFormat::Luminance, rgb(picture, 3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rgba> pixels = picture;
        // With g and b equal to r, any grey weighting that sums to one gives r back, which is the
        // value rgb() puts into a one-channel plane.
        if (c.bits == 8)  // grey files carry only one channel
            for (auto& p : pixels) p.g = p.b = p.r;
        // Every case overwrites the same path, so an image remembered by path alone from the case
        // before would show up as wrong pixels.
        const std::string file =
            dir.write("img.tga", imagetest::tga(3, 2, pixels, c.bits, c.topDown));
        auto img = loader.load(file, c.request);
        // ASSERT leaves the test here, which the dereferences below depend on; the EXPECT checks
        // after it let the remaining cases run.
        ASSERT_NE(img, nullptr);
        ASSERT_EQ(img->planes.size(), 1u);
        const qk::ImagePlane& p = *img->planes[0];
        EXPECT_EQ(img->imageFormat, c.format);
        EXPECT_EQ(img->dataFormat, qk::DataFormat::UByte);
        EXPECT_EQ(p.width, 3);
        EXPECT_EQ(p.height, 2);
        EXPECT_EQ(p.depth, 1);
        EXPECT_EQ(p.path, file);
        Bytes want = c.data;
        // The case is recognised by the address of its request. Of the 24 expected bytes, numbers
        // 3, 7 and so on up to 23 are alpha and become 0xFF, because the file has no alpha to
        // deliver.
        if (c.request == &rgba && c.bits == 24)  // a file without alpha reads opaque alpha
            for (std::size_t i = 3; i < want.size(); i += 4) want[i] = 0xFF;
        EXPECT_EQ(planeBytes(*img), want);
        // Six pixels at 3 bytes make 18. A row of three RGB pixels is 9 bytes long, so rows padded
        // to a multiple of four would give 24 and fail.
        EXPECT_EQ(p.data.size(), 6u * static_cast<std::size_t>(qk::bytesPerPixel(c.format)));
    }
}

// BMP pads each row to a multiple of four bytes, here from 9 to 12, and the padding must not reach
// the plane.
TEST_F(DevilLoaderTest, BmpFileDecodesToo) {
    qk::DevilLoader loader;
    auto img = loader.load(dir.write("pic.bmp", imagetest::bmp24(3, 2, picture)), nullptr);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->imageFormat, ImageFormat::RGB);
    EXPECT_EQ(planeBytes(*img), rgb(picture, 3, 3));
}

// Only the format and the size, 12 bytes, are compared. A 16-bit pixel holds fewer than 8 bits per
// channel, so exact bytes would depend on how the decoder widens them.
TEST_F(DevilLoaderTest, SixteenBitFileBecomesRgb) {
    qk::DevilLoader loader;
    const std::vector<Rgba> white(4, Rgba{255, 255, 255, 255});
    auto img = loader.load(dir.write("w16.tga", imagetest::tga(2, 2, white, 16)), nullptr);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->imageFormat, ImageFormat::RGB);
    EXPECT_EQ(img->planes[0]->data.size(), 2u * 2u * 3u);
}

// The flag depends on the delivered bytes and not on alpha alone: in a 32-bit plane a single byte
// other than 0xFF, colour or alpha, clears it.
TEST_F(DevilLoaderTest, OpaqueOnlyWhenEveryByteIsFF) {
    qk::DevilLoader loader;
    const qk::ImageRequest rgba{ImageFormat::RGBA};
    std::vector<Rgba> white(4, Rgba{255, 255, 255, 255});
    std::vector<Rgba> redless = white;
    redless[2].r = 0;  // alpha still 0xFF
    std::vector<Rgba> seeThrough = white;
    seeThrough[1].a = 0x80;
    struct Case {
        const char* name;
        const std::vector<Rgba>* pixels;
        int bits;
        const qk::ImageRequest* request;
        bool opaque;
    };
    // The test applies to the plane after conversion. White at 24 bits read as RGBA gets alpha
    // 0xFF, so all 16 bytes are 0xFF and it counts as opaque; one red byte of 00 turns the same
    // request to false. Without the request that file stays at 24 bits and is opaque whatever its
    // colours.
    const Case cases[] = {
        {"all FF", &white, 32, nullptr, true},
        {"red 00", &redless, 32, nullptr, false},
        {"alpha 80", &seeThrough, 32, nullptr, false},
        {"24-bit white as rgba", &white, 24, &rgba, true},
        {"24-bit with colour as rgba", &redless, 24, &rgba, false},
        {"24-bit with colour as rgb", &redless, 24, nullptr, true},  // only 32 bits are tested
        {"grey", &redless, 8, nullptr, true},
    };
    for (const Case& c : cases) {
        auto img =
            loader.load(dir.write("o.tga", imagetest::tga(2, 2, *c.pixels, c.bits)), c.request);
        ASSERT_NE(img, nullptr) << c.name;
        EXPECT_EQ(img->planes[0]->opaque, c.opaque) << c.name;
    }
}

// Bad content must give a null image and no exception. One loader handles all the files, so
// anything a failure left behind in it would spoil the good file loaded at the end.
TEST_F(DevilLoaderTest, UndecodableFilesGiveNone) {
    qk::DevilLoader loader;
    // A file cut short after its header and five of sixteen rows.
    Bytes truncated = imagetest::bmp24(16, 16, std::vector<Rgba>(256, Rgba{1, 2, 3, 4}));
    // A row of 16 pixels is 48 bytes and needs no padding, so this keeps 54 + 240 = 294 bytes
    // while the header still announces 16 rows, or 768 bytes of pixels.
    truncated.resize(54 + 16 * 3 * 5);
    const std::string text = "this is not an image at all, just some words\n";
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The cuts fall at different depths: in the middle of the rows, right after the 54 header
    // bytes, and at byte 30, inside the 40-byte info header that follows the 14-byte file header.
    const Case cases[] = {
        {"corrupt.tga", Bytes(text.begin(), text.end())},
        {"truncated.bmp", truncated},
        {"empty.tga", {}},
        {"header-only.bmp", Bytes(truncated.begin(), truncated.begin() + 54)},
        {"half-header.bmp", Bytes(truncated.begin(), truncated.begin() + 30)},
    };
    // Each file is tried with and without a conversion, since the refusal must not depend on what
    // the caller asked for.
    for (const Case& c : cases) {
        const qk::ImageRequest rgba{ImageFormat::RGBA};
        const std::string file = dir.write(c.name, c.bytes);
        EXPECT_EQ(loader.load(file, nullptr), nullptr) << c.name;
        EXPECT_EQ(loader.load(file, &rgba), nullptr) << c.name;
    }
    // A good file after the bad ones still loads.
    EXPECT_NE(loader.load(dir.write("good.tga", imagetest::tga(3, 2, picture, 24)), nullptr),
              nullptr);
}

// A path that cannot be read is reported through the return value: load gives null and openFile an
// empty optional, with no exception in either case.
TEST_F(DevilLoaderTest, MissingFilesAndFoldersGiveNone) {
    qk::DevilLoader loader;
    EXPECT_EQ(loader.load((dir.path() / "absent.tga").string(), nullptr), nullptr);
    EXPECT_EQ(loader.load(dir.path().string(), nullptr), nullptr);  // a directory
    EXPECT_EQ(loader.openFile((dir.path() / "absent.tga").string()), std::nullopt);
}

// With a folder set, names are resolved relative to it. The plane keeps the name as it was asked
// for, not the full path on disk.
TEST_F(DevilLoaderTest, ReadsThroughTheFolderWhenGivenOne) {
    qk::DevilLoader loader;
    std::filesystem::create_directories(dir.path() / "styles");
    dir.write("styles/pic.tga", imagetest::tga(3, 2, picture, 32));
    qk::DirectoryFolder folder(dir.path());
    // The folder is handed over by address, so it has to stay alive for all the loads made through
    // it.
    loader.useVfs(&folder);
    auto img = loader.load("styles/pic.tga", nullptr);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(planeBytes(*img), rgb(picture, 3, 4));
    EXPECT_EQ(img->planes[0]->path, "styles/pic.tga");
    EXPECT_EQ(loader.load("styles/none.tga", nullptr), nullptr);
    const auto bytes = loader.openFile("styles/pic.tga");
    ASSERT_TRUE(bytes.has_value());
    // openFile returns the raw file, undecoded: an 18-byte TGA header and six pixels of 4 bytes,
    // 42 bytes in all.
    EXPECT_EQ(bytes->size(), 18u + 6u * 4u);
}

TEST_F(DevilLoaderTest, ClonesCopyPixels) {
    qk::DevilLoader loader;
    auto img = loader.load(dir.write("c.tga", imagetest::tga(3, 2, picture, 24)), nullptr);
    ASSERT_NE(img, nullptr);
    auto copy = img->clone();
    ASSERT_EQ(copy->planes.size(), 1u);
    // Different addresses show that the clone has its own pixel storage; the next check shows that
    // the contents are the same.
    EXPECT_NE(copy->planes[0]->data.data(), img->planes[0]->data.data());
    EXPECT_EQ(planeBytes(*copy), planeBytes(*img));
    EXPECT_EQ(copy->imageFormat, img->imageFormat);
    EXPECT_EQ(copy->planes[0]->size().x, 3);
    EXPECT_EQ(copy->planes[0]->size().y, 2);
    EXPECT_EQ(copy->planes[0]->path, img->planes[0]->path);
}

// A bad file gives null, but a request for a format outside the enumeration is the caller's
// mistake and throws. The file here is well formed, so the exception can only come from the
// request.
TEST_F(DevilLoaderTest, UnknownRequestedFormatIsAnError) {
    qk::DevilLoader loader;
    const qk::ImageRequest odd{static_cast<ImageFormat>(7)};
    EXPECT_THROW(loader.load(dir.write("u.tga", imagetest::tga(3, 2, picture, 24)), &odd),
                 qk::Exception);
}

}  // namespace

namespace {

// Changes library state that all tests share, in a fixed order: unload, clear the entry points,
// point the name at a path that does not exist, construct, then restore the name and load again.
TEST_F(DevilLoaderTest, MissingDevILIsAClearErrorFromTheConstructor) {
    namespace il = dynload::devil;
    // Take DevIL away for a moment, as on a machine without it.
    const std::string_view names = il::DevIL.linuxNames;
    // The library has to be unloaded first, otherwise the constructor would have no reason to look
    // for it under the new name. Clearing the function pointers then leaves none that points into
    // the unloaded library.
    il::DevIL.unload();
    il::clearDevIL();
    il::DevIL.linuxNames = "/nonexistent/libIL.so.1";
    try {
        qk::DevilLoader loader;
        ADD_FAILURE() << "constructed without DevIL";
    } catch (const dynload::SharedLibLoadException& e) {
        // rfind with position 0 can match only at the start, so this is a prefix test. The text
        // after the colon comes from the system's loader and is left open.
        EXPECT_EQ(e.message().rfind("Failed to load one or more shared libraries.\n\t"
                                    "/nonexistent/libIL.so.1: ",
                                    0),
                  0u)
            << e.message();
    }
    // A failed construction must leave the entry points null, not half filled.
    EXPECT_EQ(il::ilInit, nullptr);
    // Must come before any further loader is made, in this test or a later one. ADD_FAILURE and
    // EXPECT do not return, so a failed check above does not skip it.
    il::DevIL.linuxNames = names;
    // Constructing again loads and starts it.
    qk::DevilLoader loader;
    EXPECT_TRUE(il::DevIL.loaded());
    EXPECT_NE(il::ilInit, nullptr);
}

}  // namespace

namespace {

// Four colours and a picture of 4 x 2 over them, top row first.
const std::vector<Rgba> palette = {
    {200, 10, 20, 255}, {30, 220, 40, 255}, {50, 60, 230, 255}, {250, 250, 250, 255}};
// The same colours in the same order as palette, with alpha of 128 and 0 added, so one index list
// serves both and only the alpha differs.
const std::vector<Rgba> seeThrough = {
    {200, 10, 20, 255}, {30, 220, 40, 128}, {50, 60, 230, 0}, {250, 250, 250, 255}};
// The second row mirrors the first, 0 1 2 3 over 3 2 1 0, so swapped rows give a different plane.
const std::vector<std::uint8_t> indices = {0, 1, 2, 3, 3, 2, 1, 0};
// Uses entries 0 and 1 only, the two values a 1-bit pixel can hold.
const std::vector<std::uint8_t> twoColours = {0, 1, 1, 0, 1, 0, 0, 1};

// Looks each index up to get the true-colour pixels a palette file shows. The indices are not
// checked, so each must be below the number of colours.
std::vector<Rgba> pixelsOf(const std::vector<Rgba>& colours, const std::vector<std::uint8_t>& at) {
    std::vector<Rgba> out;
    for (std::uint8_t i : at) out.push_back(colours[i]);
    return out;
}

// Splits the indices of a picture 4 pixels wide into two rows of one byte per index, the layout of
// an 8-bit palette PNG. The list needs at least four entries; here it has eight.
std::vector<std::vector<std::uint8_t>> pngRows(const std::vector<std::uint8_t>& at) {
    return {{at.begin(), at.begin() + 4}, {at.begin() + 4, at.end()}};
}

// Runs one table with two kinds of case: files that must load with exact pixels and no warning,
// and files that must give null with a warning naming the file and the reason.
TEST_F(DevilLoaderTest, HandMadeFilesLoadWithTheirColoursOrAreRefusedNamed) {
    qk::DevilLoader loader;
    const qk::ImageRequest lum{ImageFormat::Luminance}, rgbReq{ImageFormat::RGB},
        rgba{ImageFormat::RGBA};
    const auto colours = pixelsOf(palette, indices);
    const auto pairs = pixelsOf(palette, twoColours);
    const auto translucent = pixelsOf(seeThrough, indices);
    // What the same pixels give from a plain true-colour file, for the grey requests: a
    // palette file must load like the picture it shows.
    const auto greyOf = [&](const std::vector<Rgba>& pixels, int bits) {
        // Grey values are taken from a load of the same pixels, so no weights are written into the
        // test. The file has its own name and is read while the table is being built, before any
        // case runs.
        const std::string f = dir.write("reference.tga", imagetest::tga(4, 2, pixels, bits));
        return planeBytes(*loader.load(f, &lum));
    };
    // A case with a refusal leaves format and want empty, and the loop does not look at them; a
    // case without one is compared in full.
    struct Case {
        const char* name;
        Bytes file;
        const qk::ImageRequest* request;
        ImageFormat format;
        Bytes want;           // the plane, bottom row first
        const char* refusal;  // instead: the reason logged with the file's name
    };
    const Bytes rgbPng = imagetest::png(4, 2, 2, 8,
                                        {{200, 10, 20, 30, 220, 40, 50, 60, 230, 1, 2, 3},
                                         {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}});
    // The smallest files that once crashed, hung or exhausted the decoder.
    Bytes bmpHuge = imagetest::bmp24(1, 1, {{1, 2, 3, 4}});
    // BMP keeps the width in bytes 18 to 21 and the height in 22 to 25, lowest byte first, so
    // setting the two low bytes of each gives 0xFFFF.
    bmpHuge[18] = bmpHuge[19] = bmpHuge[22] = bmpHuge[23] = 0xFF;  // 65535 x 65535
    bmpHuge.resize(66);
    Bytes tgaHuge = imagetest::tga(1, 1, {{1, 2, 3, 4}}, 24);
    // TGA sizes are 16-bit fields at bytes 12 and 14, so this is the largest picture the format
    // can declare: 4,294,836,225 pixels, more than a signed 32-bit count can hold, in a file of 30
    // bytes.
    tgaHuge[12] = tgaHuge[13] = tgaHuge[14] = tgaHuge[15] = 0xFF;
    tgaHuge.resize(30);
    Bytes tgaPlane = imagetest::tga(1, 1, {{1, 2, 3, 4}}, 32);
    tgaPlane[12] = tgaPlane[13] = tgaPlane[14] = tgaPlane[15] = 0xFF;
    tgaPlane.resize(24);
    Bytes pngWide = rgbPng;
    // PNG stores the width highest byte first in bytes 16 to 19. 00 00 00 04 becomes 00 01 00 04,
    // which is 65536 + 4.
    pngWide[17] = 0x01;  // 65540 pixels wide; the header's checksum is not what is refused
    // The frame header gives height and width as 0x2328 each, which is 9000 and so just above the
    // limit of 8192.
    const Bytes jpegHuge = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x23, 0x28,
                            0x23, 0x28, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
    Bytes mappedShort = imagetest::tgaMapped(4, 2, palette, 24, indices);
    // Leaves the 18-byte header and two of the twelve palette bytes, so the file ends before any
    // index.
    mappedShort.resize(20);
    Bytes bmpShort = imagetest::bmp24(16, 16, std::vector<Rgba>(256, Rgba{1, 2, 3, 4}));
    bmpShort.resize(54 + 16 * 3 * 5);
    Bytes tgaShort = imagetest::tga(4, 2, colours, 24);
    // A single missing byte is enough for a refusal, although seven of the eight pixels are
    // complete.
    tgaShort.resize(tgaShort.size() - 1);
    const std::string gif =
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,"
        "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;12345678";
    const std::string icns = "icns\x00\x00\x00\x29ic08\x00\x00\x00\x21" + std::string(25, 'x');
    // The size here is over the limit too, but the expected reason names the format, so an
    // unsupported format must be reported ahead of its dimensions.
    const std::string pgm = "P5\n65535 65535\n255\n" + std::string(18, '\x7f');
    const auto bytes = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
    // In the last case the palette has two colours while the indices go up to 3, and the warning
    // must name both numbers.
    const std::vector<Case> cases = {
        // Palettes of every depth, with and without requests: their colours, not grey.
        {"pal1.bmp", imagetest::bmpIndexed(4, 2, 1, palette, twoColours), nullptr, ImageFormat::RGB,
         rgb(pairs, 4, 3), nullptr},
        {"pal1.bmp as rgba", imagetest::bmpIndexed(4, 2, 1, palette, twoColours), &rgba,
         ImageFormat::RGBA, rgb(pixelsOf(palette, twoColours), 4, 4), nullptr},
        {"pal4.bmp", imagetest::bmpIndexed(4, 2, 4, palette, indices), nullptr, ImageFormat::RGB,
         rgb(colours, 4, 3), nullptr},
        {"pal4.bmp as luminance", imagetest::bmpIndexed(4, 2, 4, palette, indices), &lum,
         ImageFormat::Luminance, greyOf(colours, 24), nullptr},
        {"pal8.bmp", imagetest::bmpIndexed(4, 2, 8, palette, indices, false, 4), nullptr,
         ImageFormat::RGB, rgb(colours, 4, 3), nullptr},
        {"pal8.bmp as luminance", imagetest::bmpIndexed(4, 2, 8, palette, indices, false, 4), &lum,
         ImageFormat::Luminance, greyOf(colours, 24), nullptr},
        {"pal8.bmp as rgb", imagetest::bmpIndexed(4, 2, 8, palette, indices), &rgbReq,
         ImageFormat::RGB, rgb(colours, 4, 3), nullptr},
        {"rle8.bmp", imagetest::bmpIndexed(4, 2, 8, palette, indices, true, 4), nullptr,
         ImageFormat::RGB, rgb(colours, 4, 3), nullptr},
        {"rle8.bmp as luminance", imagetest::bmpIndexed(4, 2, 8, palette, indices, true, 4), &lum,
         ImageFormat::Luminance, greyOf(colours, 24), nullptr},
        {"rle4.bmp as rgba", imagetest::bmpIndexed(4, 2, 4, palette, indices, true), &rgba,
         ImageFormat::RGBA, rgb(colours, 4, 4), nullptr},
        {"palette.png",
         imagetest::png(4, 2, 3, 8, pngRows(indices), imagetest::pngPalette(palette)), nullptr,
         ImageFormat::RGB, rgb(colours, 4, 3), nullptr},
        {"palette with alpha.png",
         imagetest::png(4, 2, 3, 8, pngRows(indices), imagetest::pngPalette(seeThrough)), nullptr,
         ImageFormat::RGBA, rgb(translucent, 4, 4), nullptr},
        {"palette with alpha.png as luminance",
         imagetest::png(4, 2, 3, 8, pngRows(indices), imagetest::pngPalette(seeThrough)), &lum,
         ImageFormat::Luminance, greyOf(translucent, 32), nullptr},
        {"mapped.tga", imagetest::tgaMapped(4, 2, palette, 24, indices), nullptr, ImageFormat::RGB,
         rgb(colours, 4, 3), nullptr},
        {"mapped rle.tga as luminance", imagetest::tgaMapped(4, 2, palette, 24, indices, true),
         &lum, ImageFormat::Luminance, greyOf(colours, 24), nullptr},
        {"mapped32.tga", imagetest::tgaMapped(4, 2, seeThrough, 32, indices), nullptr,
         ImageFormat::RGBA, rgb(translucent, 4, 4), nullptr},
        // Plain files load as they always did.
        {"rgb.bmp", imagetest::bmp24(4, 2, colours), nullptr, ImageFormat::RGB, rgb(colours, 4, 3),
         nullptr},
        {"rgba.tga", imagetest::tga(4, 2, translucent, 32), nullptr, ImageFormat::RGBA,
         rgb(translucent, 4, 4), nullptr},
        {"rgb.png",
         rgbPng,
         nullptr,
         ImageFormat::RGB,
         {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 200, 10, 20, 30, 220, 40, 50, 60, 230, 1, 2, 3},
         nullptr},
        {"rgba.png as rgb",
         imagetest::png(2, 1, 6, 8, {{1, 2, 3, 4, 5, 6, 7, 8}}),
         &rgbReq,
         ImageFormat::RGB,
         {1, 2, 3, 5, 6, 7},
         nullptr},
        {"grey.png",
         imagetest::png(2, 2, 0, 8, {{10, 20}, {30, 40}}),
         nullptr,
         ImageFormat::Luminance,
         {30, 40, 10, 20},
         nullptr},
        // Refused before DevIL sees them.
        {"huge.bmp", bmpHuge, nullptr, {}, {}, "65535 x 65535 pixels, more than the 8192 x 8192"},
        {"huge.tga", tgaHuge, &rgba, {}, {}, "65535 x 65535 pixels, more than the 8192 x 8192"},
        {"plane.tga", tgaPlane, nullptr, {}, {}, "65535 x 65535 pixels"},
        {"wide.png", pngWide, nullptr, {}, {}, "65540 x 2 pixels"},
        {"huge.jpg", jpegHuge, nullptr, {}, {}, "9000 x 9000 pixels"},
        {"mapped short.tga", mappedShort, nullptr, {}, {}, "TGA file is too short"},
        {"rgb short.tga", tgaShort, &rgba, {}, {}, "TGA file is too short"},
        {"rows missing.bmp", bmpShort, nullptr, {}, {}, "BMP file is too short"},
        {"header only.bmp",
         Bytes(bmpShort.begin(), bmpShort.begin() + 54),
         nullptr,
         {},
         {},
         "BMP file is too short"},
        {"tiny.gif", bytes(gif), nullptr, {}, {}, "GIF images are not supported"},
        {"tiny.icns", bytes(icns), nullptr, {}, {}, "ICNS images are not supported"},
        {"tiny.pgm", bytes(pgm), nullptr, {}, {}, "PNM images are not supported"},
        {"words.png",
         bytes("not an image at all"),
         nullptr,
         {},
         {},
         "not an image of a supported format"},
        {"empty.tga", {}, nullptr, {}, {}, "the file is empty"},
        // An index past the palette would read beyond it.
        {"index past palette.bmp",
         imagetest::bmpIndexed(4, 2, 8, palette, indices, false, 2),
         nullptr,
         {},
         {},
         "a pixel uses colour 3 of a palette of 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer still holds the previous case's refusal and anything logged while the table
        // was built; the check for an empty log below needs a fresh start.
        warnings->buffer.clear();
        // Every case is written as "image" with no extension, so the format has to be recognised
        // from the bytes. The case's name only labels failures.
        const std::string file = dir.write("image", c.file);
        auto img = loader.load(file, c.request);
        if (c.refusal) {
            EXPECT_EQ(img, nullptr);
            EXPECT_NE(warnings->buffer.find("Cannot load image " + file + ": "), std::string::npos)
                << warnings->buffer;
            EXPECT_NE(warnings->buffer.find(c.refusal), std::string::npos) << warnings->buffer;
            // There is no image to compare after a refusal, and the assertion below would end the
            // whole test.
            continue;
        }
        ASSERT_NE(img, nullptr) << warnings->buffer;
        EXPECT_EQ(img->imageFormat, c.format);
        EXPECT_EQ(planeBytes(*img), c.want);
        // A successful load must log nothing at this level, so a file that is accepted with a
        // complaint fails as well.
        EXPECT_EQ(warnings->buffer, "");
    }
}

// Bytes held by the allocator, to show what a run of calls leaves behind.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // glibc counts blocks it maps separately in hblkhd and not in uordblks, so a large leaked
    // block would be missed without the sum.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

TEST_F(DevilLoaderTest, ARepeatedFailureIsRefusedAgainWithoutLeaking) {
    qk::DevilLoader loader;
    // A tall grey PNG whose data libpng rejects: DevIL then leaks a table of a pointer per row.
    const int height = 4096;
    // At 4096 rows the picture is within the size limit, so the header check lets it through and
    // the first failure really comes from the decoder.
    const Bytes broken = imagetest::png(
        1, height, 0, 8, std::vector<std::vector<std::uint8_t>>(height, {7}), {}, true);
    const std::string file = dir.write("broken.png", broken);
    EXPECT_EQ(loader.load(file, nullptr), nullptr);
    const std::string reason =
        "Cannot load image " + file + ": DevIL cannot decode this PNG file\n";
    EXPECT_EQ(warnings->buffer, reason);

    // Measured after the first failure, so what that one trip through DevIL leaves behind is not
    // counted.
    const std::size_t before = heapInUse();
    // Twenty leaked tables would add 655,360 bytes and a single one 32,768, both far above the
    // 8192 allowed, which leaves room for small allocations.
    for (int i = 0; i < 20; ++i) {
        warnings->buffer.clear();
        EXPECT_EQ(loader.load(file, nullptr), nullptr);
    }
    // Twenty trips through DevIL would leave 20 x 4096 x 8 bytes.
    EXPECT_LT(heapInUse() - before, std::size_t{8192});
    // The buffer was cleared before each load, so this is the last refusal alone: a repeat must
    // give the same full reason as the first.
    EXPECT_EQ(warnings->buffer, reason);

    // Mended in place, the same path loads.
    dir.write("broken.png", imagetest::png(1, 2, 0, 8, {{7}, {9}}));
    // The path has just been refused 21 times. Loading it now shows that a refusal does not stick
    // to the name once the contents change.
    auto img = loader.load(file, nullptr);
    ASSERT_NE(img, nullptr);
    // The file's rows are 7 and then 9 from the top, and the plane starts at the bottom.
    EXPECT_EQ(planeBytes(*img), (Bytes{9, 7}));
}

// Opening a pipe without a writer blocks and /dev/zero never ends, so a loader that simply opened
// and read these would hang. Both have to be recognised before reading.
TEST_F(DevilLoaderTest, FilesThatAreNoRegularFilesAreRefusedAtOnce) {
    const std::string fifo = (dir.path() / "pipe.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::symlink("/dev/zero", (dir.path() / "zero.png").c_str());
    // Two loaders cover the two ways to a file, by full path and through a folder, since both must
    // make the same check.
    qk::DevilLoader direct;
    qk::DevilLoader throughFolder;
    qk::DirectoryFolder folder(dir.path());
    throughFolder.useVfs(&folder);
    for (const char* name : {"pipe.png", "zero.png"}) {
        SCOPED_TRACE(name);
        // The expected warning contains the path as the caller gave it: the full path for the
        // direct loader and the bare name for the one with the folder.
        for (auto [loader, path] : {std::pair{&direct, (dir.path() / name).string()},
                                    std::pair{&throughFolder, std::string(name)}}) {
            warnings->buffer.clear();
            EXPECT_EQ(loader->load(path, nullptr), nullptr);
            EXPECT_NE(warnings->buffer.find("Cannot load image " + path + ": Cannot read file '"),
                      std::string::npos)
                << warnings->buffer;
            EXPECT_NE(warnings->buffer.find("not a regular file"), std::string::npos);
        }
    }
}

}  // namespace
