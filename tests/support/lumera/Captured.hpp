#pragma once
// What a piece of GUI code writes or raises, for tests that check the toolkit's own lines
// ("Creating widget: Label", "no prop 'x'") and its error messages.
//
//     const std::string out = capturedStdout([&] { driver.frame(); });
//     EXPECT_EQ(errorMessage([&] { driver.begin(); }), "Custom widget 'X' not defined ...");
#include <gtest/gtest.h>

#include <string>

#include "qk/core/Exception.hpp"

namespace qk::lumera::test {

// What f wrote to standard output; an error of f passes on after the capture ends.
template <class F>
std::string capturedStdout(F&& f) {
    ::testing::internal::CaptureStdout();
    try {
        f();
    } catch (...) {
        ::testing::internal::GetCapturedStdout();
        throw;
    }
    return ::testing::internal::GetCapturedStdout();
}

// The same for standard error.
template <class F>
std::string capturedStderr(F&& f) {
    ::testing::internal::CaptureStderr();
    try {
        f();
    } catch (...) {
        ::testing::internal::GetCapturedStderr();
        throw;
    }
    return ::testing::internal::GetCapturedStderr();
}

// The message of the error that f raises; empty when it raises none.
template <class F>
std::string errorMessage(F&& f) {
    try {
        f();
    } catch (const qk::Exception& e) {
        return e.message();
    }
    return {};
}

}  // namespace qk::lumera::test
