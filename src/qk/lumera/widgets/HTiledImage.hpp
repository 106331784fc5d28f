#pragma once
// One image repeated side by side from the widget's left edge until tiledWidth pixels are
// covered, the last copy cut. Each tile is the image's own width and the widget's full
// height; the image is never stretched. The progress bar's fill is one of these.
//
// The image is the "file" written through the property, held by the widget's style for the
// state "normal" and loaded by the renderer when that style is first drawn; until then the
// tile width reads 0 and nothing is drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "qk/lumera/Property.hpp"
#include "qk/lumera/Widget.hpp"
#include "qk/lumera/backend/gl/Style.hpp"

namespace qk::lumera {

class HTiledImage : public Widget {
public:
    // Registers its own style as "normal" and switches it on.
    HTiledImage();

    int iterProperties(const PropertyVisitor& visitor) override;
    HTiledImage& applyPropsText(std::string_view text) override;
    std::string_view widgetTypeName() const override { return "HTiledImage"; }

    // The path of the tile image, read through the GUI's folder.
    virtual HTiledImage& file(std::string path);
    virtual const std::string& file() const { return file_; }
    // The image's pixel width: 0 until the renderer has loaded it (or when it cannot), 1 when
    // there is no image.
    virtual std::int32_t tileWidth() const;
    // The width in pixels to cover; 0 or less covers nothing.
    virtual std::int32_t tiledWidth() const { return tiledWidth_; }
    virtual HTiledImage& tiledWidth(std::int32_t w);

    // The tiles, once per frame (on the way down), in window coordinates; no clip is pushed.
    bool handleRender(RenderEvent& e) override;

    const Style& normalStyle() const { return *normalStyle_; }

    static PropertyList& properties();
    // Run once from the widget library's start-up; running it again changes nothing.
    static void registerProperties();

private:
    std::string file_;
    std::shared_ptr<Style> normalStyle_;
    std::int32_t tiledWidth_ = 0;
};

}  // namespace qk::lumera
