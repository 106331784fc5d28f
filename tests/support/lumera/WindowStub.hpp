#pragma once
// A stand-in for the game's framed window, for tests and benchmarks of code that reads and
// writes what the game does: a container with the bool property "showCursor" whose sub-widget
// "frame" has the read-only bool property "closeClicked" (set it through the field) and the
// text property "title". Header-only, so that the benchmarks can use it too.
//
//     registerWindowStub();  // the factory makes it as "WindowStub"
//     driver.useConfig("new WindowStub main;");
#include <memory>
#include <string>
#include <string_view>

#include "qk/lumera/Property.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera::test {

class FrameStub : public Widget {
public:
    std::string_view widgetTypeName() const override { return "FrameStub"; }
    static PropertyList& properties() {
        static PropertyList list;
        if (list.empty()) {
            list.add(readOnlyProperty<bool, FrameStub>(
                "closeClicked", [](FrameStub& f) { return f.closeClicked; }));
            list.add(plainProperty<std::string, FrameStub>(
                "title", [](FrameStub& f) { return f.title; },
                [](FrameStub& f, std::string t) { f.title = std::move(t); }));
        }
        return list;
    }
    int iterProperties(const PropertyVisitor& visitor) override {
        if (const int r = Widget::iterProperties(visitor)) return r;
        return properties().iterate(visitor);
    }
    bool closeClicked = false;
    std::string title;
};

class WindowStub : public Group {
public:
    WindowStub() : frame(makeWidget<FrameStub>()) { registerSub("frame", frame.get()); }
    std::string_view widgetTypeName() const override { return "WindowStub"; }
    static PropertyList& properties() {
        static PropertyList list;
        if (list.empty())
            list.add(plainProperty<bool, WindowStub>(
                "showCursor", [](WindowStub& s) { return s.showCursor; },
                [](WindowStub& s, bool v) { s.showCursor = v; }));
        return list;
    }
    int iterProperties(const PropertyVisitor& visitor) override {
        if (const int r = Group::iterProperties(visitor)) return r;
        return properties().iterate(visitor);
    }
    std::shared_ptr<FrameStub> frame;
    bool showCursor = false;
};

inline void registerWindowStub() { registerWidgetType("WindowStub", widgetCreator<WindowStub>()); }

}  // namespace qk::lumera::test
