/*
 * Keeps the strings, the labels made from them and the picker's rows in the same order, so that a
 * picked index can look up its string directly. init comes first, since adding, clearing and
 * reading the pick all go through the picker it takes.
 */
#include "qk/lumera/widgets/TextList.hpp"

#include <utility>

#include "qk/lumera/widgets/Label.hpp"

namespace qk::lumera {

void TextList::init() {
    CustomWidgetT::init();
    picker_ = &takeSub<Picker>("picker");
    if (!pickedIdx_.linked())
        throwLumeraException(
            "Custom widget 'TextList': its definition must bind pickedIdx = "
            "prop(picker.pickedIdx);");
}

TextList& TextList::addItem(std::string text) {
    IWidget* rows = picker_->getSub("");
    auto label = makeWidget<Label>();
    label->applyPropsText("fontSize = 12;");
    label->text(text);
    label->layoutAttribs("hexpand hfill");
    rows->addChild(*label);
    labels_.push_back(std::move(label));
    items_.push_back(std::move(text));
    return *this;
}

TextList& TextList::clear() {
    items_.clear();
    // The rows let go of the labels before labels_ gives up its references to them.
    picker_->getSub("")->removeChildren();
    labels_.clear();
    return *this;
}

bool TextList::hasPick() const {
    const std::int32_t i = picker_->pickedIdx();
    // With 3 items, 2 is a pick but 3 and -1 are not; the sign is tested first because the cast
    // would make -1 huge.
    return i >= 0 && static_cast<std::size_t>(i) < items_.size();
}

std::string TextList::pickedText() const {
    if (!hasPick()) return {};
    return items_[static_cast<std::size_t>(picker_->pickedIdx())];
}

void TextList::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(linkedProperty<std::int32_t, TextList>("pickedIdx", &TextList::pickedIdx_, true));
    l.add(readOnlyProperty<std::vector<std::string>, TextList>(
        "items", [](TextList& t) { return t.items(); }));
}

}  // namespace qk::lumera
