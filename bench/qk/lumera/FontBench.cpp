// Atlas placement and text with cached glyphs: measuring and emitting quads.
//   build/release/bench/benchmarks --benchmark_filter='BoxPacker|Font'
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "qk/lumera/BoxPacker.hpp"
#include "qk/lumera/Font.hpp"
#include "qk/lumera/FontRenderer.hpp"
#include "qk/lumera/IconCache.hpp"
#include "qk/lumera/Modules.hpp"
#include "qk/lumera/Vfs.hpp"

namespace {

using namespace qk::lumera;

class NullTexture final : public Texture {};

// Takes the quads and drops them, as a batching back end would append them.
class SinkRenderer final : public FontRenderer, public TextureMngr {
public:
    SinkRenderer() { cache.textureMngr = this; }
    void setTexture(Texture* t) override { benchmark::DoNotOptimize(t); }
    void setBlendMode(BlendingMode m) override { benchmark::DoNotOptimize(m); }
    void texCoord(qk::vec2 tc) override { benchmark::DoNotOptimize(tc); }
    void color(qk::vec4 c) override { benchmark::DoNotOptimize(c); }
    void vertex(qk::vec2 p) override { benchmark::DoNotOptimize(p); }
    IconCache& iconCache() override { return cache; }
    Texture* createTexture(qk::vec2i, qk::vec4) override { return &page; }
    void updateTexture(Texture*, qk::vec2i, qk::vec2i, const std::uint8_t*) override {}

    NullTexture page;
    IconCache cache;
};

// 10,000 characters of text, all of them cached after the first pass.
const std::string& text() {
    static const std::string t = [] {
        std::string s;
        while (s.size() < 10000) s += "The quick brown fox jumps over the lazy dog, 0123456789. ";
        s.resize(10000);
        return s;
    }();
    return t;
}

Font& benchFont() {
    static bool started = [] {
        addLumeraModules(qk::startup());
        qk::startup().initAll();
        return true;
    }();
    (void)started;
    static DiskFolder folder(QK_TEST_FONTS);
    static FontMngr mngr(&folder);
    return mngr.getFont("verdana.ttf", 13);
}

void BM_BoxPackerGlyphSizes(benchmark::State& state) {
    // Quiet the page trace lines while measuring.
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    double pages = 0, fill = 0;
    for (auto _ : state) {
        BoxPacker packer;
        long area = 0;
        for (int i = 0; i < state.range(0); ++i) {
            const qk::vec2i size(5 + i % 9, 8 + i % 7);
            benchmark::DoNotOptimize(packer.getBlock(size));
            area += size.x * size.y;
        }
        const qk::vec2i page = packer.pageSize();
        pages = static_cast<double>(packer.pages.size());
        fill = static_cast<double>(area) / (pages * page.x * page.y);
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(null);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // How well glyph-sized blocks use the atlas: pages opened, and the share of their pixels
    // that blocks cover.
    state.counters["pages"] = pages;
    state.counters["fill"] = fill;
}
BENCHMARK(BM_BoxPackerGlyphSizes)->Arg(256)->Arg(4096)->Arg(10000);

// Measuring warm text: per character a FreeType index and kerning look-up and a cached glyph.
void BM_FontTextWidth(benchmark::State& state) {
    Font& f = benchFont();
    f.textWidth(text());
    for (auto _ : state) benchmark::DoNotOptimize(f.textWidth(text()));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(text().size()));
    state.SetLabel("characters");
}
BENCHMARK(BM_FontTextWidth);

void BM_FontPrint(benchmark::State& state) {
    Font& f = benchFont();
    SinkRenderer r;
    setCurrentFontRenderer(&r);
    f.print(qk::vec2(0, 0), text());
    for (auto _ : state) f.print(qk::vec2(10, 10), text());
    setCurrentFontRenderer(nullptr);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(text().size()));
    state.SetLabel("characters");
}
BENCHMARK(BM_FontPrint);

}  // namespace
