#pragma once
// Widgets for the tests of the GUI context: a container that writes down the events it gets,
// and a composite without a children container (the window stand-in with a named sub-widget
// is the test support's).
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qk/core/Format.hpp"
#include "qk/lumera/Context.hpp"
#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "support/lumera/WindowStub.hpp"

namespace qk::lumera::test {

// Where every Tracer writes.
inline std::vector<std::string> traceLog;

// A group without a layout, so that its size and offset stay what the test gives them. It
// writes "<node name> <event>" for the input and focus events it gets; with logFrames set also
// for the end-of-frame passes. Its answers and its filter are the test's to choose.
class Tracer : public Group {
public:
    Tracer() { layout(nullptr); }
    std::string_view widgetTypeName() const override { return "Tracer"; }

    // Places the widget in its parent and gives it its size.
    Tracer& place(float x, float y, float w, float h) {
        parentOffset(vec2(x, y));
        overrideSizeForFrame(vec2(w, h));
        return *this;
    }

    // The name of its node; kept, so that a widget whose tree is gone still says who it is.
    std::string name() const {
        if (treeNode != nullptr && !treeNode->name.empty()) lastName = treeNode->name;
        return lastName;
    }

    bool handleEvent(Event& e) override {
        const std::string what = describe(e);
        if (what.empty()) return Group::handleEvent(e);
        traceLog.push_back(name() + " " + what);
        Group::handleEvent(e);
        return answer ? answer(e) : true;
    }
    bool filterEvent(Event&) override {
        traceLog.push_back(name() + " filter");
        return filters;
    }
    bool renderBeforeChildren() const override { return !drawsAfterChildren; }
    void onFrameEnd() override {
        Group::onFrameEnd();
        if (logFrames) {
            const auto* p = asWidget(parent());
            const auto* pp = dynamic_cast<const Tracer*>(p);
            traceLog.push_back(name() + " frame-end in " + (pp ? pp->name() : "-"));
        }
    }

    // The text of an event for the log; empty for the events it does not write down.
    std::string describe(Event& e) const {
        const auto dir = [&e] { return e.goingDown ? std::string(" v") : std::string(" ^"); };
        if (auto* m = e.as<MouseMoveEvent>())
            return qk::format("move {},{}", static_cast<int>(m->pos.x), static_cast<int>(m->pos.y));
        if (auto* b = e.as<MouseButtonEvent>())
            return qk::format("{} {} at {},{}", b->pressed ? "press" : "release", b->button(),
                              static_cast<int>(b->pos.x), static_cast<int>(b->pos.y)) +
                   dir();
        if (auto* c = e.as<ClickEvent>()) return qk::format("click {}", c->button()) + dir();
        if (e.as<MouseEnterEvent>()) return "enter";
        if (e.as<MouseLeaveEvent>()) return "leave";
        if (auto* k = e.as<KeyboardEvent>())
            return qk::format("key {} {}", static_cast<std::uint32_t>(k->keySym),
                              k->keyDown ? "down" : "up") +
                   dir();
        if (e.as<GainFocusEvent>()) return "gain";
        if (e.as<LoseFocusEvent>()) return "lose";
        if (!logFrames) return {};
        if (e.as<MinimizeLayoutEvent>()) return e.goingDown ? "" : "minimize";
        if (e.as<ExpandLayoutEvent>()) return e.goingDown ? "expand" : "";
        if (e.as<CalcOffsetsEvent>()) return e.goingDown ? "offsets" : "";
        if (auto* t = e.as<TimeUpdateEvent>())
            return e.goingDown ? "" : qk::format("time {} ms", std::lround(t->seconds * 1000));
        if (e.as<RenderEvent>()) return e.goingDown ? "render" : "";
        return {};
    }

    std::function<bool(Event&)> answer;  // none: true
    bool filters = false;
    bool drawsAfterChildren = false;
    bool logFrames = false;

private:
    mutable std::string lastName = "?";
};

// A composite whose definition has no children container, so it offers none; the
// configuration must define "NoChildren" (noChildrenDefinition).
class NoChildren : public CustomWidgetT<Group> {
public:
    std::string_view widgetTypeName() const override { return "NoChildren"; }
};
inline constexpr const char* noChildrenDefinition = "widget NoChildren { new Dummy part; } ";

// The factory entries of the widgets above.
inline void registerContextFakes() {
    registerWidgetType("Tracer", widgetCreator<Tracer>());
    registerWindowStub();
    registerWidgetType("NoChildren", widgetCreator<NoChildren>());
}

}  // namespace qk::lumera::test
