#include "qk/lumera/widgets/Modules.hpp"

#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/ClipView.hpp"
#include "qk/lumera/widgets/HTiledImage.hpp"

namespace qk::lumera {

namespace {

// Clipping, sliders, scroll bars and views, the tiled image and the progress bar.
void registerScrollingWidgets() {
    ClipView::registerProperties();
    registerWidgetType("ClipView", widgetCreator<ClipView>());
    HTiledImage::registerProperties();
    registerWidgetType("HTiledImage", widgetCreator<HTiledImage>());
}

}  // namespace

void registerWidgetLibrary() { registerScrollingWidgets(); }

}  // namespace qk::lumera
