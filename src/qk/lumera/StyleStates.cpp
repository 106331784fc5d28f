#include "qk/lumera/StyleStates.hpp"

#include <algorithm>

namespace qk::lumera {

void StyleStates::registerStyle(std::string name, std::shared_ptr<const Style> s) {
    styles[std::move(name)] = std::move(s);
}

const Style* StyleStates::registered(std::string_view name) const {
    const auto it = styles.find(name);
    return it == styles.end() ? nullptr : it->second.get();
}

TStyle* StyleStates::findActiveStyle(std::string_view name) {
    const auto it = styles.find(name);
    if (it == styles.end()) return nullptr;
    for (TStyle& r : styleRecords)
        if (r.style == it->second && r.state != TStyle::FadingOut) return &r;
    return nullptr;
}

void StyleStates::enableStyle(std::string_view name) {
    TStyle* r = findActiveStyle(name);
    if (r == nullptr) {
        const auto it = styles.find(name);
        if (it == styles.end()) return;
        // A record that is fading out goes on fading out beside the new one.
        styleRecords.push_back(TStyle{it->second, 0.0f, TStyle::FadingIn});
        r = &styleRecords.back();
    }
    r->time = 0.0f;
    r->state = TStyle::FadingIn;
}

void StyleStates::disableStyle(std::string_view name) {
    if (TStyle* r = findActiveStyle(name)) {
        r->time = 0.0f;
        r->state = TStyle::FadingOut;
    }
}

void StyleStates::advanceStyleTime(float dt) {
    if (dt > 0.0f) pendingStyleTime += dt;
}

bool StyleStates::styleUpToDate() const {
    return effectiveStyle != nullptr && pendingStyleTime == 0.0f;
}

const Style& StyleStates::style() { return styleToChange(); }

Style& StyleStates::styleToChange() {
    if (!styleUpToDate()) recompute();
    return *effectiveStyle;
}

float StyleStates::weight(const TStyle& r) {
    switch (r.state) {
        case TStyle::FadingIn:
            return r.style->activation == 0.0f ? 1.0f : r.time / r.style->activation;
        case TStyle::FadingOut:
            // With no fade-out time the record is done before it is ever blended; should
            // one be blended anyway, it no longer counts.
            return r.style->deactivation == 0.0f ? 0.0f : 1.0f - r.time / r.style->deactivation;
        default:
            return 1.0f;
    }
}

void StyleStates::recompute() {
    if (!effectiveStyle) effectiveStyle = std::make_unique<Style>();

    bool anyDone = false;
    for (TStyle& r : styleRecords) {
        r.time += pendingStyleTime;
        if (r.state == TStyle::FadingIn && r.time >= r.style->activation) {
            r.state = TStyle::On;
            r.time = 0.0f;
        } else if (r.state == TStyle::FadingOut && r.time >= r.style->deactivation) {
            r.state = TStyle::Done;
            anyDone = true;
        }
    }
    // A state that has gone must leave no trace: blend afresh from nothing. Otherwise the
    // blend goes on from the last one, so a partial weight mixes with the previous result.
    if (anyDone) {
        effectiveStyle->reset();
        std::erase_if(styleRecords, [](const TStyle& r) { return r.state == TStyle::Done; });
    }
    pendingStyleTime = 0.0f;

    for (const TStyle& r : styleRecords) blendStyle(*effectiveStyle, *r.style, weight(r));
}

}  // namespace qk::lumera
