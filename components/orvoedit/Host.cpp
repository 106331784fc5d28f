/*
 * Stores the two callback tables and forwards each wrapper call to the matching entry, passing the
 * wrapped host object first. Each wrapper tests its entry at the moment of the call, so the host
 * may fill the tables after editors exist. Surface reads the same table through a reference taken
 * when it is built, not through a copy.
 */
#include "Host.hpp"

#include <limits>

namespace orvo {

namespace {

// Filled by the host through getOrvoFuncsStruct and getOrvoFactoriesStruct; zero until then.
OrvoCallbacks callbacks;
// Static storage starts out zeroed, which is what makes the null tests below valid before the host
// has written anything.
OrvoFactories factories;

// Texts longer than an int32_t length are cut; no line of a real document comes near it.
std::int32_t lengthOf(std::string_view text) {
    // A text of 3,000,000,000 bytes is passed on as 2,147,483,647; a plain cast would not keep
    // that value.
    constexpr std::size_t most = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(text.size() < most ? text.size() : most);
}

}  // namespace

OrvoCallbacks& hostCallbacks() noexcept { return callbacks; }
OrvoFactories& hostFactories() noexcept { return factories; }

OrvoRect HostEditor::clientRectangle() const {
    if (callbacks.clientRectangle == nullptr) return OrvoRect{0, 0, 0, 0};
    return callbacks.clientRectangle(host_);
}

void HostEditor::setMouseCapture(bool captured) const {
    if (callbacks.setMouseCapture != nullptr) callbacks.setMouseCapture(host_, captured);
}

bool HostEditor::hasMouseCapture() const {
    return callbacks.hasMouseCapture != nullptr && callbacks.hasMouseCapture(host_);
}

void Surface::setClip(OrvoRect r) const {
    if (cb_.setClip != nullptr) cb_.setClip(host_, r);
}

void Surface::fill(OrvoRect r, OrvoColour colour) const {
    if (cb_.fillRectangle != nullptr) cb_.fillRectangle(host_, r, colour);
}

void Surface::fillAlpha(OrvoRect r, OrvoColour colour, int alpha) const {
    if (cb_.alphaRectangle != nullptr)
        cb_.alphaRectangle(host_, r, 0, colour, alpha, colour, alpha, 0);
}

void Surface::drawText(OrvoRect r, std::int32_t baselineY, std::string_view text,
                       OrvoColour fore) const {
    if (cb_.drawTextTransparent != nullptr && !text.empty())
        cb_.drawTextTransparent(host_, r, nullptr, baselineY, text.data(), lengthOf(text), fore);
}

// Without the callback, or for an empty text, positions is not touched, so a caller that reads it
// must have filled it beforehand.
void Surface::measure(std::string_view text, std::int32_t* positions) const {
    if (cb_.measureWidths != nullptr && !text.empty())
        cb_.measureWidths(host_, nullptr, text.data(), lengthOf(text), positions);
}

std::int32_t Surface::textWidth(std::string_view text) const {
    if (cb_.textWidth == nullptr || text.empty()) return 0;
    return cb_.textWidth(host_, nullptr, text.data(), lengthOf(text));
}

std::int32_t Surface::charWidth(char c) const {
    return cb_.charWidth != nullptr ? cb_.charWidth(host_, nullptr, c) : 0;
}

std::int32_t Surface::ascent() const {
    return cb_.ascent != nullptr ? cb_.ascent(host_, nullptr) : 0;
}

std::int32_t Surface::descent() const {
    return cb_.descent != nullptr ? cb_.descent(host_, nullptr) : 0;
}

std::int32_t Surface::height() const {
    return cb_.height != nullptr ? cb_.height(host_, nullptr) : 0;
}

}  // namespace orvo
