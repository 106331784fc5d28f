#pragma once
// One editor of the component: a document, its styling, its view, and the caret and selection,
// driven by the host's messages, keys and mouse, and painted through the host's surface.
//
// The view follows the caret only at the paint after a caret move or an edit; a scroll of the
// host's own stays until then, and no paint moves the view by itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "Document.hpp"
#include "Host.hpp"
#include "Lexer.hpp"
#include "Utf8.hpp"
#include "View.hpp"
#include "orvo_abi.h"

namespace orvo {

class Editor {
public:
    explicit Editor(void* hostEditor);

    std::intptr_t message(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
    // Returns whether the key code is one of the editor's commands.
    bool keyDown(std::int32_t key, bool shift, bool ctrl);
    void addChars(const char* bytes, std::uint32_t length);
    void buttonDown(OrvoPoint p, std::uint32_t time, bool shift);
    void buttonUp(OrvoPoint p);
    void buttonMove(OrvoPoint p);
    void setFocus(bool focused) noexcept { focused_ = focused; }
    void paint(void* hostSurface, OrvoRect area);

private:
    enum class CharClass { Word, Space, Punctuation, Newline };

    CharClass classAt(std::size_t pos) const noexcept;
    std::size_t wordLeft(std::size_t pos) const noexcept;
    std::size_t wordRight(std::size_t pos) const noexcept;

    // Caret moves. A horizontal one also sets the x that vertical moves keep.
    void moveCaret(std::size_t pos, bool extend);
    void moveHorizontally(std::size_t pos, bool extend);
    void moveLines(std::int64_t lines, bool extend);
    std::int32_t wantedX();

    // Edits: each keeps caret and anchor on character boundaries and restyles what changed.
    void insertAt(std::size_t pos, std::string_view text);
    void replaceSelection(std::string_view text);
    void eraseRange(std::size_t pos, std::size_t n);
    void afterEdit(std::size_t from, std::size_t to, std::size_t linesBefore);
    void keepOnBoundaries() noexcept;
    void setText(std::string_view text);
    std::intptr_t getText(std::uintptr_t size, char* buffer) const;
    std::string tabText() const;

    HostEditor host_;
    Document doc_;
    Lexer lexer_;
    ViewStyle style_;
    View view_;
    Selection sel_;
    utf8::Gatherer gatherer_;
    bool focused_ = false;
    bool useTabs_ = true;
    bool followCaret_ = false;
    // The position whose x Up and Down keep, and that x once known.
    std::size_t wantedXPos_ = 0;
    std::optional<std::int32_t> wantedX_;
    // The last press, for double clicks, and the word a double click selected: a drag from
    // there keeps the whole word.
    std::optional<std::uint32_t> lastClickTime_;
    OrvoPoint lastClick_{0, 0};
    std::optional<std::pair<std::size_t, std::size_t>> wordDrag_;
};

}  // namespace orvo
