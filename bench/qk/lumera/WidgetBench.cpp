// The per-frame passes over a widget tree: delivery down and up, and the render pass.
//   build/release/bench/benchmarks --benchmark_filter='Widget'
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "qk/lumera/GuiRenderer.hpp"
#include "qk/lumera/Widget.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace {

using namespace qk::lumera;
using qk::vec2;
using qk::vec4;

// Drawing calls end in empty overrides, so the render benchmark times the walk over the tree and
// the widgets' own work, not any drawing. The arguments of shape and style still go to
// DoNotOptimize, which keeps the compiler from dropping the work that produced them.
class NullRenderer final : public GuiRenderer {
public:
    void color(vec4) override {}
    void shape(const Shape& s, vec2 size) override {
        benchmark::DoNotOptimize(&s), benchmark::DoNotOptimize(size);
    }
    void point(vec2, float) override {}
    void line(vec2, vec2, float) override {}
    void rect(const Rect&) override {}
    bool handleWidget(Widget&) override { return false; }
    void direct(DirectFn) override {}
    void style(const Style* s) override { benchmark::DoNotOptimize(s); }
    void flush() override {}
    void resetDrawState() override {}
    void setTexture(Texture*) override {}
    void disableTexturing() override {}
    void texCoord(vec2) override {}
    void vertex(vec2) override {}
    // The return type is a reference and there is no cache to refer to, so a widget that asks for
    // one ends the run with an exception.
    IconCache& iconCache() override { throw std::logic_error("no icon cache"); }
};

// A root with `groups` groups of ten leaves each. The passes here run no layout.
struct Tree {
    explicit Tree(int groups) {
        root.overrideSizeForFrame(vec2(800, 600));
        for (int g = 0; g < groups; ++g) {
            auto& group = *inner.emplace_back(std::make_unique<Group>());
            group.overrideSizeForFrame(vec2(100, 100));
            // Eight groups to a row: g = 10 lands in column 2, row 1, at (200, 100). With 48
            // groups the six rows exactly fill the 800 x 600 root.
            group.parentOffset(
                vec2(static_cast<float>(g % 8) * 100, static_cast<float>(g / 8) * 100));
            root.addChild(group);
            for (int l = 0; l < 10; ++l) {
                auto& leaf = *leaves.emplace_back(std::make_unique<Widget>());
                leaf.overrideSizeForFrame(vec2(10, 10));
                leaf.parentOffset(vec2(static_cast<float>(l) * 10, 0));
                group.addChild(leaf);
            }
        }
    }
    // The 1 is the root: 8 groups give 1 + 8 + 80 = 89 widgets, 48 give 529.
    int count() const { return 1 + static_cast<int>(inner.size() + leaves.size()); }
    Group root;
    // Each widget has its own heap allocation, so the references handed to addChild stay valid
    // while the vectors grow.
    std::vector<std::unique_ptr<Group>> inner;
    std::vector<std::unique_ptr<Widget>> leaves;
};

void BM_WidgetOffsetsPass(benchmark::State& state) {
    Tree tree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CalcOffsetsEvent e;
        benchmark::DoNotOptimize(tree.root.treeHandleEvent(e));
    }
    state.SetItemsProcessed(state.iterations() * tree.count());
}
BENCHMARK(BM_WidgetOffsetsPass)->Arg(8)->Arg(48);

void BM_WidgetRenderPass(benchmark::State& state) {
    Tree tree(static_cast<int>(state.range(0)));
    NullRenderer r;
    CalcOffsetsEvent offsets;
    // Offsets are worked out once, before the timed loop, so their cost stays out of the render
    // figure.
    tree.root.treeHandleEvent(offsets);
    for (auto _ : state) {
        RenderEvent e(r);
        benchmark::DoNotOptimize(tree.root.treeHandleEvent(e));
    }
    state.SetItemsProcessed(state.iterations() * tree.count());
}
BENCHMARK(BM_WidgetRenderPass)->Arg(8)->Arg(48);

}  // namespace
