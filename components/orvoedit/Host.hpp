#pragma once
// The host's side as the component reaches it: the two tables that the host fills, and thin
// wrappers over its editor and surface objects. A callback the host left empty does nothing
// and answers 0, so a half-filled table never crashes the component.
#include <cstdint>
#include <string_view>

#include "orvo_abi.h"

namespace orvo {

OrvoCallbacks& hostCallbacks() noexcept;
OrvoFactories& hostFactories() noexcept;

class HostEditor {
public:
    explicit HostEditor(void* host) noexcept : host_(host) {}

    OrvoRect clientRectangle() const;
    void setMouseCapture(bool captured) const;
    bool hasMouseCapture() const;

private:
    void* host_;
};

class Surface {
public:
    explicit Surface(void* host) noexcept : host_(host), cb_(hostCallbacks()) {}

    void setClip(OrvoRect r) const;
    void fill(OrvoRect r, OrvoColour colour) const;
    void fillAlpha(OrvoRect r, OrvoColour colour, int alpha) const;
    // Text without tabs or control bytes, printed from r.left on baselineY.
    void drawText(OrvoRect r, std::int32_t baselineY, std::string_view text, OrvoColour fore) const;
    // The right edge of each character at its first byte; other entries are left as they are.
    void measure(std::string_view text, std::int32_t* positions) const;
    std::int32_t textWidth(std::string_view text) const;
    std::int32_t charWidth(char c) const;
    std::int32_t ascent() const;
    std::int32_t descent() const;
    std::int32_t height() const;

private:
    void* host_;
    const OrvoCallbacks& cb_;
};

}  // namespace orvo
