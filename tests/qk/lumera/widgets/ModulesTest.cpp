/*
 * Builds one widget of each scrolling kind from a configuration and checks its class, its type
 * name and its line in the creation output. The names go into one group, whose single load creates
 * them all. The library is then started a second time, and the properties of the clip view must
 * still be the same two.
 */
#include "qk/lumera/widgets/Modules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "ScrollingFrames.hpp"
#include "qk/lumera/widgets/ClipView.hpp"
#include "qk/lumera/widgets/HTiledImage.hpp"
#include "qk/lumera/widgets/Progressbar.hpp"
#include "qk/lumera/widgets/ScrollView.hpp"
#include "qk/lumera/widgets/Scrollbar.hpp"
#include "qk/lumera/widgets/Slider.hpp"
#include "qk/lumera/widgets/WidgetSlider.hpp"
#include "support/lumera/PropertyNames.hpp"

namespace qk::lumera {
namespace {

// Adds nothing to the fixture but a suite name.
class WidgetLibrary : public test::ScrollingFrames {};

TEST_F(WidgetLibrary, AConfigurationBuildsEveryScrollingKindByItsName) {
    struct Kind {
        const char* name;
        const std::type_info& type;
    };
    const Kind kinds[] = {
        {"ClipView", typeid(ClipView)},
        {"HWidgetSlider", typeid(HWidgetSlider)},
        {"VWidgetSlider", typeid(VWidgetSlider)},
        {"HSlider", typeid(HSlider)},
        {"VSlider", typeid(VSlider)},
        {"HTiledImage", typeid(HTiledImage)},
        {"Progressbar", typeid(Progressbar)},
        {"ScrollbarButton", typeid(ScrollbarButton)},
        {"HScrollbar", typeid(HScrollbar)},
        {"VScrollbar", typeid(VScrollbar)},
        {"ScrollView", typeid(ScrollView)},
    };
    std::string entries = "new Group all {";
    // The kind's name serves twice, as the factory name and, with a 1 added, as the widget's name:
    // ClipView is found at all.ClipView1.
    for (const Kind& k : kinds) entries += std::string(" new ") + k.name + " " + k.name + "1;";
    entries += " }";
    load(entries);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        IWidget* w = d.gui.root()->get(std::string("all.") + k.name + "1").widget();
        ASSERT_NE(w, nullptr);
        // The exact class is compared, so a base class built under a derived kind's name would
        // fail.
        EXPECT_EQ(typeid(*w), k.type);
        EXPECT_EQ(asWidget(w)->widgetTypeName(), k.name);
        EXPECT_NE(created.find(std::string("Creating widget: ") + k.name + "\n"),
                  std::string::npos);
    }
    // Starting the library again changes nothing.
    registerWidgetLibrary();
    // The whole list is compared, so a property added again by the second start would show up as
    // an extra entry.
    const std::vector<std::string> names = test::propertyNames(at<ClipView>("all.ClipView1"));
    EXPECT_EQ(names, (std::vector<std::string>{"offset", "useChildSize"}));
}

}  // namespace
}  // namespace qk::lumera
