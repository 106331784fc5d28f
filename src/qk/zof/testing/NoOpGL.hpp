#pragma once
// A silent stand-in for OpenGL and GLU, for allocation tests and benchmarks of drawing code:
// every entry point does nothing, answers zero (or null) and reports no error. Unlike
// RecordingGL it keeps no log, so a call costs what the binding's check costs.
//
//   qk::zof::NoOpGL gl;          // fills the tables; the destructor puts back what they held
//   qk::zof::GLHandle handle;
//   renderer.gl = handle.toGL();
#include <memory>

namespace qk::zof {

class NoOpGL {
public:
    NoOpGL();
    ~NoOpGL();
    NoOpGL(const NoOpGL&) = delete;
    NoOpGL& operator=(const NoOpGL&) = delete;

private:
    struct SavedTables;
    std::unique_ptr<SavedTables> saved_;
};

}  // namespace qk::zof
