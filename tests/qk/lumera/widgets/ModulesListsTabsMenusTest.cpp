// The widget library's start-up registers the pick lists, the combo box, the icon, the tabs,
// the menus and the tree view: a configuration builds each by its name, with its own
// properties after its base's.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "ListsTabsMenusFrames.hpp"
#include "qk/lumera/widgets/Combo.hpp"
#include "qk/lumera/widgets/Icon.hpp"
#include "qk/lumera/widgets/Menu.hpp"
#include "qk/lumera/widgets/Modules.hpp"
#include "qk/lumera/widgets/Picker.hpp"
#include "qk/lumera/widgets/TabButton.hpp"
#include "qk/lumera/widgets/TabView.hpp"
#include "qk/lumera/widgets/TextList.hpp"
#include "qk/lumera/widgets/TreeView.hpp"
#include "support/lumera/PropertyNames.hpp"

namespace qk::lumera {
namespace {

using Names = std::vector<std::string>;

// Adds nothing to the fixture but a suite name for these tests.
class ListsTabsMenusKinds : public test::ListsTabsMenusFrames {};

TEST_F(ListsTabsMenusKinds, AConfigurationBuildsEachByItsName) {
    struct Kind {
        const char* name;
        const std::type_info& type;
        Names own;  // the last properties listed, the kind's own
    };
    // A name may stand twice in a tail: TabButton's begins and ends with active. The three menus
    // share one list, and so do the three menu items.
    const Kind kinds[] = {
        {"Picker", typeid(Picker), {"pickedIdx"}},
        {"TextList", typeid(TextList), {"pickedIdx", "items"}},
        {"Combo", typeid(Combo), {"selected", "addItem", "selectedIdx", "items"}},
        {"Icon", typeid(Icon), {"addIcon", "iconIndex"}},
        {"TabButton", typeid(TabButton), {"active", "hover", "text", "edgeType", "active"}},
        {"TabView", typeid(TabView), {"activeTab"}},
        {"MenuOverlaySlot", typeid(MenuOverlaySlot), {}},
        {"GenericMenu", typeid(GenericMenu), {"topLevel"}},
        {"HMenu", typeid(HMenu), {"topLevel"}},
        {"VMenu", typeid(VMenu), {"topLevel"}},
        {"GenericMenuItem",
         typeid(GenericMenuItem),
         {"openable", "active", "text", "childDir", "clicked"}},
        {"HMenuItem", typeid(HMenuItem), {"openable", "active", "text", "childDir", "clicked"}},
        {"VMenuItem", typeid(VMenuItem), {"openable", "active", "text", "childDir", "clicked"}},
        {"TreeView", typeid(TreeView), {}},
    };
    // Each widget is named after its kind with a 1 added, so Picker becomes all.Picker1.
    std::string entries = "new Group all {";
    for (const Kind& k : kinds) entries += std::string(" new ") + k.name + " " + k.name + "1;";
    entries += " }";
    load(entries);
    // Starting the library again changes nothing.
    registerWidgetLibrary();
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        Widget* w = asWidget(d.gui.root()->get(std::string("all.") + k.name + "1").widget());
        ASSERT_NE(w, nullptr);
        // Dereferencing the pointer makes typeid give the exact class of the object. A cast would
        // not do: it would also accept a derived class where the base was asked for.
        EXPECT_EQ(typeid(*w), k.type);
        EXPECT_EQ(w->widgetTypeName(), k.name);
        EXPECT_NE(created.find(std::string("Creating widget: ") + k.name + "\n"),
                  std::string::npos);
        const Names names = test::propertyNames(*w);
        const Names plain = test::propertyNames(*makeWidget<Widget>());
        // This has to stop the test on failure, because the iterator below would otherwise start
        // before the beginning of the list.
        ASSERT_GE(names.size(), k.own.size());
        // Just the tail is compared, as many names as the kind has of its own: for TextList the
        // last two, pickedIdx and items.
        EXPECT_EQ(Names(names.end() - static_cast<std::ptrdiff_t>(k.own.size()), names.end()),
                  k.own);
        // An empty tail matches any widget, so a kind with no properties of its own is held to the
        // number of names of a plain Widget instead.
        if (k.own.empty()) {
            EXPECT_EQ(names.size(), plain.size()) << "nothing of its own";
        }
    }
}

}  // namespace
}  // namespace qk::lumera
