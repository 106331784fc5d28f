#pragma once
// The layout strategies a container holds: each sizes its widget from the children in the
// minimize pass (children before parents) and places the children in the expand pass
// (parents before children). Layouts keep no per-frame state.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qk/lumera/ILayout.hpp"
#include "qk/qal/core/LinearAlgebra.hpp"

namespace qk::lumera {

class Widget;

class Layout : public ILayout {
public:
    // Converts to the Widget behind the interface and runs the virtual pass below.
    void minimize(IWidget& w) final;
    void expand(IWidget& w) final;

    // Parses an attribute text into the layout's default child attributes; the base ignores it.
    virtual void parseChildAttribs(std::string_view text);
    // The base ignores every parameter.
    void configure(const std::vector<PropAssign>& params) override;
    virtual void minimize(Widget& w) = 0;
    virtual void expand(Widget& w) = 0;
};

// Lays out the first child, inside the padding.
class BinLayout : public Layout {
public:
    using Layout::expand;
    using Layout::minimize;

    // The first child the widget yields, or null.
    static IWidget* child(Widget& w);
    void configure(const std::vector<PropAssign>& params) override;
    void minimize(Widget& w) override;
    void expand(Widget& w) override;

    vec2 padding{0, 0};
};

// Lines the children up along x (axis 0, "HBox") or y (axis 1, "VBox").
template <int axis>
class BoxLayout : public Layout {
public:
    static constexpr int axisComponent = axis;
    static constexpr int crossComponent = 1 - axis;

    // One record kind per axis, so a child that moves between the two boxes is parsed again.
    class Attribs : public LayoutAttribs {
    public:
        bool hexpand = false;
        bool hfill = false;
        bool vexpand = false;
        bool vfill = false;
    };

    using Layout::expand;
    using Layout::minimize;

    // Words "hexpand", "hfill", "vexpand", "vfill"; others get a line on standard error.
    static Attribs parseLayoutAttribs(std::string_view text);
    void parseChildAttribs(std::string_view text) override;
    void configure(const std::vector<PropAssign>& params) override;
    void minimize(Widget& w) override;
    void expand(Widget& w) override;

    vec2 padding{0, 0};
    float spacing = 0.0f;
    Attribs defaultAttribs;
};

using HBoxLayout = BoxLayout<0>;
using VBoxLayout = BoxLayout<1>;

// Stacks the children on one another, centred unless they fill.
class LayeredLayout : public Layout {
public:
    class Attribs : public LayoutAttribs {
    public:
        bool hfill = false;
        bool vfill = false;
    };

    using Layout::expand;
    using Layout::minimize;

    // Words "hfill", "vfill"; others get a line on standard error.
    static Attribs parseLayoutAttribs(std::string_view text);
    void parseChildAttribs(std::string_view text) override;
    void configure(const std::vector<PropAssign>& params) override;
    void minimize(Widget& w) override;
    void expand(Widget& w) override;

    Attribs defaultAttribs;
};

// As large as the largest child's minimal size; the children keep the offsets given elsewhere.
class FreeLayout : public Layout {
public:
    using Layout::expand;
    using Layout::minimize;
    void minimize(Widget& w) override;
    void expand(Widget&) override {}
};

// Keeps the widget at its user size whatever the children need.
class GhostLayout : public Layout {
public:
    using Layout::expand;
    using Layout::minimize;
    void minimize(Widget& w) override;
    void expand(Widget&) override {}
};

// Rows left to right, wrapping at the widget's current width.
class VFlowLayout : public Layout {
public:
    using Layout::expand;
    using Layout::minimize;
    void configure(const std::vector<PropAssign>& params) override;
    void minimize(Widget& w) override;
    void expand(Widget& w) override;

    vec2 padding{0, 0};
    float spacing = 0.0f;
};

using LayoutFactory = std::function<std::unique_ptr<ILayout>()>;

// Layout names to factories, filled once at start-up by registerLayoutTypes.
std::map<std::string, LayoutFactory, std::less<>>& layoutRegistry();
// Enters the seven layouts: "Bin", "VBox", "HBox", "Layered", "Free", "Ghost", "VFlow".
void registerLayoutTypes();
// A new layout of the registered name (matched exactly), or null when there is none.
std::unique_ptr<ILayout> createLayout(std::string_view name);

}  // namespace qk::lumera
