#pragma once
// The game's GUI configuration, data/gui.cfg, for tests and benchmarks of the widgets it
// defines: loaded as the game loads it, through the GUI context's folder, with entries of the
// test's own in place of the file's (the game's window, which would open a native window in
// every frame of a test). Header-only: the data folder is a definition of the test and
// benchmark executables (QK_GAME_DATA).
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "qk/lumera/ConfigLinker.hpp"
#include "qk/lumera/Context.hpp"
#include "qk/lumera/WidgetConfig.hpp"

namespace qk::lumera::test {

// Mounts the data folder and the stand-in faces in g's folder, loads "gui.cfg", drops its
// widget entries and adds the widget entries and definitions of the text (as the file
// "entries.cfg"). g must be the program's context (a FrameDriver's is, while it lives): the
// loading reads through gui().
inline std::unique_ptr<Config> gameConfig(GuiContext& g, std::string_view entries = {}) {
    if (&g != &gui()) throw std::logic_error("gameConfig: the context is not the program's");
    g.mountDir(QK_GAME_DATA);
    g.mountDir(QK_TEST_FONTS);
    std::unique_ptr<Config> cfg = loadGuiConfig("gui.cfg");
    if (!cfg) throw std::runtime_error("data/gui.cfg could not be loaded");
    cfg->widgets.clear();
    if (!entries.empty()) {
        const std::unique_ptr<Config> more = parseConfigText(entries, "entries.cfg");
        if (!more) throw std::runtime_error("no entries in: " + std::string(entries));
        cfg->widgets.insert(cfg->widgets.end(), more->widgets.begin(), more->widgets.end());
        cfg->types.insert(cfg->types.end(), more->types.begin(), more->types.end());
    }
    return cfg;
}

}  // namespace qk::lumera::test
