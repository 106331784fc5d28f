/*
 * Makes the library's widgets known by name: each type gets a factory entry that pairs a string
 * with a creator, and most types first have their property list filled. The work is split into one
 * helper per group of widgets, and registerWidgetLibrary at the end calls them all. The helpers
 * are local to this code, so that function is the only way in. They pass nothing to one another;
 * what they leave behind is the shared factory, the property lists and the editor's loader record.
 */
#include "qk/lumera/widgets/Modules.hpp"

#include "qk/lumera/Orvo.hpp"
#include "qk/lumera/WidgetFactory.hpp"
#include "qk/lumera/widgets/Angle.hpp"
#include "qk/lumera/widgets/Check.hpp"
#include "qk/lumera/widgets/ClipView.hpp"
#include "qk/lumera/widgets/CodeEditor.hpp"
#include "qk/lumera/widgets/Combo.hpp"
#include "qk/lumera/widgets/Draggable.hpp"
#include "qk/lumera/widgets/Graphic.hpp"
#include "qk/lumera/widgets/HTiledImage.hpp"
#include "qk/lumera/widgets/Icon.hpp"
#include "qk/lumera/widgets/Input.hpp"
#include "qk/lumera/widgets/InputArea.hpp"
#include "qk/lumera/widgets/Label.hpp"
#include "qk/lumera/widgets/Menu.hpp"
#include "qk/lumera/widgets/Picker.hpp"
#include "qk/lumera/widgets/Progressbar.hpp"
#include "qk/lumera/widgets/SceneView.hpp"
#include "qk/lumera/widgets/ScrollView.hpp"
#include "qk/lumera/widgets/Scrollbar.hpp"
#include "qk/lumera/widgets/Slider.hpp"
#include "qk/lumera/widgets/Spinner.hpp"
#include "qk/lumera/widgets/TabButton.hpp"
#include "qk/lumera/widgets/TabView.hpp"
#include "qk/lumera/widgets/TextList.hpp"
#include "qk/lumera/widgets/TickBox.hpp"
#include "qk/lumera/widgets/TreeView.hpp"
#include "qk/lumera/widgets/WidgetSlider.hpp"
#include "qk/lumera/widgets/Workspace.hpp"
#include "qk/lumera/widgets/XCheck.hpp"

