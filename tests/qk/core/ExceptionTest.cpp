/*
 * Checks that topLevelErrorLine joins type name, source position where there is one, and message,
 * and that a declared exception kind works through its base.
 */
#include "qk/core/Exception.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QK_DECLARE_EXCEPTION(SampleException, qk::Exception, "qk.test.SampleException");

TEST(Exception, TopLevelLineNamesTypeFileAndLine) {
    // The throw must stay exactly two lines below this one, since the expected text is built from
    // this number; a line inserted between them fails the test.
    const int line = __LINE__ + 2;
    try {
        throw SampleException("broken thing");
    } catch (const std::exception& e) {
        EXPECT_EQ(qk::topLevelErrorLine(e),
                  "qk.test.SampleException@tests/qk/core/ExceptionTest.cpp(" +
                      std::to_string(line) + "): broken thing");
    }
}

TEST(Exception, WithoutPositionAndForeignErrors) {
    EXPECT_EQ(qk::topLevelErrorLine(qk::Exception(qk::Exception::NoLocation{}, "m")),
              "qk.core.Exception: m");
    EXPECT_EQ(qk::topLevelErrorLine(std::runtime_error("boom")), "std.runtime_error: boom");
}

TEST(Exception, KindsDeriveFromTheBase) {
    SampleException e("x");
    const qk::Exception& base = e;
    EXPECT_STREQ(base.typeName(), "qk.test.SampleException");
    EXPECT_STREQ(base.what(), "x");
}

}  // namespace
