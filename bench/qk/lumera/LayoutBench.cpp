// The three layout passes over trees of boxes with warm attribute caches.
//   build/release/bench/benchmarks --benchmark_filter='Layout'
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "qk/lumera/Layout.hpp"
#include "qk/lumera/Widget.hpp"

namespace {

using namespace qk::lumera;
using qk::vec2;

class Group final : public Widget {
public:
    int iterChildren(const ChildVisitor& visitor) override {
        for (IWidget* c : children)
            if (c->widgetEnabled())
                if (const int r = visitor(*c)) return r;
        return 0;
    }
    void addChild(IWidget& w) override {
        children.push_back(&w);
        w.parent(this);
    }
    vec2 desiredSize() override { return size(); }
    std::vector<IWidget*> children;
};

// A vertical box of `rows` horizontal boxes of ten leaves, half of them expanding.
struct Tree {
    explicit Tree(int rows) {
        root.layout(std::make_unique<VBoxLayout>());
        root.userSize(vec2(800, 0));
        for (int r = 0; r < rows; ++r) {
            auto& row = *groups.emplace_back(std::make_unique<Group>());
            row.layout(std::make_unique<HBoxLayout>());
            row.layoutAttribs("hexpand hfill");
            root.addChild(row);
            for (int i = 0; i < 10; ++i) {
                auto& leaf = *leaves.emplace_back(std::make_unique<Widget>());
                leaf.userSize(vec2(static_cast<float>(10 + i), 12));
                if (i % 2) leaf.layoutAttribs("hexpand hfill vexpand");
                row.addChild(leaf);
            }
        }
    }
    void frame() {
        MinimizeLayoutEvent minimize;
        root.treeHandleEvent(minimize);
        ExpandLayoutEvent expand;
        root.treeHandleEvent(expand);
        CalcOffsetsEvent offsets;
        root.treeHandleEvent(offsets);
    }
    Group root;
    std::vector<std::unique_ptr<Group>> groups;
    std::vector<std::unique_ptr<Widget>> leaves;
};

void BM_LayoutBoxes(benchmark::State& state) {
    Tree tree(static_cast<int>(state.range(0)));
    tree.frame();
    for (auto _ : state) {
        tree.frame();
        benchmark::DoNotOptimize(tree.root.size());
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) * 11 + 1));
}
BENCHMARK(BM_LayoutBoxes)->Arg(8)->Arg(48);

}  // namespace
