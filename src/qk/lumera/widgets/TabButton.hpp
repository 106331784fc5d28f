#pragma once
// The button of one tab in a tab view: a Button whose definition may expose end pieces,
// "leftEdge" and "rightEdge", which the view shows on its first and last tab. The edges are
// drawn after the button and outside its clip. A tab button takes no press: it never gets
// the pressed state nor the "active" look of a plain button; its "active" is the view's
// choice of tab.
//
// "active" by name is the button's read-only state property, listed before the tab's own, so
// it reads the tab's flag and cannot be written by name.
#include <cstdint>
#include <string_view>

#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Button.hpp"

namespace qk::lumera {

class TabButton : public WithProperties<TabButton, Button> {
public:
    // 0 the first tab (left edge shown), 1 one between, 2 the last (right edge shown).
    enum EdgeType : std::int32_t { First = 0, Between = 1, Last = 2 };

    std::string_view widgetTypeName() const override { return "TabButton"; }

    virtual std::int32_t edgeType() const { return edgeType_; }
    virtual TabButton& edgeType(std::int32_t type);
    virtual TabButton& active(bool a);
    bool active() const override { return active_; }
    // Presses do nothing to a tab.
    bool handleMouseButton(MouseButtonEvent&) override { return true; }
    // The active tab shows its "active" look and no "hover"; the edges come after the button.
    bool handleRender(RenderEvent& e) override;

    Widget* leftEdge() const { return leftEdge_; }
    Widget* rightEdge() const { return rightEdge_; }

    // "edgeType", "active".
    static void registerProperties();

protected:
    // The button's construction, then the edges the definition has.
    void init() override;

private:
    Widget* leftEdge_ = nullptr;
    Widget* rightEdge_ = nullptr;
    std::int32_t edgeType_ = First;
    bool active_ = false;
    // The "active" look is on: switched on once, not restarted at every draw.
    bool showsActive_ = false;
};

}  // namespace qk::lumera
