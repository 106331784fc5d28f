#pragma once
// A composite holding a Picker whose items are labels made from a list of strings, one 12-pixel
// label per item stretched to the list's width. The combo box uses one as its popup list.
//
// The definition exposes the picker as "picker" and binds the list's "pickedIdx" to the
// picker's (pickedIdx = prop(picker.pickedIdx)). The list owns the labels it makes; they stay
// in the picker across frames, since the picker's name is not among the list's named
// sub-widgets that the frame clears.
//
// A pick counts only while it names an item: after clear (which keeps the picker's index) and
// fewer items, an index beyond them is no pick, and pickedText gives "".
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qk/lumera/CustomWidget.hpp"
#include "qk/lumera/Property.hpp"
#include "qk/lumera/widgets/Group.hpp"
#include "qk/lumera/widgets/Picker.hpp"

namespace qk::lumera {

class TextList : public WithProperties<TextList, CustomWidgetT<Group>> {
public:
    std::string_view widgetTypeName() const override { return "TextList"; }

    // A label of the text at font size 12, filling its row, after the others.
    virtual TextList& addItem(std::string text);
    // No items and no labels; the picker keeps its index until resetPick.
    virtual TextList& clear();
    virtual void resetPick() { picker_->resetPick(); }
    // The picked index names an item.
    virtual bool hasPick() const;
    // The picked item's text; "" while there is no pick.
    virtual std::string pickedText() const;
    virtual const std::vector<std::string>& items() const { return items_; }
    virtual std::int32_t pickedIdx() const { return pickedIdx_.get(*this); }

    Picker& picker() const { return *picker_; }

    // "pickedIdx" (read-only, linked), "items" (read-only).
    static void registerProperties();

protected:
    // Takes "picker"; a definition that does not bind "pickedIdx" raises LumeraException.
    void init() override;

private:
    std::vector<std::string> items_;
    Picker* picker_ = nullptr;
    PropertyLink<std::int32_t> pickedIdx_{"pickedIdx"};
    std::vector<std::shared_ptr<Widget>> labels_;
};

}  // namespace qk::lumera
