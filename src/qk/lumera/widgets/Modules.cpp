#include "qk/lumera/widgets/Modules.hpp"

#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/ClipView.hpp"
#include "qk/lumera/widgets/Graphic.hpp"
#include "qk/lumera/widgets/HTiledImage.hpp"
#include "qk/lumera/widgets/Label.hpp"
#include "qk/lumera/widgets/Progressbar.hpp"
#include "qk/lumera/widgets/ScrollView.hpp"
#include "qk/lumera/widgets/Scrollbar.hpp"
#include "qk/lumera/widgets/Slider.hpp"
#include "qk/lumera/widgets/WidgetSlider.hpp"

namespace qk::lumera {

namespace {

// Graphics and text.
void registerBasicWidgets() {
    Graphic::registerProperties();
    registerWidgetType("Graphic", widgetCreator<Graphic>());
    Label::registerProperties();
    registerWidgetType("Label", widgetCreator<Label>());
}

// Clipping, sliders, scroll bars and views, the tiled image and the progress bar.
void registerScrollingWidgets() {
    ClipView::registerProperties();
    registerWidgetType("ClipView", widgetCreator<ClipView>());
    HWidgetSlider::registerProperties();
    registerWidgetType("HWidgetSlider", widgetCreator<HWidgetSlider>());
    VWidgetSlider::registerProperties();
    registerWidgetType("VWidgetSlider", widgetCreator<VWidgetSlider>());
    HSlider::registerProperties();
    registerWidgetType("HSlider", widgetCreator<HSlider>());
    VSlider::registerProperties();
    registerWidgetType("VSlider", widgetCreator<VSlider>());
    HTiledImage::registerProperties();
    registerWidgetType("HTiledImage", widgetCreator<HTiledImage>());
    Progressbar::registerProperties();
    registerWidgetType("Progressbar", widgetCreator<Progressbar>());
    ScrollbarButton::registerProperties();
    registerWidgetType("ScrollbarButton", widgetCreator<ScrollbarButton>());
    HScrollbar::registerProperties();
    registerWidgetType("HScrollbar", widgetCreator<HScrollbar>());
    VScrollbar::registerProperties();
    registerWidgetType("VScrollbar", widgetCreator<VScrollbar>());
    ScrollView::registerProperties();
    registerWidgetType("ScrollView", widgetCreator<ScrollView>());
}

}  // namespace

void registerWidgetLibrary() {
    registerBasicWidgets();
    registerScrollingWidgets();
}

}  // namespace qk::lumera
