#include "qk/core/Optional.hpp"

#include <gtest/gtest.h>

#include <string>

#include "qk/qal/core/LinearAlgebra.hpp"

namespace {

TEST(Optional, SetGetUnset) {
    qk::Optional<qk::vec4> colour;
    EXPECT_FALSE(colour.isSet());
    colour.set(qk::vec4(1, 0, 0, 1));
    EXPECT_TRUE(colour.isSet());
    EXPECT_EQ(colour.get().toString(), "[1.00, 0.00, 0.00, 1.00]");
    colour.unset();
    EXPECT_FALSE(colour.isSet());

    qk::Optional<std::string> name;
    EXPECT_EQ(name.get(), "");  // unset: a default value, never garbage
    name.set("frame");
    EXPECT_EQ(name.get(), "frame");
    // A value equal to the default still counts as set.
    qk::Optional<int> zero;
    zero.set(0);
    EXPECT_TRUE(zero.isSet());
}

}  // namespace
