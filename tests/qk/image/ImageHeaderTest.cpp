/*
 * Feeds whole image files held in memory to qk::readImageHeader and checks that it reports format
 * and size for well-formed ones and throws qk::ImageFileException for the rest. Small helpers
 * build a valid 3 x 2 file and then patch, cut or extend it, so a refused sample differs from a
 * good one in a known place. Two tables drive the main tests, and a failing row is reported
 * without stopping the rows after it. Refusals are matched by a part of their message, which shows
 * that the file was turned down for the intended reason.
 */
#include "qk/image/ImageHeader.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ImageFiles.hpp"

namespace {

using imagetest::Rgba;
using qk::ImageFileFormat;
using Bytes = std::vector<std::uint8_t>;

const std::vector<Rgba> six(6, Rgba{1, 2, 3, 4});
const std::vector<Rgba> four = {{0, 0, 0, 255}, {9, 9, 9, 255}, {1, 2, 3, 255}, {4, 5, 6, 255}};
const Bytes indices = {0, 1, 2, 3, 3, 2};

// Takes the file by value and overwrites bytes in the copy, so one sample serves many cases. The
// patch must fit inside the file, as nothing is enlarged. With offset 18 and value 0, for example,
// a BMP width of 3 becomes 0.
Bytes with(Bytes b, std::size_t at, std::initializer_list<std::uint8_t> v) {
    std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
}

// A BMP of 3 x 2 at 8 bits over four colours whose run-length data is given.
Bytes rle8(Bytes data) {
    Bytes f = imagetest::bmpIndexed(3, 2, 8, four, indices, false, 4);
    // Keeps the 54 header bytes and the palette of four colours at 4 bytes each, and drops the
    // plain pixels so that the given codes take their place at byte 70.
    f.resize(54 + 16);
    f[30] = 1;  // RLE8
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// A TGA of 3 x 2 at 24 bits, run-length encoded with the given packets.
Bytes tgaRle(Bytes packets) {
    Bytes f = imagetest::tga(3, 2, six, 24);
    // Only the 18-byte header stays; type 10 in byte 2 then marks the data as run-length encoded
    // true colour.
    f.resize(18);
    f[2] = 10;
    f.insert(f.end(), packets.begin(), packets.end());
    return f;
}

// The smallest JPEG structure: start, a frame of 8 bits, one scan, end.
Bytes jpeg(std::uint8_t frame = 0xC0, std::uint8_t precision = 8, std::uint8_t components = 1,
           std::uint16_t height = 2, std::uint16_t width = 3) {
    Bytes f = {0xFF, 0xD8, 0xFF, frame};
    // The segment length counts its own two bytes: 2 for the length, 6 for precision, size and
    // component count, and 3 per component, so 11 for one component.
    imagetest::putBE(f, 8u + 3u * components, 2);
    f.push_back(precision);
    imagetest::putBE(f, height, 2);
    imagetest::putBE(f, width, 2);
    f.push_back(components);
    for (std::uint8_t c = 1; c <= components; ++c) f.insert(f.end(), {c, 0x11, 0});
    f.insert(f.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});
    // The scan data holds what must not be taken for its end: FF 00 is a data byte of 0xFF, FF D0
    // a restart marker, and the extra FF before FF D9 is filler ahead of the end marker.
    f.insert(f.end(), {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56, 0xFF, 0xFF, 0xD9});
    return f;
}

const Bytes rgbPng = imagetest::png(3, 2, 2, 8, {Bytes(9, 7), Bytes(9, 8)});

struct Accepted {
    const char* name;
    Bytes file;
    ImageFileFormat format;
    std::uint32_t width, height;
};

TEST(ImageHeader, TellsTheFormatAndSizeOfWellFormedFiles) {
    Bytes topDown = imagetest::bmp24(3, 2, six);
    // The height is a signed 32-bit number, lowest byte first, so FE FF FF FF is -2. A negative
    // height means rows stored top down, and the reported height must still be 2.
    topDown[22] = 0xFE, topDown[23] = topDown[24] = topDown[25] = 0xFF;  // height -2
    // The BMP code sample writes two pixels, ends the row, writes three and moves up by one,
    // reaching column 3 and row 2, just past the picture; that is allowed because nothing is
    // written there. In the TGA sample 0x82 repeats one pixel three times and 0x02 announces three
    // literal pixels, together the six of 3 x 2.
    const Accepted cases[] = {
        {"bmp 24", imagetest::bmp24(3, 2, six), ImageFileFormat::BMP, 3, 2},
        {"bmp top down", topDown, ImageFileFormat::BMP, 3, 2},
        {"bmp 1 bit", imagetest::bmpIndexed(3, 2, 1, four, {0, 1, 1, 0, 1, 0}),
         ImageFileFormat::BMP, 3, 2},
        {"bmp rle8", imagetest::bmpIndexed(3, 2, 8, four, indices, true, 4), ImageFileFormat::BMP,
         3, 2},
        {"bmp rle4", imagetest::bmpIndexed(3, 2, 4, four, indices, true), ImageFileFormat::BMP, 3,
         2},
        // Runs, an absolute block, a move and end of bitmap before the last row is written.
        {"bmp rle8 codes", rle8({2, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 2, 0, 1, 0, 1}),
         ImageFileFormat::BMP, 3, 2},
        {"tga 24", imagetest::tga(3, 2, six, 24), ImageFileFormat::TGA, 3, 2},
        {"tga grey", imagetest::tga(3, 2, six, 8), ImageFileFormat::TGA, 3, 2},
        {"tga mapped", imagetest::tgaMapped(3, 2, four, 24, indices), ImageFileFormat::TGA, 3, 2},
        {"tga mapped rle", imagetest::tgaMapped(3, 2, four, 32, indices, true),
         ImageFileFormat::TGA, 3, 2},
        {"tga rle run and literals", tgaRle({0x82, 1, 2, 3, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
         ImageFileFormat::TGA, 3, 2},
        {"png", rgbPng, ImageFileFormat::PNG, 3, 2},
        {"jpeg", jpeg(), ImageFileFormat::JPEG, 3, 2},
        {"jpeg progressive colour", jpeg(0xC2, 8, 3), ImageFileFormat::JPEG, 3, 2},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        // Catching the exception turns a wrong refusal into a failure that shows its message, and
        // the loop goes on to the next file.
        try {
            const qk::ImageHeader h = qk::readImageHeader(c.file);
            EXPECT_EQ(h.format, c.format);
            EXPECT_EQ(h.width, c.width);
            EXPECT_EQ(h.height, c.height);
        } catch (const qk::ImageFileException& e) {
            ADD_FAILURE() << e.message();
        }
    }
}

// The limit is inclusive: a side of 4 passes with limit 4 and fails with 3. Each picture is long
// on one axis only, so a check that looked at just one side would miss one of them.
TEST(ImageHeader, SizeLimitHoldsOnBothAxes) {
    const Bytes wide = imagetest::tga(4, 1, std::vector<Rgba>(4), 24);
    const Bytes tall = imagetest::tga(1, 4, std::vector<Rgba>(4), 24);
    EXPECT_EQ(qk::readImageHeader(wide, 4).width, 4u);
    EXPECT_EQ(qk::readImageHeader(tall, 4).height, 4u);
    EXPECT_THROW(qk::readImageHeader(wide, 3), qk::ImageFileException);
    EXPECT_THROW(qk::readImageHeader(tall, 3), qk::ImageFileException);
    EXPECT_EQ(qk::maxImageSide, 8192u);
}

struct Refused {
    const char* name;
    Bytes file;
    const char* reason;  // a part of the message
};

TEST(ImageHeader, RefusesWhatDevilWouldMisreadOrReadPastTheEnd) {
    const Bytes bmp = imagetest::bmp24(3, 2, six);
    const Bytes pal4 = imagetest::bmpIndexed(3, 2, 4, four, indices);
    const Bytes mapped = imagetest::tgaMapped(3, 2, four, 24, indices);
    Bytes lateRle = imagetest::bmpIndexed(3, 2, 8, four, indices, true, 4);
    // Height -2 makes the file top down, which BMP does not allow together with run-length data.
    lateRle[22] = 0xFE, lateRle[23] = lateRle[24] = lateRle[25] = 0xFF;  // top down
    Bytes manyColours = imagetest::bmpIndexed(3, 2, 8, four, indices, false, 4);
    // The colour count is at byte 46, lowest byte first: 0x0101 is 257, one more than 8-bit
    // indices can address.
    manyColours[46] = 0x01, manyColours[47] = 0x01;  // 257 colours
    Bytes noEnd = jpeg();
    // Cuts off FF D9, the end marker.
    noEnd.resize(noEnd.size() - 2);
    // A comment segment that claims more bytes than the file holds, and a PNG chunk that does:
    // DevIL's readers wait for those bytes for ever.
    Bytes longComment = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46, 0xFF, 0xFE, 0x01, 0x82};
    Bytes longChunk = rgbPng;
    // Byte 33 is the first after the 8-byte signature and the 25-byte IHDR chunk. The inserted
    // length 0x00A10003 is 10551299, the number the message must quote.
    longChunk.insert(longChunk.begin() + 33, {0x00, 0xA1, 0x00, 0x03, 't', 'R', 'N', 'S', 0xFF});
    Bytes noIend = rgbPng;
    // An IEND chunk is 12 bytes: length, type and checksum, with no data.
    noIend.resize(noIend.size() - 12);
    Bytes noIdat = imagetest::png(3, 2, 2, 8, {});
    // Removes everything between the IHDR and IEND chunks, leaving a file that is complete in
    // structure but has no image data.
    noIdat.erase(noIdat.begin() + 33, noIdat.end() - 12);
    Bytes twoFrames = jpeg();
    twoFrames.insert(twoFrames.begin() + 15, twoFrames.begin() + 2, twoFrames.begin() + 15);
    Bytes scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9};
    // In the run-length cases the counts decide. BMP: a run of 4 exceeds the row of 3, as does a
    // block of 3 after 2 pixels. TGA: 0x84 is a run of five, so two more make 7 of 6 pixels, while
    // five alone leave the image incomplete; 0x05 announces six literal pixels, 18 bytes, where 3
    // follow. The BMP palette cut at byte 80 would need 54 + 64 = 118 bytes.
    const Refused cases[] = {
        {"bmp v5 header", with(bmp, 14, {124}), "BMP with a 124-byte header is not supported"},
        {"bmp two planes", with(bmp, 26, {2}), "BMP header declares 2 planes"},
        {"bmp 24 bits rle", with(bmp, 30, {1}), "24 bits per pixel and compression 1"},
        {"bmp 4 bits of 4 colours", with(pal4, 46, {4}), "palette of 4 colours is not supported"},
        {"bmp palette past depth", manyColours, "palette of 257 colours for 8 bits"},
        {"bmp palette past the file", Bytes(pal4.begin(), pal4.begin() + 80), "too short"},
        {"bmp data inside header", with(bmp, 10, {20}), "pixel data offset 20"},
        {"bmp data past the file", with(bmp, 10, {0xFF, 0xFF}), "pixel data offset 65535"},
        {"bmp empty", with(bmp, 18, {0}), "empty or negative size (0 x 2)"},
        {"bmp rle top down", lateRle, "run-length data cannot be stored top down"},
        {"bmp rle run past the row", rle8({4, 1, 0, 1}), "writes outside the image"},
        {"bmp rle block past the row", rle8({2, 1, 0, 3, 1, 2, 3, 0, 0, 1}),
         "writes outside the image"},
        {"bmp rle past the last row", rle8({0, 0, 0, 0, 1, 1, 0, 1}), "writes outside the image"},
        {"bmp rle move past the image", rle8({0, 2, 0, 3, 0, 1}), "moves outside the image"},
        {"bmp rle without end", rle8({3, 1, 0, 0, 3, 2}), "ends before its end-of-bitmap code"},
        {"bmp rle block past the file", rle8({0, 3, 1}), "ends before its end-of-bitmap code"},
        {"tga map of 16 bits", with(mapped, 7, {16}), "TGA colour map of 16 bits"},
        {"tga map from entry 1", with(mapped, 3, {1}), "entries 1 to 4 is not supported"},
        {"tga map of 300", with(mapped, 5, {0x2C, 0x01}), "entries 0 to 299"},
        {"tga mapped without map", with(mapped, 1, {0}), "without a colour map"},
        {"tga 16-bit indices", with(mapped, 16, {16}), "with 16-bit indices"},
        {"tga colour with a map", with(imagetest::tga(3, 2, six, 24), 1, {1}),
         "without indices carries a colour map"},
        {"tga grey of 16 bits", with(imagetest::tga(3, 2, six, 8), 16, {16}),
         "TGA grey image with 16 bits"},
        {"tga interleaved", with(imagetest::tga(3, 2, six, 24), 17, {0x60}), "interleaved"},
        {"tga empty", with(imagetest::tga(3, 2, six, 24), 12, {0}), "empty image (0 x 2)"},
        {"tga rle past the image", tgaRle({0x84, 1, 2, 3, 0x81, 1, 2, 3}), "runs past the image"},
        {"tga rle ends early", tgaRle({0x84, 1, 2, 3}), "ends before the image is complete"},
        {"tga rle literal past the file", tgaRle({0x05, 1, 2, 3}), "ends before the image"},
        {"png without header chunk", with(rgbPng, 12, {'I', 'D', 'A', 'T'}),
         "does not start with its IHDR chunk"},
        {"png colour of 4 bits", with(rgbPng, 24, {4}), "colour type 2 with 4 bits is not valid"},
        {"png unknown interlace", with(rgbPng, 28, {2}),
         "unknown compression, filter or interlace"},
        {"png chunk past the file", longChunk, "claims 10551299 bytes"},
        {"png without end", noIend, "ends before its IEND chunk"},
        {"png without data", noIdat, "has no image data"},
        {"jpeg comment past the file", longComment, "runs past the end of the file"},
        {"jpeg without end", noEnd, "ends before its end marker"},
        {"jpeg lossless", jpeg(0xC3), "frame type 3 (lossless or hierarchical)"},
        {"jpeg 12 bits", jpeg(0xC0, 12), "12 bits per sample"},
        {"jpeg four components", jpeg(0xC0, 8, 4), "4 colour components"},
        {"jpeg no height", jpeg(0xC0, 8, 1, 0), "empty image (3 x 0)"},
        {"jpeg two frames", twoFrames, "more than one frame"},
        {"jpeg scan first", scanFirst, "scan comes before its frame header"},
        {"jpeg garbage after start", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x41}, "no marker"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            qk::readImageHeader(c.file);
            ADD_FAILURE() << "accepted";
        } catch (const qk::ImageFileException& e) {
            // Comparing a part of the message leaves its other wording free, but a refusal for
            // another reason still fails.
            EXPECT_NE(e.message().find(c.reason), std::string::npos) << e.message();
        }
    }
}

}  // namespace
