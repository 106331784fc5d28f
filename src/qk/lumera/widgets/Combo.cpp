/*
 * Joins a text field, a button and a popup list into one selector whose value is the input's text,
 * with a remembered index beside it. A button click flips the open flag and, on opening, makes
 * sure a global press handler is waiting; that handler clears the flag on a press elsewhere. While
 * the flag is set, the end of each frame either takes a pending pick and closes, or queues the
 * popup for the overlay, and the layout pass positions it. The part pointers are null until init
 * has run.
 */
#include "qk/lumera/widgets/Combo.hpp"

#include <cstdio>
#include <utility>

#include "qk/lumera/Context.hpp"
#include "qk/lumera/widgets/GenericButton.hpp"
#include "qk/lumera/widgets/Input.hpp"
#include "qk/lumera/widgets/TextList.hpp"

namespace qk::lumera {

void Combo::init() {
    CustomWidgetT::init();
    input_ = &takeSub<Input>("input");
    button_ = &takeSub<GenericButton>("button");
    popup_ = &takeSub<Widget>("popup");
    textList_ = &takeSub<TextList>("textList");
    if (IWidget* p = popup_->parent()) p->removeChild(*popup_);
    // The combo owns its button, so the handler never outlives it.
    button_->addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
}

Combo& Combo::addItem(std::string text) {
    textList_->addItem(std::move(text));
    return *this;
}

void Combo::clearItems() {
    textList_->clear();
    selectedIndex_ = -1;
    selectedText_.clear();
}

bool Combo::handleClick(ClickEvent& e) {
    if (e.goingDown || e.stopped) return true;
    open_ = !open_;
    // The flag is flipped first because the installer does nothing for a closed combo. Closing by
    // the button leaves the handler in the table, and the next opening reuses it.
    installGlobalButtonHandler();
    return false;
}

std::string Combo::selected() const { return input_->text(); }

Combo& Combo::selected(std::string text) {
    input_->text(std::move(text));
    return *this;
}

std::int32_t Combo::selectedIdx() const {
    // With items a, b, a and index 2 selected, this answers 2 although index 0 has the same text.
    // Editing the input to c gives -1, and typing a again brings 2 back.
    return input_->text() == selectedText_ ? selectedIndex_ : -1;
}

Combo& Combo::selectedIdx(std::int32_t index) {
    const std::vector<std::string>& all = items();
    if (index < 0 || static_cast<std::size_t>(index) >= all.size()) return *this;
    selectedText_ = all[static_cast<std::size_t>(index)];
    selected(selectedText_);
    selectedIndex_ = index;
    return *this;
}

const std::vector<std::string>& Combo::items() const { return textList_->items(); }

void Combo::takePick() {
    selectedText_ = textList_->pickedText();
    selected(selectedText_);
    selectedIndex_ = textList_->pickedIdx();
}

bool Combo::handleGlobalMouseButton(MouseButtonEvent& e) {
    // A press on the button is left to handleClick: closing here would make the click that follows
    // open the popup again.
    if (!e.pressed || popup_->containsGlobal(e.pos) || button_->containsGlobal(e.pos)) return false;
    handlerInstalled_ = false;
    open_ = false;
    return true;
}

void Combo::installGlobalButtonHandler() {
    if (handlerInstalled_ || !open_) return;
    handlerInstalled_ = true;
    // The table keeps the combo alive while the handler waits, whatever becomes of the tree.
    gui().globalHandlers.add<MouseButtonEvent>(
        sharedWidget(*this), [this](MouseButtonEvent& e) { return handleGlobalMouseButton(e); });
    std::printf("installGlobalButtonHandler\n");
}

void Combo::onFrameEnd() {
    CustomWidgetT::onFrameEnd();
    if (!open_) return;
    if (textList_->hasPick()) {
        // Not put into the overlay this frame: the popup disappears.
        takePick();
        open_ = false;
        // Without the reset, the old pick would close the popup at the end of the first frame
        // after the next opening.
        textList_->resetPick();
        return;
    }
    gui().addToOverlay(*popup_);
    popup_->userSize(vec2(size().x, popupHeight));
}

bool Combo::handleExpandLayout(ExpandLayoutEvent& e) {
    const bool result = CustomWidgetT::handleExpandLayout(e);
    // A combo at (40, 100) with height 30 puts its popup at (40, 130).
    if (e.goingDown && open_) popup_->parentOffset(globalOffset() + vec2(0, size().y));
    return result;
}

void Combo::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(plainProperty<std::string, Combo>(
        "selected", [](Combo& c) { return c.selected(); },
        [](Combo& c, std::string t) { c.selected(std::move(t)); }));
    // Reading it gives nothing: an item is added by writing it.
    l.add(plainProperty<std::string, Combo>(
        "addItem", [](Combo&) { return std::string(); },
        [](Combo& c, std::string t) { c.addItem(std::move(t)); }));
    l.add(plainProperty<std::int32_t, Combo>(
        "selectedIdx", [](Combo& c) { return c.selectedIdx(); },
        [](Combo& c, std::int32_t i) { c.selectedIdx(i); }));
    l.add(readOnlyProperty<std::vector<std::string>, Combo>("items",
                                                            [](Combo& c) { return c.items(); }));
}

}  // namespace qk::lumera
