#pragma once
// The frame driver as the widget library's tests use it: the test faces mounted in its
// context before anything asks for a font, its recording renderer the font renderer (text the
// widgets draw lands in the same log), and the library's test configuration at hand.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "qk/lumera/ConfigLinker.hpp"
#include "support/TempDir.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera::test {

class WidgetDriver : public FrameDriver {
public:
    WidgetDriver() { gui.mountDir(QK_TEST_FONTS); }

    // Frames run on the document "test.cfg" made of entries after an import of the library's
    // test configuration, "all.cfg" (every composite of the check boxes, the framed input and
    // the spinners), loaded through the configuration linker.
    void useLibraryConfig(std::string_view entries) {
        if (!dir_) {
            dir_ = std::make_unique<qktest::TempDir>();
            gui.mountDir(QK_TEST_DATA "/lumera/widgets");
            gui.mountDir(dir_->path());
        }
        qktest::TempDir::write(dir_->path() + "/test.cfg",
                               "import \"all.cfg\"\n" + std::string(entries));
        useConfig(loadGuiConfig("test.cfg"));
    }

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

    // The widget of a dotted name from the root.
    template <class T>
    T& widget(std::string_view path) {
        IWidget* w = gui.root()->find(path);
        if (w == nullptr) ADD_FAILURE() << "no widget " << path;
        return dynamic_cast<T&>(*w);
    }

private:
    CurrentFontRenderer current_{&renderer};
    std::unique_ptr<qktest::TempDir> dir_;
};

}  // namespace qk::lumera::test
