/*
 * Drives a GuiContext through whole frames: the clock moves first, so that begin already runs at
 * the new time, and render comes after end.
 */
#include "support/lumera/FrameDriver.hpp"

#include <stdexcept>
#include <string>

namespace qk::lumera::test {

FrameDriver::FrameDriver() : before_(installGui(&gui)) {}

FrameDriver::~FrameDriver() { installGui(before_); }

const Config& FrameDriver::useConfig(std::string_view text) {
    std::unique_ptr<Config> cfg = parseConfigText(text, "test.cfg");
    if (!cfg) throw std::invalid_argument("no configuration in the text: " + std::string(text));
    useConfig(std::move(cfg));
    return *config_;
}

void FrameDriver::useConfig(std::unique_ptr<Config> cfg) {
    // Taken before the move below empties cfg; a null cfg leaves config_ null and the earlier
    // configurations kept.
    config_ = cfg.get();
    if (cfg) configs_.push_back(std::move(cfg));
}

void FrameDriver::frame(const std::function<void(GuiContext&)>& body, double seconds) {
    clock.advance(seconds);
    begin();
    if (body) body(gui);
    end();
    render();
}

}  // namespace qk::lumera::test
