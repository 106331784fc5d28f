#include "qk/image/DevilLoader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dynload/devil/il.hpp"
#include "qk/core/Startup.hpp"
#include "support/ImageFiles.hpp"

namespace {

using imagetest::Rgba;
using qk::ImageFormat;
using Bytes = std::vector<std::uint8_t>;

// 3 x 2 pixels, top row first.
const std::vector<Rgba> picture = {
    {10, 20, 30, 40},     {50, 60, 70, 80},     {90, 100, 110, 120},   // top
    {130, 140, 150, 160}, {170, 180, 190, 200}, {210, 220, 230, 255},  // bottom
};

Bytes rgb(const std::vector<Rgba>& topFirst, int width, int channels) {
    // Bottom row first, as the loader delivers it.
    Bytes out;
    const int height = static_cast<int>(topFirst.size()) / width;
    for (int row = height - 1; row >= 0; --row)
        for (int x = 0; x < width; ++x) {
            const Rgba& p = topFirst[static_cast<std::size_t>(row * width + x)];
            if (channels == 1) out.push_back(p.r);
            if (channels >= 3) out.insert(out.end(), {p.r, p.g, p.b});
            if (channels == 4) out.push_back(p.a);
        }
    return out;
}

Bytes planeBytes(const qk::Image& img) {
    const auto& d = img.planes.at(0)->data;
    return Bytes(d.begin(), d.end());
}

class DevilLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dynload::devil::addDevILModule(qk::startup());
        qk::startup().initAll();
    }
    imagetest::TempDir dir;
};

TEST_F(DevilLoaderTest, DecodesEachDepthBottomRowFirst) {
    qk::DevilLoader loader;
    const qk::ImageRequest rgba{ImageFormat::RGBA};
    const qk::ImageRequest rgbReq{ImageFormat::RGB};
    const qk::ImageRequest lum{ImageFormat::Luminance};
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
        if (c.bits == 8)  // grey files carry only one channel
            for (auto& p : pixels) p.g = p.b = p.r;
        const std::string file =
            dir.write("img.tga", imagetest::tga(3, 2, pixels, c.bits, c.topDown));
        auto img = loader.load(file, c.request);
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
        if (c.request == &rgba && c.bits == 24)  // a file without alpha reads opaque alpha
            for (std::size_t i = 3; i < want.size(); i += 4) want[i] = 0xFF;
        EXPECT_EQ(planeBytes(*img), want);
        EXPECT_EQ(p.data.size(), 6u * static_cast<std::size_t>(qk::bytesPerPixel(c.format)));
    }
}

TEST_F(DevilLoaderTest, BmpFileDecodesToo) {
    qk::DevilLoader loader;
    auto img = loader.load(dir.write("pic.bmp", imagetest::bmp24(3, 2, picture)), nullptr);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->imageFormat, ImageFormat::RGB);
    EXPECT_EQ(planeBytes(*img), rgb(picture, 3, 3));
}

TEST_F(DevilLoaderTest, SixteenBitFileBecomesRgb) {
    qk::DevilLoader loader;
    const std::vector<Rgba> white(4, Rgba{255, 255, 255, 255});
    auto img = loader.load(dir.write("w16.tga", imagetest::tga(2, 2, white, 16)), nullptr);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->imageFormat, ImageFormat::RGB);
    EXPECT_EQ(img->planes[0]->data.size(), 2u * 2u * 3u);
}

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

TEST_F(DevilLoaderTest, UndecodableFilesGiveNone) {
    qk::DevilLoader loader;
    // A file cut short after its header and five of sixteen rows.
    Bytes truncated = imagetest::bmp24(16, 16, std::vector<Rgba>(256, Rgba{1, 2, 3, 4}));
    truncated.resize(54 + 16 * 3 * 5);
    const std::string text = "this is not an image at all, just some words\n";
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"corrupt.tga", Bytes(text.begin(), text.end())},
        {"truncated.bmp", truncated},
        {"empty.tga", {}},
        {"header-only.bmp", Bytes(truncated.begin(), truncated.begin() + 54)},
        {"half-header.bmp", Bytes(truncated.begin(), truncated.begin() + 30)},
    };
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

TEST_F(DevilLoaderTest, MissingFilesAndFoldersGiveNone) {
    qk::DevilLoader loader;
    EXPECT_EQ(loader.load((dir.path() / "absent.tga").string(), nullptr), nullptr);
    EXPECT_EQ(loader.load(dir.path().string(), nullptr), nullptr);  // a directory
    EXPECT_EQ(loader.openFile((dir.path() / "absent.tga").string()), std::nullopt);
}

TEST_F(DevilLoaderTest, ReadsThroughTheFolderWhenGivenOne) {
    qk::DevilLoader loader;
    std::filesystem::create_directories(dir.path() / "styles");
    dir.write("styles/pic.tga", imagetest::tga(3, 2, picture, 32));
    qk::DirectoryFolder folder(dir.path());
    loader.useVfs(&folder);
    auto img = loader.load("styles/pic.tga", nullptr);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(planeBytes(*img), rgb(picture, 3, 4));
    EXPECT_EQ(img->planes[0]->path, "styles/pic.tga");
    EXPECT_EQ(loader.load("styles/none.tga", nullptr), nullptr);
    const auto bytes = loader.openFile("styles/pic.tga");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 18u + 6u * 4u);
}

TEST_F(DevilLoaderTest, ClonesCopyPixels) {
    qk::DevilLoader loader;
    auto img = loader.load(dir.write("c.tga", imagetest::tga(3, 2, picture, 24)), nullptr);
    ASSERT_NE(img, nullptr);
    auto copy = img->clone();
    ASSERT_EQ(copy->planes.size(), 1u);
    EXPECT_NE(copy->planes[0]->data.data(), img->planes[0]->data.data());
    EXPECT_EQ(planeBytes(*copy), planeBytes(*img));
    EXPECT_EQ(copy->imageFormat, img->imageFormat);
    EXPECT_EQ(copy->planes[0]->size().x, 3);
    EXPECT_EQ(copy->planes[0]->size().y, 2);
    EXPECT_EQ(copy->planes[0]->path, img->planes[0]->path);
}

TEST_F(DevilLoaderTest, UnknownRequestedFormatIsAnError) {
    qk::DevilLoader loader;
    const qk::ImageRequest odd{static_cast<ImageFormat>(7)};
    EXPECT_THROW(loader.load(dir.write("u.tga", imagetest::tga(3, 2, picture, 24)), &odd),
                 qk::Exception);
}

}  // namespace

namespace {

TEST_F(DevilLoaderTest, MissingDevILIsAClearErrorFromTheConstructor) {
    namespace il = dynload::devil;
    // Take DevIL away for a moment, as on a machine without it.
    const std::string_view names = il::DevIL.linuxNames;
    il::DevIL.unload();
    il::clearDevIL();
    il::DevIL.linuxNames = "/nonexistent/libIL.so.1";
    try {
        qk::DevilLoader loader;
        ADD_FAILURE() << "constructed without DevIL";
    } catch (const dynload::SharedLibLoadException& e) {
        EXPECT_EQ(e.message().rfind("Failed to load one or more shared libraries.\n\t"
                                    "/nonexistent/libIL.so.1: ",
                                    0),
                  0u)
            << e.message();
    }
    EXPECT_EQ(il::ilInit, nullptr);
    il::DevIL.linuxNames = names;
    // Constructing again loads and starts it.
    qk::DevilLoader loader;
    EXPECT_TRUE(il::DevIL.loaded());
    EXPECT_NE(il::ilInit, nullptr);
}

}  // namespace
