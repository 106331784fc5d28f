/*
 * Checks qk::CachedLoader, which wraps another loader and keeps the images it returns under a key
 * of path and request. Most tests put a FakeLoader inside and count the calls that reach it; the
 * last uses the real DevilLoader with a file on disk. Two appenders on qk::imageDebug record the
 * log at different levels, so the tests can check both the wording and the level of messages. They
 * are shared by the whole run, and their buffers are cleared before each test.
 */
#include "qk/image/CachedLoader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/core/Startup.hpp"
#include "qk/image/DevilLoader.hpp"
#include "qk/utils/log/BufferAppender.hpp"
#include "qk/utils/log/Log.hpp"
#include "support/ImageFiles.hpp"

namespace {

using qk::ImageFormat;
using qk::ImageRequest;

// Hands out a fresh image for every path it knows and remembers what it was asked.
class FakeLoader : public qk::Loader {
public:
    struct Call {
        std::string path;
        // Kept apart from the request, because a null request is stored as a default one and would
        // look the same.
        bool withRequest;
        ImageRequest request;
    };
    void useVfs(qk::Folder* f) override { folder = f; }
    std::shared_ptr<qk::Image> load(std::string_view path, const ImageRequest* r) override {
        calls.push_back({std::string(path), r != nullptr, r ? *r : ImageRequest{}});
        // A path with "missing" in it stands for a file that can't be loaded.
        if (path.find("missing") != std::string_view::npos) return nullptr;
        // A new object at each call, so equal pointers from the cache mean that the stored image
        // was given out.
        auto img = std::make_shared<qk::Image>();
        img->planes.push_back(std::make_unique<qk::ImagePlane>(std::string(path), 1, 1, 4));
        return img;
    }
    std::vector<Call> calls;
    qk::Folder* folder = nullptr;
};

// Appenders stay attached for the whole run: one at every level, one from Info up.
qk::BufferAppender* everything = nullptr;
qk::BufferAppender* infoUp = nullptr;

class CachedLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qk::addImageModules(qk::startup());
        qk::startup().initAll();
        // Attached once only: if the suite is set up again, a second pair would leave the first
        // one attached.
        if (!everything) {
            auto a = std::make_unique<qk::BufferAppender>();
            // The pointer is taken before ownership moves to the log, which keeps the appender for
            // the rest of the run.
            everything = a.get();
            qk::imageDebug.addAppender(std::move(a), "Debug4");
            auto b = std::make_unique<qk::BufferAppender>();
            infoUp = b.get();
            qk::imageDebug.addAppender(std::move(b), "Info");
        }
    }
    void SetUp() override {
        everything->buffer.clear();
        infoUp->buffer.clear();
        auto f = std::make_unique<FakeLoader>();
        // Owned by the CachedLoader from here on, so it is valid only as long as cached is.
        fake = f.get();
        cached = std::make_unique<qk::CachedLoader>(std::move(f));
    }
    FakeLoader* fake = nullptr;
    std::unique_ptr<qk::CachedLoader> cached;
};

// The hash starts at 0, takes each byte as hash * 9 + byte and then adds the request. "ab" gives
// 97 * 9 + 98 = 971, and the initial RGBA request adds 8, which makes 979. RGB adds 4 and
// Luminance 0, and a data format of 3 adds 3 more.
TEST_F(CachedLoaderTest, HashFollowsTheKeyRule) {
    struct Case {
        std::string path;
        ImageRequest request;
        std::uint32_t hash;
    };
    std::uint32_t longHash = 0;
    const std::string longPath(40, '\xff');
    // The cast makes "\xff" count as 255 where char is signed. Forty such bytes overflow 32 bits,
    // and the unsigned type wraps as the hash must.
    for (char c : longPath) longHash = longHash * 9u + static_cast<unsigned char>(c);
    const Case cases[] = {
        {"", {}, 8},
        {"a", {}, 97 + 8},
        {"ab", {}, 97 * 9 + 98 + 8},
        {"ab", {ImageFormat::Luminance}, 97 * 9 + 98},
        {"ab", {ImageFormat::RGB}, 97 * 9 + 98 + 4},
        {"ab", {ImageFormat::RGB, static_cast<qk::DataFormat>(3)}, 97 * 9 + 98 + 7},
        {longPath, {}, longHash + 8},  // wraps at 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ((qk::CacheKey{c.path, c.request}.toHash()), c.hash) << c.path;
}

TEST_F(CachedLoaderTest, SecondLoadComesFromTheCacheAsTheSameImage) {
    const ImageRequest rgba{};
    auto first = cached->load("ui/button.png", &rgba);
    auto second = cached->load("ui/button.png", &rgba);
    // Same characters at another address: the key must compare the text and not the pointer.
    const std::string samePathOtherText = std::string("ui/") + "button.png";
    auto third = cached->load(samePathOtherText, &rgba);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, third);
    // Only the first load reached the inner loader.
    EXPECT_EQ(fake->calls.size(), 1u);
    EXPECT_EQ(everything->buffer,
              "ui/button.png loaded and cached\n"
              "Giving ui/button.png from cache\n"
              "Giving ui/button.png from cache\n");
    // The cache hits are Debug4 only.
    EXPECT_EQ(infoUp->buffer, "ui/button.png loaded and cached\n");
}

