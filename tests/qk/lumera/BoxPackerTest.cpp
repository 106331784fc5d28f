#include "qk/lumera/BoxPacker.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qk::lumera {
namespace {

TEST(ShelfHeight, LeavesHeadRoomButKeepsSeventyPercentFill) {
    struct Case {
        int h, shelf;
    };
    const Case cases[] = {{0, 0},   {1, 1},   {2, 2},   {5, 6},   {8, 9},
                          {10, 11}, {12, 13}, {15, 16}, {25, 28}, {100, 110}};
    for (const Case& c : cases) EXPECT_EQ(shelfHeight(c.h), c.shelf) << c.h;
    for (int h = 1; h < 600; ++h) {
        const int n = shelfHeight(h);
        EXPECT_GE(n, h);
        EXPECT_GE(static_cast<float>(h) / static_cast<float>(n), 0.7f) << h;
    }
}

TEST(PackerShelf, PlacesSideBySideUntilFull) {
    PackerShelf s{0, 100, 30, 10, 0, 2, {}};
    const auto a = s.alloc(vec2i(12, 10));
    const auto b = s.alloc(vec2i(12, 4));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->position, vec2i(0, 100));
    EXPECT_EQ(b->position, vec2i(12, 100));
    EXPECT_EQ(b->pageIndex, 2);
    EXPECT_FALSE(s.alloc(vec2i(7, 1)));   // 6 pixels left
    EXPECT_FALSE(s.alloc(vec2i(1, 11)));  // taller than the shelf
    EXPECT_TRUE(s.alloc(vec2i(6, 1)));
    EXPECT_EQ(s.used, 30);
    EXPECT_EQ(s.blocks.size(), 3u);
}

TEST(PackerPage, StacksShelvesFromTheBottom) {
    PackerPage p(vec2i(64, 64), 0);
    EXPECT_EQ(p.getBlock(vec2i(10, 12))->position, vec2i(0, 51));
    EXPECT_EQ(p.getBlock(vec2i(10, 12))->position, vec2i(10, 51));
    // A shorter block takes the first shelf that fits, however loosely.
    EXPECT_EQ(p.getBlock(vec2i(10, 2))->position, vec2i(20, 51));
    EXPECT_EQ(p.getBlock(vec2i(40, 12))->position, vec2i(0, 38));
    EXPECT_EQ(p.freeHeight, 38);
    EXPECT_FALSE(p.newShelf(vec2i(1, 39)));
    ASSERT_TRUE(p.newShelf(vec2i(1, 38)));
    EXPECT_EQ(p.freeHeight, 0);
    EXPECT_FALSE(p.getBlock(vec2i(1, 39)));
}

class BoxPackerTest : public ::testing::Test {
protected:
    BoxPacker packer;
};

TEST_F(BoxPackerTest, FirstBlocksShareAShelfByFit) {
    ::testing::internal::CaptureStderr();
    const PackerBlock a = packer.getBlock(vec2i(10, 12));
    const PackerBlock b = packer.getBlock(vec2i(8, 12));
    const PackerBlock c = packer.getBlock(vec2i(8, 8));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "BoxPacker: Creating a new cache page: 0\n");
    EXPECT_EQ(a.position, vec2i(0, 499));
    EXPECT_EQ(b.position, vec2i(10, 499));
    // 8/13 is below the threshold: a shelf of its own.
    EXPECT_EQ(c.position, vec2i(0, 490));
    ASSERT_EQ(packer.pages.size(), 1u);
    ASSERT_EQ(packer.pages[0].shelves.size(), 2u);
    EXPECT_EQ(packer.pages[0].shelves[0].height, 13);
    EXPECT_EQ(packer.pages[0].shelves[1].height, 9);
    // Back to the 13 shelf for a block that fills it well.
    EXPECT_EQ(packer.getBlock(vec2i(5, 10)).position, vec2i(18, 499));
}

TEST_F(BoxPackerTest, BestFitWinsOverFirstFit) {
    packer.getBlock(vec2i(10, 20));  // shelf 22
    packer.getBlock(vec2i(10, 16));  // 16/22 is loose but above the threshold
    const auto& shelves = packer.pages[0].shelves;
    ASSERT_EQ(shelves.size(), 1u);
    packer.getBlock(vec2i(10, 13));  // 13/22 too loose: shelf 14
    ASSERT_EQ(shelves.size(), 2u);
    // 13 rows: 13/14 on the second shelf beats 13/22 on the first.
    EXPECT_EQ(packer.getBlock(vec2i(3, 13)).position.y, shelves[1].y);
    // Equal fits keep the earlier shelf.
    packer.getBlock(vec2i(10, 14));  // fits 14 exactly
    EXPECT_EQ(shelves[1].used, 23);
}

TEST_F(BoxPackerTest, ZeroHeightAlwaysOpensAZeroShelf) {
    packer.getBlock(vec2i(4, 4));
    packer.getBlock(vec2i(4, 0));
    packer.getBlock(vec2i(4, 0));
    const auto& shelves = packer.pages[0].shelves;
    ASSERT_EQ(shelves.size(), 3u);
    EXPECT_EQ(shelves[1].height, 0);
    EXPECT_EQ(shelves[2].height, 0);
}

TEST_F(BoxPackerTest, FullPageOpensTheNext) {
    ::testing::internal::CaptureStderr();
    // Shelves of 110 rows: four fit on a page of 512, the fifth opens page 1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(packer.getBlock(vec2i(500, 100)).pageIndex, 0);
    const PackerBlock b = packer.getBlock(vec2i(500, 100));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "BoxPacker: Creating a new cache page: 0\nBoxPacker: Creating a new cache page: 1\n");
    EXPECT_EQ(b.pageIndex, 1);
    EXPECT_EQ(b.position, vec2i(0, 402));
    // A short block still finds room on page 0 before page 1.
    EXPECT_EQ(packer.getBlock(vec2i(500, 60)).pageIndex, 0);
}

TEST_F(BoxPackerTest, BlocksLargerThanAPageAreRefused) {
    const vec2i sizes[] = {{513, 1}, {1, 512}, {-1, 4}, {4, -1}};
    for (vec2i s : sizes) EXPECT_THROW(packer.getBlock(s), BoxPackerException) << s.toString();
    EXPECT_TRUE(packer.pages.empty());
    // The tallest block that fits: 465 rows get a shelf of 512.
    EXPECT_EQ(packer.getBlock(vec2i(512, 465)).position, vec2i(0, 0));
}

}  // namespace
}  // namespace qk::lumera