namespace qk::lumera {

namespace {

// Graphics and text.
void registerBasicWidgets() {
    // The pattern for the helpers below: the static property list first, then the factory entry,
    // so that a type which can be created by name already has its properties. The string is the
    // name to create it by; for Label it equals what widgetTypeName() returns, and the two should
    // be changed together.
    Graphic::registerProperties();
    registerWidgetType("Graphic", widgetCreator<Graphic>());
    Label::registerProperties();
    registerWidgetType("Label", widgetCreator<Label>());
}

// Check boxes and text input; each kind's properties before its factory entry.
void registerChecksAndTextInput() {
    TickBox::registerProperties();
    registerWidgetType("TickBox", widgetCreator<TickBox>());
    Check::registerProperties();
    registerWidgetType("Check", widgetCreator<Check>());
    XCheck::registerProperties();
    registerWidgetType("XCheck", widgetCreator<XCheck>());
    InputArea::registerProperties();
    registerWidgetType("InputArea", widgetCreator<InputArea>());
    Input::registerProperties();
    registerWidgetType("Input", widgetCreator<Input>());
}

// The spinner button, then the spinners of every value type, then the input spinners.
template <class... T>
void registerSpinners() {
    // Stands outside the folds because the button does not depend on T; inside them it would be
    // registered once per value type. The comma folds run from left to right, the whole first one
    // before the second. With the four types passed below, that makes 1 + 4 + 4 = 9 factory
    // entries, and spinnerFactoryName builds the name of each spinner from its value type.
    registerWidgetType("SpinnerButton", widgetCreator<SpinnerButton>());
    ((Spinner<T>::registerProperties(),
      registerWidgetType(spinnerFactoryName<T>("Spinner"), widgetCreator<Spinner<T>>())),
     ...);
    ((InputSpinner<T>::registerProperties(),
      registerWidgetType(spinnerFactoryName<T>("InputSpinner"), widgetCreator<InputSpinner<T>>())),
     ...);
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
    // The button has an entry and properties of its own, separate from those of the two scroll
    // bars.
    ScrollbarButton::registerProperties();
    registerWidgetType("ScrollbarButton", widgetCreator<ScrollbarButton>());
    HScrollbar::registerProperties();
    registerWidgetType("HScrollbar", widgetCreator<HScrollbar>());
    VScrollbar::registerProperties();
    registerWidgetType("VScrollbar", widgetCreator<VScrollbar>());
    ScrollView::registerProperties();
    registerWidgetType("ScrollView", widgetCreator<ScrollView>());
}

// Pick lists: the picker, the text list made of labels on it, the combo box that opens one.
void registerPickLists() {
    // Both property lists are filled before either type can be created by name. Keep that order
    // when adding a kind to this group.
    Picker::registerProperties();
    TextList::registerProperties();
    registerWidgetType("Picker", widgetCreator<Picker>());
    registerWidgetType("TextList", widgetCreator<TextList>());
    Combo::registerProperties();
    registerWidgetType("Combo", widgetCreator<Combo>());
}

void registerIcon() {
    Icon::registerProperties();
    registerWidgetType("Icon", widgetCreator<Icon>());
}

void registerTabs() {
    TabButton::registerProperties();
    TabView::registerProperties();
    registerWidgetType("TabButton", widgetCreator<TabButton>());
    registerWidgetType("TabView", widgetCreator<TabView>());
}

// The slot, the menus, the items: the bars and lists differ from the generic kinds by their
// definitions only.
void registerMenus() {
    // Two calls serve all the menu kinds: HMenu and VMenu derive from GenericMenu, HMenuItem and
    // VMenuItem from GenericMenuItem, and none of the four declares properties of its own. Each
    // still needs its own entry below, since the factory goes by name.
    GenericMenu::registerProperties();
    GenericMenuItem::registerProperties();
    // Items do not depend on this entry for their own slot: GenericMenuItem::init makes that one
    // directly by type.
    registerWidgetType("MenuOverlaySlot", widgetCreator<MenuOverlaySlot>());
    registerWidgetType("GenericMenu", widgetCreator<GenericMenu>());
    registerWidgetType("HMenu", widgetCreator<HMenu>());
    registerWidgetType("VMenu", widgetCreator<VMenu>());
    registerWidgetType("GenericMenuItem", widgetCreator<GenericMenuItem>());
    registerWidgetType("HMenuItem", widgetCreator<HMenuItem>());
    registerWidgetType("VMenuItem", widgetCreator<VMenuItem>());
}

// An entry alone, with no property list filled here; the scene view and the code editor are
// registered in the same way.
void registerTreeView() { registerWidgetType("TreeView", widgetCreator<TreeView>()); }

// Workspaces and the panels dragged about in them.
void registerPanelWidgets() {
    Workspace::registerProperties();
    registerWidgetType("Workspace", widgetCreator<Workspace>());
    Draggable::registerProperties();
    registerWidgetType("Draggable", widgetCreator<Draggable>());
}

// The code editor, then the loader record of the editing component it loads on creation.
void registerCodeEditor() {
    registerWidgetType("CodeEditor", widgetCreator<CodeEditor>());
    // Runs at registration, whether or not an editor is ever created, so the record is there
    // before the first one needs it.
    configureOrvoLoader();
}

// The 3D scene view.
void registerSceneWidgets() { registerWidgetType("SceneView", widgetCreator<SceneView>()); }

// The angle dial.
void registerDialWidgets() {
    Angle::registerProperties();
    registerWidgetType("Angle", widgetCreator<Angle>());
}

}  // namespace

// Call this before widgets are created by type name. A new widget kind needs its header included
// above and its entry in one of the helpers; a new helper has no effect until it is called here.
void registerWidgetLibrary() {
    registerBasicWidgets();
    registerChecksAndTextInput();
    registerPanelWidgets();
    registerCodeEditor();
    // This list decides which spinners can be created by name. Another type added to it brings two
    // more entries, one Spinner and one InputSpinner; a spinner of a type not listed gets no entry
    // here.
    registerSpinners<ubyte, std::int32_t, float, double>();
    registerPickLists();
    registerScrollingWidgets();
    registerIcon();
    registerTabs();
    registerMenus();
    registerSceneWidgets();
    registerTreeView();
    registerDialWidgets();
}

}  // namespace qk::lumera