TEST_F(CachedLoaderTest, RequestsAreKeptApartAndPassedOnUnchanged) {
    const ImageRequest rgb{ImageFormat::RGB};
    const ImageRequest lum{ImageFormat::Luminance};
    auto a = cached->load("p", &rgb);
    auto b = cached->load("p", &lum);
    auto c = cached->load("p", nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    ASSERT_EQ(fake->calls.size(), 3u);
    EXPECT_EQ(fake->calls[0].request.imageFormat, ImageFormat::RGB);
    EXPECT_EQ(fake->calls[1].request.imageFormat, ImageFormat::Luminance);
    // An absent request stays absent, so the inner loader keeps the file's own format.
    EXPECT_FALSE(fake->calls[2].withRequest);
    // No request shares the key of the initial request (RGBA).
    const ImageRequest rgba{};
    // The load without a request came first, so this one gets the image that was loaded that way,
    // and the inner loader isn't asked.
    EXPECT_EQ(cached->load("p", &rgba), c);
    EXPECT_EQ(cached->cachedCount(), 3u);
}

TEST_F(CachedLoaderTest, MissesWarnEveryTimeAndAreNotRemembered) {
    // A null result isn't stored, so each load asks the inner loader again and a file that turns
    // up later can be found.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cached->load("missing.png", nullptr), nullptr);
    EXPECT_EQ(fake->calls.size(), 3u);
    EXPECT_EQ(cached->cachedCount(), 0u);
    const std::string warning = "Cannot find file: missing.png \n";
    EXPECT_EQ(infoUp->buffer, warning + warning + warning);
    // A miss logs nothing below Info, so both appenders hold the same text.
    EXPECT_EQ(everything->buffer, infoUp->buffer);
}

TEST_F(CachedLoaderTest, FolderGoesToTheInnerLoader) {
    qk::DirectoryFolder folder("/tmp");
    cached->useVfs(&folder);
    // The cache reads no files itself, so the folder is of use only to the loader inside.
    EXPECT_EQ(fake->folder, &folder);
}

TEST_F(CachedLoaderTest, OverDevilAFileThatCannotBeDecodedIsNeverCached) {
    imagetest::TempDir dir;
    qk::CachedLoader loader(std::make_unique<qk::DevilLoader>());
    const ImageRequest rgba{};
    const std::string text = "not an image";
    const std::string file =
        dir.write("bad.tga", std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(loader.load(file, &rgba), nullptr);
    EXPECT_EQ(loader.load(file, &rgba), nullptr);
    EXPECT_EQ(loader.cachedCount(), 0u);
    // Mended in place: the next load decodes it and caches it.
    const std::vector<imagetest::Rgba> px(4, imagetest::Rgba{1, 2, 3, 255});
    // Same path and request, so the same key: a remembered failure would make the next load return
    // null.
    dir.write("bad.tga", imagetest::tga(2, 2, px, 24));
    auto img = loader.load(file, &rgba);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->imageFormat, ImageFormat::RGBA);  // a 24-bit file asked for RGBA
    // Four pixels of four bytes, although the file holds three bytes for each.
    EXPECT_EQ(img->planes[0]->data.size(), 2u * 2u * 4u);
    EXPECT_EQ(loader.load(file, &rgba), img);
    // The loader names the file and the reason before the cache's own warning.
    const std::string warning = "Cannot load image " + file +
                                ": not an image of a supported format (BMP, TGA, PNG or JPEG)\n" +
                                "Cannot find file: " + file + " \n";
    // Two failed loads with two lines each, then the load that worked, then the hit.
    EXPECT_EQ(everything->buffer,
              warning + warning + file + " loaded and cached\nGiving " + file + " from cache\n");
}

}  // namespace
