#pragma once
// The three layout passes over one widget tree, in the order the end of a frame runs them:
// minimal sizes bottom-up, expansion top-down, then the offsets.
#include "qk/lumera/Event.hpp"
#include "qk/lumera/Widget.hpp"

namespace qk::lumera::test {

inline void runLayoutPasses(Widget& root) {
    MinimizeLayoutEvent minimize;
    root.treeHandleEvent(minimize);
    ExpandLayoutEvent expand;
    root.treeHandleEvent(expand);
    CalcOffsetsEvent offsets;
    root.treeHandleEvent(offsets);
}

}  // namespace qk::lumera::test
