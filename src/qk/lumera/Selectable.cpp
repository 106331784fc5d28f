/*
 * Settles an exclusive group one member at a time, with the winner so far carried in the caller's
 * record.
 */
#include "qk/lumera/Selectable.hpp"

namespace qk::lumera {

void joinSelectionGroup(SelectionGroup& g, ISelectable& member, std::uint64_t stamp) {
    if (g.bestStamp > stamp) {
        member.unselect();
    } else {
        if (g.winner != nullptr) g.winner->unselect();
        g.bestStamp = stamp;
        g.winner = &member;
        // Taken before the increment below, so the first member gets index 0.
        g.winnerIndex = g.memberCount;
        member.select(stamp);
    }
    ++g.memberCount;
}

SelectionClock& selectionClock() noexcept {
    static SelectionClock clock;
    return clock;
}

}  // namespace qk::lumera
