#pragma once
// A group that the user moves with the left mouse button: from the press that starts a drag
// to the next left release anywhere, every mouse movement is added to its offset inside its
// parent. Inside a workspace (whose ghost layout keeps the offsets) draggable panels behave
// like overlapping windows.
//
// A press starts the drag on its way back up when no widget inside stopped it, so a button
// on the panel keeps its press; with "alwaysDrag" the drag starts on the way down, before
// the children see the press. Either way one press starts one drag: the lines "drag start"
// and "drag end" go to standard error, and the release handler waits in the GUI context's
// global table, holding the panel only weakly.
#include <string_view>

#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {

class Draggable : public WithProperties<Draggable, Group> {
public:
    // The group's vertical box, then the press and move handlers.
    Draggable();

    std::string_view widgetTypeName() const override { return "Draggable"; }
    Draggable& applyPropsText(std::string_view text) override;
    // Registers "alwaysDrag"; run once from the widget library's start-up, running it again
    // changes nothing.
    static void registerProperties();

    // Starts a drag at a left press as told above; answers false on the way up when it
    // took the press, so that no draggable around this one starts one too.
    virtual bool handleMouseButton(MouseButtonEvent& e);
    // The global release handler: done at a release of the left button.
    virtual bool handleGlobalMouseButton(MouseButtonEvent& e);
    // Adds the movement to the offset while dragging.
    virtual bool handleMouseMove(MouseMoveEvent& e);

    // "alwaysDrag": start the drag before the children see the press.
    virtual bool alwaysDrag() const { return alwaysDrag_; }
    virtual Draggable& alwaysDrag(bool on);

    // From the press that starts a drag to the release that ends it.
    bool dragging = false;

private:
    // Once per press: a drag already running is not started again.
    void startDrag();

    bool alwaysDrag_ = false;
};

}  // namespace qk::lumera
