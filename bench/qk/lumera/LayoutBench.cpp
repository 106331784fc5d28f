// The three layout passes over trees of real boxes with warm attribute caches, from a few
// dozen widgets to ten thousand. Each pass visits each widget a fixed number of times, so the
// widgets per second should stay flat as the tree grows.
//   build/release/bench/benchmarks --benchmark_filter='Layout'
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "qk/lumera/Widget.hpp"
#include "qk/lumera/widgets/HBox.hpp"
#include "qk/lumera/widgets/VBox.hpp"

namespace {

using namespace qk::lumera;
using qk::vec2;

// A vertical box of `rows` horizontal boxes of ten leaves, half of them expanding:
// rows × 11 + 1 widgets.
struct Tree {
    explicit Tree(int rows) {
        root->userSize(vec2(800, 0));
        for (int r = 0; r < rows; ++r) {
            auto& row = *rowBoxes.emplace_back(makeWidget<HBox>());
            row.layoutAttribs("hexpand hfill");
            root->addChild(row);
            for (int i = 0; i < 10; ++i) {
                auto& leaf = *leaves.emplace_back(makeWidget<Widget>());
                leaf.userSize(vec2(static_cast<float>(10 + i), 12));
                if (i % 2) leaf.layoutAttribs("hexpand hfill vexpand");
                row.addChild(leaf);
            }
        }
    }
    void frame() {
        MinimizeLayoutEvent minimize;
        root->treeHandleEvent(minimize);
        ExpandLayoutEvent expand;
        root->treeHandleEvent(expand);
        CalcOffsetsEvent offsets;
        root->treeHandleEvent(offsets);
    }
    std::shared_ptr<VBox> root = makeWidget<VBox>();
    std::vector<std::shared_ptr<HBox>> rowBoxes;
    std::vector<std::shared_ptr<Widget>> leaves;
};

void BM_LayoutBoxes(benchmark::State& state) {
    Tree tree(static_cast<int>(state.range(0)));
    tree.frame();
    for (auto _ : state) {
        tree.frame();
        benchmark::DoNotOptimize(tree.root->size());
    }
    state.counters["widgets"] = static_cast<double>(state.range(0) * 11 + 1);
    state.SetItemsProcessed(state.iterations() * (state.range(0) * 11 + 1));
}
// 89, 529, 2201 and 10000 widgets.
BENCHMARK(BM_LayoutBoxes)->Arg(8)->Arg(48)->Arg(200)->Arg(909);

}  // namespace
