// The checked calls against the raw entry points, over do-nothing entry points so that only
// the binding's own cost shows. Inside withBeginEnd a checked Vertex2f should cost what the
// raw call costs; outside, each checked call adds one glGetError.
#include <benchmark/benchmark.h>

#include "qk/zof/GLWrap.hpp"

namespace {

using namespace qk::zof;

// Stores to a volatile must be carried out, so the stubs that take a vertex or a capability keep a
// small body that the compiler cannot drop.
volatile GLfloat sink;
volatile GLenum lastCap;

void noVertex2f(GLfloat x, GLfloat y) { sink = x + y; }
void noBegin(GLenum) {}
void noEnd() {}
void noCap(GLenum cap) { lastCap = cap; }
// Zero is GL_NO_ERROR, so a checked call finds nothing to report.
GLenum noError() { return 0; }

// Puts the stubs into the global table for one benchmark and restores the whole table afterwards.
// Entries not assigned here keep what they held, so a benchmark that calls another function needs
// a stub for it too.
struct QuietTables {
    QuietTables() {
        // Must come before the assignments, or the destructor would put the stubs back instead of
        // the former entries.
        saved = glTable;
        glTable.Vertex2f = noVertex2f;
        glTable.Begin = noBegin;
        glTable.End = noEnd;
        glTable.Enable = noCap;
        glTable.Disable = noCap;
        glTable.GetError = noError;
    }
    ~QuietTables() { glTable = saved; }
    GLFunctionPtrs saved;
};

constexpr int verticesPerBatch = 1024;

void BM_Vertex2fRaw(benchmark::State& state) {
    QuietTables tables;
    for (auto _ : state) {
        glTable.Begin(GL_POINTS);
        for (int i = 0; i < verticesPerBatch; ++i) glTable.Vertex2f(GLfloat(i), 1.0f);
        glTable.End();
    }
    // Items are vertices, so the one Begin and End are spread over 1024 of them and the rate can
    // be compared with the checked version.
    state.SetItemsProcessed(state.iterations() * verticesPerBatch);
}
BENCHMARK(BM_Vertex2fRaw);

void BM_Vertex2fInsideBeginEnd(benchmark::State& state) {
    QuietTables tables;
    // Declared after tables, so the handle is made with the stubs in place and destroyed before
    // the table is restored.
    GLHandle handle;
    const GL gl = handle.toGL();
    for (auto _ : state) {
        withBeginEnd(gl, GL_POINTS, [&] {
            for (int i = 0; i < verticesPerBatch; ++i) gl.Vertex2f(GLfloat(i), 1.0f);
        });
    }
    state.SetItemsProcessed(state.iterations() * verticesPerBatch);
}
BENCHMARK(BM_Vertex2fInsideBeginEnd);

void BM_EnableDisableRaw(benchmark::State& state) {
    QuietTables tables;
    for (auto _ : state) {
        glTable.Enable(GL_BLEND);
        glTable.Disable(GL_BLEND);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_EnableDisableRaw);

void BM_EnableDisableChecked(benchmark::State& state) {
    QuietTables tables;
    GLHandle handle;
    const GL gl = handle.toGL();
    for (auto _ : state) {
        gl.Enable(GL_BLEND);
        gl.Disable(GL_BLEND);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_EnableDisableChecked);

}  // namespace
