#pragma once
// Whole GUI frames on the test configuration of the scrolling widgets, the value sliders and
// the progress bar (tests/data/lumera/scrolling.cfg): a frame driver whose folder mounts a
// fresh directory for the test's own files first and the test data after it, and an input
// injector for its records.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "qk/lumera/ConfigLinker.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "support/ImageFiles.hpp"
#include "support/lumera/Captured.hpp"
#include "support/lumera/FrameDriver.hpp"
#include "support/lumera/InputInjector.hpp"

namespace qk::lumera::test {

// What an arrow button's definition draws its arrow with: it only keeps the direction.
class ArrowGlyph : public Widget {
public:
    std::string_view widgetTypeName() const override { return "ArrowGlyph"; }
    int iterProperties(const PropertyVisitor& visitor) override {
        if (const int r = Widget::iterProperties(visitor)) return r;
        return properties().iterate(visitor);
    }
    static PropertyList& properties() {
        static PropertyList list;
        if (list.empty())
            list.add(plainProperty<std::int32_t, ArrowGlyph>(
                "direction", [](ArrowGlyph& a) { return a.direction; },
                [](ArrowGlyph& a, std::int32_t d) { a.direction = d; }));
        return list;
    }
    std::int32_t direction = 0;
};

class ScrollingFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerWidgetType("ArrowGlyph", widgetCreator<ArrowGlyph>()); }

    ScrollingFrames() {
        d.gui.setVfsRoot(dir.path().string());
        d.gui.mountDir(std::string(QK_TEST_DATA) + "/lumera");
    }

    // The test configuration with entries after its definitions; the next frame builds it.
    void load(std::string_view entries) {
        std::string text = "import \"scrolling.cfg\"\n";
        text += entries;
        dir.write("test.cfg", std::vector<std::uint8_t>(text.begin(), text.end()));
        std::unique_ptr<Config> cfg = loadGuiConfig("test.cfg");
        if (!cfg) throw std::runtime_error("the test configuration did not load");
        d.useConfig(std::move(cfg));
        created = capturedStdout([&] { d.frame(); });  // a line for every widget made
    }

    // The widget of a node of the tree, as T.
    template <class T>
    T& at(std::string_view name) {
        auto* w = dynamic_cast<T*>(d.gui.root()->get(name).widget());
        if (w == nullptr) throw std::runtime_error("no widget of the kind at " + std::string(name));
        return *w;
    }

    void frame(double seconds = 1.0 / 60) { d.frame({}, seconds); }

    imagetest::TempDir dir;  // made before the driver mounts it
    FrameDriver d;
    InputInjector in{d.gui};
    std::string created;  // what building the tree wrote to standard output
};

}  // namespace qk::lumera::test
