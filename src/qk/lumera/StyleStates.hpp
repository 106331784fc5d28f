#pragma once
// The style-support part of a widget: the styles registered per state name, the states that
// are on, fading in or fading out, and the effective style blended from them. A widget holds
// one and forwards its style operations to it; passing a state change on to sub-widgets is
// the widget's own business and happens before it calls in here.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qk/lumera/backend/gl/Style.hpp"

namespace qk::lumera {

// One style state: the registered style (compared by identity), the seconds spent in the
// current state, and the state.
struct TStyle {
    enum State : std::uint8_t { On = 0, FadingIn = 1, FadingOut = 2, Done = 3 };

    std::shared_ptr<const Style> style;
    float time = 0.0f;
    std::uint8_t state = On;
};

class StyleStates {
public:
    // styles[name] = s, replacing an earlier one; switches nothing on. Records of a replaced
    // style keep it alive until they are done.
    void registerStyle(std::string name, std::shared_ptr<const Style> s);
    // Restarts the state's fade-in, or starts one; a name never registered does nothing.
    void enableStyle(std::string_view name);
    // Starts the state's fade-out; a state that is not on is ignored.
    void disableStyle(std::string_view name);
    // The first record of the registered style that is not fading out, or null.
    TStyle* findActiveStyle(std::string_view name);
    // Time for the fades; the blend happens when the style is next read.
    void advanceStyleTime(float dt);
    bool styleUpToDate() const;
    // The effective style, blended anew when time has passed since the last blend.
    const Style& style();
    // The same style for writing: components set here hold until a blend starts afresh
    // (a state that is done), which drops them.
    Style& styleToChange();

    const std::vector<TStyle>& records() const { return styleRecords; }
    const Style* registered(std::string_view name) const;
    float pendingTime() const { return pendingStyleTime; }

    // The weight a record blends with.
    static float weight(const TStyle& r);

private:
    void recompute();

    std::vector<TStyle> styleRecords;
    std::unique_ptr<Style> effectiveStyle;  // made on first need
    float pendingStyleTime = 0.0f;
    std::map<std::string, std::shared_ptr<const Style>, std::less<>> styles;
};

}  // namespace qk::lumera
