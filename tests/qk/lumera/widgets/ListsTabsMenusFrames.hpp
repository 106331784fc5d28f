#pragma once
// Whole GUI frames on the test configuration of the pickers and lists, the combo box, the tabs,
// the menus, the icon and the tree view (tests/data/lumera/lists-tabs-menus.cfg): a frame
// driver whose folder mounts a fresh directory for the test's own files first, then the test
// data and the stand-in faces, its recording renderer the font renderer, and an input injector
// for its records.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "qk/lumera/ConfigLinker.hpp"
#include "support/ImageFiles.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/InputInjector.hpp"
#include "support/lumera/RecordingRenderer.hpp"

namespace qk::lumera::test {

class ListsTabsMenusFrames : public ::testing::Test {
protected:
    ListsTabsMenusFrames() {
        d.gui.setVfsRoot(dir.path().string());
        d.gui.mountDir(std::string(QK_TEST_DATA) + "/lumera");
        d.gui.mountDir(QK_TEST_FONTS);
    }

    // The test configuration with entries after its definitions (and the overlay, unless
    // left out); the next frame builds it.
    void load(std::string_view entries, bool withOverlay = true) {
        std::string text = withOverlay ? "import \"lists-tabs-menus.cfg\"\n"
                                       : "import \"lists-tabs-menus-widgets.cfg\"\n";
        text += entries;
        dir.write("test.cfg", std::vector<std::uint8_t>(text.begin(), text.end()));
        std::unique_ptr<Config> cfg = loadGuiConfig("test.cfg");
        if (!cfg) throw std::runtime_error("the test configuration did not load");
        d.useConfig(std::move(cfg));
        created = capturedStdout([&] { d.frame(); });
    }

    // The widget of a node of the tree, as T.
    template <class T>
    T& at(std::string_view name) {
        auto* w = dynamic_cast<T*>(d.gui.root()->get(name).widget());
        if (w == nullptr) throw std::runtime_error("no widget of the kind at " + std::string(name));
        return *w;
    }

    // One frame; what it wrote to standard output.
    std::string frame(const std::function<void(GuiContext&)>& body = {}) {
        return capturedStdout([&] { d.frame(body); });
    }

    imagetest::TempDir dir;  // made before the driver mounts it
    FrameDriver d;
    CurrentFontRenderer fonts{&d.renderer};
    InputInjector in{d.gui};
    std::string created;  // what building the tree wrote to standard output
};

}  // namespace qk::lumera::test
