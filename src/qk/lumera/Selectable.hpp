#pragma once
// Selection groups of exclusive checks (radio buttons). A member takes a stamp from the one
// selection clock when it is clicked; whoever owns a group settles it by handing one fresh
// record to every member in member order, and the member with the latest stamp ends up the
// only one selected (ties to the later member, so with no clicks at all the last one).
//
// Nothing in the toolkit forms groups: the owner of a group is the program's.
#include <cstdint>

namespace qk::lumera {

class ISelectable {
public:
    virtual ~ISelectable() = default;
    // Selected, with the stamp it won by.
    virtual void select(std::uint64_t stamp) = 0;
    virtual void unselect() = 0;
    virtual bool hasCompletedFrame() const = 0;
};

// What a group passes from member to member while it settles; start each settling with a
// fresh record.
struct SelectionGroup {
    std::uint64_t bestStamp = 0;
    std::uint16_t memberCount = 0;
    ISelectable* winner = nullptr;  // null for none
    std::uint16_t winnerIndex = 0;
};

// One member joins the settling with its stamp (0 = never clicked): when an earlier member
// holds a later stamp it is unselected, otherwise it unselects the winner so far and wins.
void joinSelectionGroup(SelectionGroup& g, ISelectable& member, std::uint64_t stamp);

// Hands out stamps: the first is 2, then 3, 4, ... (0 means never, and 1 is never given).
class SelectionClock {
public:
    std::uint64_t next() noexcept {
        count_ += count_ == 0 ? 2 : 1;
        return count_;
    }
    std::uint64_t now() const noexcept { return count_; }

private:
    std::uint64_t count_ = 0;
};

// The clock every exclusive check takes its stamps from.
SelectionClock& selectionClock() noexcept;

}  // namespace qk::lumera
