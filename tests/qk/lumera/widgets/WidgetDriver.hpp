#pragma once
// The frame driver as the widget library's tests use it: the test faces mounted in its
// context before anything asks for a font, and its recording renderer the font renderer, so
// that text drawn by the widgets lands in the same log.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera::test {

class WidgetDriver : public FrameDriver {
public:
    WidgetDriver() { gui.mountDir(QK_TEST_FONTS); }

    // A frame whose "Creating widget" lines are kept from the test's output.
    void quietFrame(const std::function<void(GuiContext&)>& body = {}, double seconds = 1.0 / 60) {
        ::testing::internal::CaptureStdout();
        try {
            frame(body, seconds);
        } catch (...) {
            ::testing::internal::GetCapturedStdout();
            throw;
        }
        ::testing::internal::GetCapturedStdout();
    }

private:
    CurrentFontRenderer current_{&renderer};
};

}  // namespace qk::lumera::test
