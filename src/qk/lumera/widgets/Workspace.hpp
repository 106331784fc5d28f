#pragma once
// A container for free-floating panels that overlap like windows: its children keep fixed
// stacking slots (a later slot is drawn later, on top), a left press on a child brings that
// child to the top, and the ghost layout gives every child its minimal size at its own offset.
//
// A child's slot is kept in its per-parent layout record (layoutAttribsCache) as a
// Workspace::Attribs, so a child attached again (the frame cycle re-attaches every frame)
// returns to its own slot. Bringing a child to the front only rewrites the recorded indices;
// the slots follow when the children are attached again, from the next frame on.
//
// The workspace does not own its children (the widget tree does); its slots are plain
// pointers, cleared when a child leaves (its destructor removes it) or the workspace goes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "qk/lumera/ILayout.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/Widget.hpp"

namespace qk::lumera {

class Workspace : public WithProperties<Workspace, Widget> {
public:
    // The record a workspace keeps in each of its children.
    class Attribs : public LayoutAttribs {
    public:
        Attribs(Workspace* o, std::int32_t i) : owner(o), index(i) {}
        Workspace* owner;    // compared only, never followed
        std::int32_t index;  // the child's stacking slot
    };

    // The ghost layout and the press handler.
    Workspace();
    // The children still in a slot lose their parent and their record of this workspace.
    ~Workspace() override;

    std::string_view widgetTypeName() const override { return "Workspace"; }
    Workspace& applyPropsText(std::string_view text) override;
    // Registers "spawnSpacing" and "infinite"; run once from the widget library's start-up,
    // running it again changes nothing.
    static void registerProperties();

    // The enabled children of the filled slots, bottom first; stops at and returns the first
    // non-zero answer.
    int iterChildren(const ChildVisitor& visitor) override;
    // The named sub-widgets lose their children, then every slot is emptied (the number of
    // slots stays, and so do the children's records).
    IWidget& removeChildren() override;
    // Empties the slot that holds w and clears its parent; a widget in no slot changes
    // nothing. Found by identity, so a record that was emptied or rewritten since the child
    // was attached cannot empty another child's slot.
    void removeChild(IWidget& w) override;
    // Puts w into the slot of its record (a new one at the end when it has none of this
    // workspace), or at the end when another child holds that slot.
    void addChild(IWidget& w) override;
    // The current size: the ghost layout keeps the user size.
    vec2 desiredSize() override { return size(); }
    // Everywhere when infinite.
    bool containsGlobal(vec2 point) const override;

    // The child's record when it is a workspace's, else null.
    virtual Attribs* attribsOf(IWidget& child);
    // Gives the child the highest index and moves every index above its old one down by one.
    // A child without a record of this workspace is left alone.
    virtual void bringToFront(IWidget& child);
    // A left press on its way down brings the topmost enabled child under the point to the
    // front; the press goes on to the children.
    virtual bool handleMouseButton(MouseButtonEvent& e);

    // "spawnSpacing": stored and reported; nothing here depends on it.
    virtual vec2 spawnSpacing() const { return spawnSpacing_; }
    virtual Workspace& spawnSpacing(vec2 v);
    // "infinite": the workspace takes every hit test.
    virtual bool infinite() const { return infinite_; }
    virtual Workspace& infinite(bool on);

    // The stacking slots, bottom first; an empty entry is a hole.
    const std::vector<IWidget*>& slots() const noexcept { return slots_; }

private:
    std::vector<IWidget*> slots_;
    vec2 spawnSpacing_{10, 10};
    bool infinite_ = false;
};

}  // namespace qk::lumera
