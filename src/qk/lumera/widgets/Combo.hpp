#pragma once
// A drop-down selector: a framed text input with a button that opens a popup list of items.
// The popup is no part of the combo's hierarchy: while the combo is open it joins the GUI
// context's overlay at the end of every frame, right below the combo and as wide as it.
// Picking an item copies its text into the input and closes the popup; a press outside the
// popup and the button closes it through a handler in the context's global table.
//
// The definition "Combo" exposes "input" (an Input), "button" (a GenericButton), "popup" (any
// container, shown only through the overlay) and "textList" (a TextList, normally inside the
// popup). Each name is taken, so the frame's clearing reaches none of them.
//
// Frame timing: a click on an item is stored by the picker when the input arrives, resolved in
// the layout of that frame and taken by the combo at the end of the next one.
//
// Ownership: the combo owns its parts as their composite; the global table holds a shared
// reference to the combo while its handler is installed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"

namespace qk::lumera {

class GenericButton;
class Input;
class TextList;

class Combo : public WithProperties<Combo, CustomWidgetT<Group>> {
public:
    std::string_view widgetTypeName() const override { return "Combo"; }

    // Appends an item to the list.
    virtual Combo& addItem(std::string text);
    // No items and no selection; the input keeps its text.
    virtual void clearItems();
    // A click on the button that came back up unstopped opens or closes the popup.
    virtual bool handleClick(ClickEvent& e);
    // The input's text.
    virtual std::string selected() const;
    virtual Combo& selected(std::string text);
    // The index of the item last selected, while the input still shows its text; else -1.
    virtual std::int32_t selectedIdx() const;
    // Selects an item: an index outside the items changes nothing.
    virtual Combo& selectedIdx(std::int32_t index);
    virtual const std::vector<std::string>& items() const;
    // The list's pick becomes the selection.
    virtual void takePick();
    // A press outside the popup and the button closes the combo; true removes the handler.
    virtual bool handleGlobalMouseButton(MouseButtonEvent& e);
    // Once per opening that finds it missing.
    virtual void installGlobalButtonHandler();

    // Takes a pick and closes, or puts the open popup into the overlay at the combo's width.
    void onFrameEnd() override;
    // The open popup goes right below the combo.
    bool handleExpandLayout(ExpandLayoutEvent& e) override;

    bool isOpen() const { return open_; }
    bool handlerInstalled() const { return handlerInstalled_; }
    Input& input() const { return *input_; }
    GenericButton& button() const { return *button_; }
    Widget& popup() const { return *popup_; }
    TextList& textList() const { return *textList_; }

    // "selected", "addItem" (only writing it means something), "selectedIdx", "items".
    static void registerProperties();

    static constexpr float popupHeight = 150;

protected:
    // The definition's inner widgets, the four parts, the popup out of the hierarchy, and the
    // click handler after the button's own.
    void init() override;

private:
    bool handlerInstalled_ = false;
    Input* input_ = nullptr;
    GenericButton* button_ = nullptr;
    Widget* popup_ = nullptr;
    TextList* textList_ = nullptr;
    bool open_ = false;
    std::int32_t selectedIndex_ = -1;
    std::string selectedText_;
};

}  // namespace qk::lumera
