#include "qk/lumera/StyleStates.hpp"

#include <gtest/gtest.h>

using namespace qk::lumera;
using qk::vec4;

namespace {

std::shared_ptr<Style> colored(vec4 c, float activation, float deactivation) {
    auto s = std::make_shared<Style>();
    s->color.set(c);
    s->activation = activation;
    s->deactivation = deactivation;
    return s;
}

const vec4 white{1, 1, 1, 1};
const vec4 red{1, 0, 0, 1};

// A widget's states with "hover" fading in over 1 s and out over 2 s.
struct Hover : ::testing::Test {
    Hover() {
        states.registerStyle("hover", hover);
        states.registerStyle("normal", normal);
    }
    vec4 colorAfter(float dt) {
        states.advanceStyleTime(dt);
        const Style& s = states.style();
        return s.color.isSet() ? s.color.get() : vec4(-1, -1, -1, -1);
    }

    std::shared_ptr<Style> hover = colored(white, 1.0f, 2.0f);
    std::shared_ptr<Style> normal = colored(red, 0.0f, 0.0f);
    StyleStates states;
};

void expectNear(const vec4& a, const vec4& b, const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << what << " channel " << i;
}

}  // namespace

TEST_F(Hover, FadesInOverItsActivationTime) {
    states.enableStyle("hover");
    ASSERT_EQ(states.records().size(), 1u);
    EXPECT_EQ(states.records()[0].state, TStyle::FadingIn);
    // From nothing the colour is scaled by the weight, all four channels.
    expectNear(colorAfter(0.25f), vec4(0.25f, 0.25f, 0.25f, 0.25f), "quarter way");
    // The next partial blend mixes with the last result, not with nothing.
    expectNear(colorAfter(0.25f), vec4(0.625f, 0.625f, 0.625f, 0.625f), "half way over the last");
    colorAfter(0.5f);
    EXPECT_EQ(states.records()[0].state, TStyle::On);
    EXPECT_EQ(states.records()[0].time, 0.0f);
    EXPECT_EQ(colorAfter(0.1f), white);
}

TEST_F(Hover, NoBlendWithoutTime) {
    EXPECT_FALSE(states.styleUpToDate());
    EXPECT_FALSE(states.style().color.isSet());
    EXPECT_TRUE(states.styleUpToDate());
    // Switching a state on waits for time to pass; negative and zero times are not time.
    states.enableStyle("normal");
    states.advanceStyleTime(0.0f);
    states.advanceStyleTime(-1.0f);
    EXPECT_TRUE(states.styleUpToDate());
    EXPECT_FALSE(states.style().color.isSet());
    states.advanceStyleTime(0.01f);
    EXPECT_FALSE(states.styleUpToDate());
    EXPECT_EQ(states.style().color.get(), red);
}

TEST_F(Hover, ZeroActivationCountsFullyAtOnce) {
    states.enableStyle("normal");
    EXPECT_EQ(StyleStates::weight(states.records()[0]), 1.0f);
    colorAfter(0.001f);
    EXPECT_EQ(states.records()[0].state, TStyle::On);
}

TEST_F(Hover, EnablingTwiceRestartsTheFadeIn) {
    states.enableStyle("hover");
    colorAfter(0.5f);
    states.enableStyle("hover");
    ASSERT_EQ(states.records().size(), 1u);
    EXPECT_EQ(states.records()[0].time, 0.0f);
    EXPECT_EQ(states.records()[0].state, TStyle::FadingIn);
}

TEST_F(Hover, DisablingWhileFadingInFadesOutFromFullStrength) {
    states.enableStyle("hover");
    colorAfter(0.5f);
    states.disableStyle("hover");
    EXPECT_EQ(states.records()[0].state, TStyle::FadingOut);
    EXPECT_EQ(states.records()[0].time, 0.0f);
    // Weight 1 - 0.5 / 2 over the previous 0.5 grey.
    expectNear(colorAfter(0.5f), vec4(0.875f, 0.875f, 0.875f, 0.875f), "fading out");
    // Done: the state leaves no trace, the colour is unset again.
    EXPECT_EQ(colorAfter(1.5f), vec4(-1, -1, -1, -1));
    EXPECT_TRUE(states.records().empty());
}

TEST_F(Hover, EnablingWhileFadingOutAddsASecondRecord) {
    states.enableStyle("normal");
    states.enableStyle("hover");
    colorAfter(1.0f);
    states.disableStyle("hover");
    colorAfter(0.5f);
    states.enableStyle("hover");
    ASSERT_EQ(states.records().size(), 3u);
    EXPECT_EQ(states.records()[1].state, TStyle::FadingOut);
    EXPECT_EQ(states.records()[2].state, TStyle::FadingIn);
    EXPECT_EQ(states.findActiveStyle("hover"), &states.records()[2]);
    colorAfter(1.0f);  // the new one is on, the old one still fading out
    ASSERT_EQ(states.records().size(), 3u);
    colorAfter(0.6f);  // the old one is done; the others are blended afresh
    ASSERT_EQ(states.records().size(), 2u);
    EXPECT_EQ(states.records()[0].style.get(), normal.get());
    EXPECT_EQ(states.records()[1].style.get(), hover.get());
    EXPECT_EQ(states.style().color.get(), white);
}

TEST_F(Hover, UnknownAndInactiveNamesDoNothing) {
    states.enableStyle("pressed");
    states.disableStyle("pressed");
    states.disableStyle("hover");
    EXPECT_TRUE(states.records().empty());
    EXPECT_EQ(states.findActiveStyle("pressed"), nullptr);
    EXPECT_EQ(states.findActiveStyle("hover"), nullptr);
}

TEST_F(Hover, ReplacedStylesLiveOnInTheirRecords) {
    states.enableStyle("hover");
    const std::weak_ptr<Style> old = hover;
    states.registerStyle("hover", colored(red, 0.0f, 0.0f));
    hover.reset();
    ASSERT_FALSE(old.expired());
    // The old record is not the registered style any more, so a new one starts beside it.
    EXPECT_EQ(states.findActiveStyle("hover"), nullptr);
    states.enableStyle("hover");
    EXPECT_EQ(states.records().size(), 2u);
    EXPECT_EQ(states.registered("hover")->color.get(), red);
}
