#include "qk/lumera/Selectable.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace qk::lumera {
namespace {

struct Member final : ISelectable {
    void select(std::uint64_t s) override {
        selected = true;
        stamp = s;
    }
    void unselect() override { selected = false; }
    bool hasCompletedFrame() const override { return true; }

    bool selected = false;
    std::uint64_t stamp = 0;
};

TEST(SelectionClock, TheFirstStampIsTwoThenEachOneMore) {
    SelectionClock clock;
    EXPECT_EQ(clock.now(), 0u);
    EXPECT_EQ(clock.next(), 2u);
    EXPECT_EQ(clock.next(), 3u);
    EXPECT_EQ(clock.next(), 4u);
}

// Three members clicked in a given order (indices), then one settling: the selected ones.
TEST(SelectionGroup, TheLatestClickWinsAndTiesGoToTheLaterMember) {
    struct Case {
        std::vector<int> clicks;
        std::string selected;  // one letter a member: 1 selected, 0 not
        int winnerIndex;
    };
    const Case cases[] = {
        {{1, 0}, "100", 0},     // second, then first: only the first
        {{}, "001", 2},         // no clicks: the last
        {{2}, "001", 2},        // the last, clicked
        {{0, 2, 1}, "010", 1},  // the middle one clicked last
        {{1, 1}, "010", 1},     // clicked twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        SelectionClock clock;
        std::array<Member, 3> m;
        m[0].selected = m[1].selected = m[2].selected = true;  // settling overrides them all
        std::array<std::uint64_t, 3> stamps{};
        for (const int i : c.clicks) stamps[static_cast<std::size_t>(i)] = clock.next();
        SelectionGroup g;
        for (std::size_t i = 0; i < m.size(); ++i) joinSelectionGroup(g, m[i], stamps[i]);
        std::string got;
        for (const Member& x : m) got += x.selected ? '1' : '0';
        EXPECT_EQ(got, c.selected);
        EXPECT_EQ(g.memberCount, 3);
        EXPECT_EQ(g.winnerIndex, c.winnerIndex);
        EXPECT_EQ(g.winner, &m[static_cast<std::size_t>(c.winnerIndex)]);
        EXPECT_EQ(g.bestStamp, stamps[static_cast<std::size_t>(c.winnerIndex)]);
        EXPECT_EQ(m[static_cast<std::size_t>(c.winnerIndex)].stamp, g.bestStamp);
    }
}

}  // namespace
}  // namespace qk::lumera
