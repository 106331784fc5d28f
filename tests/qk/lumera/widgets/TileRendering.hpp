#pragma once
// The OpenGL renderer without a display, for the tiled image and the progress bar: a
// recording OpenGL stand-in, a folder of images the tests write, and frames that lay a tree
// out and draw it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/image/Loader.hpp"
#include "qk/lumera/backend/gl/Renderer.hpp"
#include "qk/zof/testing/RecordingGL.hpp"
#include "support/ImageFiles.hpp"
#include "support/lumera/LayoutPasses.hpp"

namespace qk::lumera::test {

// One corner of a quad as the renderer batched it.
struct Corner {
    vec2 position;
    vec2 texCoord;
};

class TileRendering : public ::testing::Test {
protected:
    TileRendering() : folder(dir.path()) {
        fake.install();
        renderer.gl = handle.toGL();
        renderer.viewportSize = vec2i(640, 480);
        renderer.useVfs(&folder);
    }

    // A w x h BMP, its top half red and its bottom half blue.
    void writeRedOverBlue(const std::string& name, int w, int h) {
        std::vector<imagetest::Rgba> pixels(static_cast<std::size_t>(w * h), {0, 0, 255, 255});
        for (int i = 0; i < w * (h / 2); ++i)
            pixels[static_cast<std::size_t>(i)] = {255, 0, 0, 255};
        dir.write(name, imagetest::bmp24(w, h, pixels));
    }

    // Lays root out, draws it (both ways of the tree walk) and answers the quad corners it
    // batched, in order; the batches are flushed afterwards. What went to standard error is
    // in err.
    std::vector<Corner> frame(Widget& root) {
        runLayoutPasses(root);
        ::testing::internal::CaptureStderr();
        renderer.resetClipping();
        RenderEvent render(renderer);
        root.treeHandleEvent(render);
        err = ::testing::internal::GetCapturedStderr();
        std::vector<Corner> out;
        for (int i = 0; i < renderer.batchCount; ++i) {
            const Batch& b = renderer.batches[static_cast<std::size_t>(i)];
            if (b.kind != BatchKind::Quads) continue;
            for (std::size_t k = 0; k < b.vertices.size(); ++k)
                out.push_back(Corner{b.vertices[k], b.texCoords[k]});
        }
        renderer.flush();
        return out;
    }

    imagetest::TempDir dir;
    qk::DirectoryFolder folder;
    qk::zof::RecordingGL fake;
    qk::zof::GLHandle handle;
    Renderer renderer;
    std::string err;
};

}  // namespace qk::lumera::test
