/* The C interface between the code editor widget (the host) and the orvoedit editing
 * component (liborvoedit.so), one header for both sides.
 *
 * The component exports four entry points and 155 "Editor_" functions, nothing else. The host
 * fills two tables that the component owns and hands out: 64 callbacks into the host's editor
 * and surface objects, and 4 factory callbacks. A host object given to the component comes back
 * as the first argument of every callback; the component's own objects are opaque handles that
 * live until the library is unloaded.
 *
 * Words are pointer-sized: a message's wParam is uintptr_t, its lParam and result intptr_t, so
 * that a pointer fits in either. Coordinates are int32_t window pixels of the host widget.
 * Colours are 0xRRGGBB. Every call comes from the host's GUI thread. No export lets an
 * exception out: a failure inside the component gives the neutral result (0, nothing drawn).
 */
#ifndef ORVOEDIT_ORVO_ABI_H
#define ORVOEDIT_ORVO_ABI_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ORVO_BUILDING_COMPONENT)
#define ORVO_API __attribute__((visibility("default")))
#else
#define ORVO_API
#endif

typedef struct OrvoRect {
    int32_t left, top, right, bottom;
} OrvoRect;

typedef struct OrvoPoint {
    int32_t x, y;
} OrvoPoint;

/* 0xRRGGBB; the host reads red from bits 16 to 23. */
typedef uint32_t OrvoColour;

/* A notification from the component to the host editor (callback entry 17), passed by value;
 * the host drops it, so its layout is the component's own. */
typedef struct OrvoNotification {
    unsigned char bytes[80];
} OrvoNotification;

/* The component's objects, opaque to the host. */
typedef struct OrvoNativeEditor OrvoNativeEditor;
typedef struct OrvoNativeSurface OrvoNativeSurface;

/* The component's font argument of the surface callbacks; the host ignores it and measures and
 * prints with its one editor font. */
typedef void* OrvoFont;

/* The 64 callbacks, in table order. Entries 0 to 31 take the host editor object first, entries
 * 32 to 63 the host surface object. Each comment gives the entry number and the host's answer;
 * entries named editorN or surfaceN have no use in this component and answer as noted. */
typedef struct OrvoCallbacks {
    void (*editor0)(void* editor);
    void (*editor1)(void* editor);
    /* 2: (0, 0, client width, client height) of the host widget. */
    OrvoRect (*clientRectangle)(void* editor);
    void (*editor3)(void* editor, intptr_t word);
    void (*editor4)(void* editor);
    void (*editor5)(void* editor);
    void (*editor6)(void* editor);
    bool (*editor7)(void* editor, intptr_t word1, intptr_t word2); /* false */
    void (*editor8)(void* editor);
    void (*editor9)(void* editor);
    void (*editor10)(void* editor);
    bool (*editor11)(void* editor); /* true */
    void (*editor12)(void* editor);
    void (*editor13)(void* editor);
    void (*editor14)(void* editor);
    void (*editor15)(void* editor, intptr_t word);
    intptr_t (*editor16)(void* editor); /* -1 */
    /* 17: a notification; the host drops it. */
    void (*notify)(void* editor, OrvoNotification notification);
    void (*editor18)(void* editor, OrvoPoint point, bool flag1, bool flag2, bool flag3);
    void (*editor19)(void* editor);
    intptr_t (*editor20)(void* editor, intptr_t word1, intptr_t word2); /* -1 */
    void (*editor21)(void* editor, intptr_t word);
    void (*editor22)(void* editor, intptr_t word);
    intptr_t (*editor23)(void* editor, intptr_t word1, intptr_t word2, intptr_t word3,
                         intptr_t word4); /* 0 */
    void (*editor24)(void* editor);
    void (*editor25)(void* editor, intptr_t word);
    intptr_t (*editor26)(void* editor, intptr_t word); /* 0 */
    /* 27 and 28: the mouse capture flag of the host editor. */
    void (*setMouseCapture)(void* editor, bool captured);
    bool (*hasMouseCapture)(void* editor);
    /* 29 and 30 answer true, 31 answers 0. */
    bool (*editor29)(void* editor, intptr_t word1, intptr_t word2, intptr_t word3, intptr_t word4);
    bool (*editor30)(void* editor, intptr_t word);
    intptr_t (*editor31)(void* editor, intptr_t word1, intptr_t word2, intptr_t word3);

    /* 32: unlinks the surface and returns it to the host's pool. */
    void (*release)(void* surface);
    bool (*initialised)(void* surface); /* 33: true */
    void (*surface34)(void* surface, OrvoColour colour);
    int32_t (*pixelsPerInch)(void* surface);                   /* 35: 72 */
    int32_t (*pixelsForPoints)(void* surface, int32_t points); /* 36 */
    void (*surface37)(void* surface, int32_t x, int32_t y);
    void (*surface38)(void* surface, int32_t x, int32_t y);
    void (*surface39)(void* surface, intptr_t word1, intptr_t word2, intptr_t word3,
                      intptr_t word4);
    /* 40: fills with colour1, as entry 41. */
    void (*fillRectangle2)(void* surface, OrvoRect rect, OrvoColour colour1, OrvoColour colour2);
    /* 41: a solid fill, clipped to the surface's clip. */
    void (*fillRectangle)(void* surface, OrvoRect rect, OrvoColour colour);
    void (*surface42)(void* surface, OrvoRect rect, void* source);
    void (*surface43)(void* surface, OrvoRect rect, OrvoColour colour1, OrvoColour colour2);
    /* 44: a fill with alpha fillAlpha / 255, clipped; corner, outline and flags are ignored. */
    void (*alphaRectangle)(void* surface, OrvoRect rect, int32_t cornerSize, OrvoColour fill,
                           int32_t fillAlpha, OrvoColour outline, int32_t outlineAlpha,
                           int32_t flags);
    void (*surface45)(void* surface, OrvoRect rect, intptr_t word1, intptr_t word2);
    void (*surface46)(void* surface, OrvoRect rect, intptr_t word1, intptr_t word2, intptr_t word3);
    void (*surface47)(void* surface, OrvoRect rect, intptr_t word1, intptr_t word2, intptr_t word3,
                      intptr_t word4, intptr_t word5);
    /* 48 to 50: UTF-8 text printed from rect.left with its baseline at baselineY. 48 fills the
     * rectangle with back first and is not clipped; 49 does the same clipped; 50 draws the
     * text alone, clipped. */
    void (*drawTextOpaque)(void* surface, OrvoRect rect, OrvoFont font, int32_t baselineY,
                           const char* text, int32_t length, OrvoColour fore, OrvoColour back);
    void (*drawTextClipped)(void* surface, OrvoRect rect, OrvoFont font, int32_t baselineY,
                            const char* text, int32_t length, OrvoColour fore, OrvoColour back);
    void (*drawTextTransparent)(void* surface, OrvoRect rect, OrvoFont font, int32_t baselineY,
                                const char* text, int32_t length, OrvoColour fore);
    /* 51: positions[k] = the right edge of the character starting at byte k; entries of
     * continuation bytes, and of characters without a glyph, are left unwritten. */
    void (*measureWidths)(void* surface, OrvoFont font, const char* text, int32_t length,
                          int32_t* positions);
    int32_t (*textWidth)(void* surface, OrvoFont font, const char* text, int32_t length); /* 52 */
    int32_t (*charWidth)(void* surface, OrvoFont font, char ch);                          /* 53 */
    /* 54 to 59, line metrics: ascent is the ascender less the descent, height the ascender;
     * a line is height + descent tall with its baseline height below its top. */
    int32_t (*ascent)(void* surface, OrvoFont font);
    int32_t (*descent)(void* surface, OrvoFont font);
    int32_t (*internalLeading)(void* surface, OrvoFont font); /* 56: 0 */
    int32_t (*externalLeading)(void* surface, OrvoFont font); /* 57: 0 */
    int32_t (*height)(void* surface, OrvoFont font);
    int32_t (*averageCharWidth)(void* surface, OrvoFont font);
    /* 60: the clip of entries 41, 44, 49 and 50, kept until the next call. */
    void (*setClip)(void* surface, OrvoRect rect);
    void (*surface61)(void* surface);
    void (*surface62)(void* surface, intptr_t word);
    void (*surface63)(void* surface, intptr_t word);
} OrvoCallbacks;

/* The 4 factory callbacks, in table order. */
typedef struct OrvoFactories {
    /* A zeroed pointer-sized cell from the host's memory, and its release. */
    void** (*allocCell)(void);
    void (*freeCell)(void** cell);
    /* A host surface without a component surface, and its release (as entry 32). */
    void* (*createSurface)(void);
    void (*releaseSurface)(void* surface);
} OrvoFactories;

enum { ORVO_CALLBACK_COUNT = 64, ORVO_FACTORY_COUNT = 4, ORVO_EDITOR_FUNCTION_COUNT = 155 };

/* Messages of Editor_WndProc (wParam, lParam; the result is 0 unless noted). Positions are byte
 * offsets into the UTF-8 text, lines count from 0, texts are zero-terminated UTF-8. */
enum {
    ORVO_MSG_INSERT_TEXT = 2003,        /* position, text; at the character boundary at or before */
    ORVO_MSG_GOTO_LINE = 2024,          /* line (clamped), 0; caret to the line's start */
    ORVO_MSG_BUFFERED_DRAW = 2035,      /* accepted, no effect */
    ORVO_MSG_TAB_WIDTH = 2036,          /* characters (1 to 256), 0 */
    ORVO_MSG_CODE_PAGE = 2037,          /* 65001 for UTF-8, any other: one byte a character */
    ORVO_MSG_CLEAR_STYLES = 2050,       /* 0, 0: every style becomes a copy of style 32 */
    ORVO_MSG_STYLE_FORE = 2051,         /* style, colour */
    ORVO_MSG_STYLE_BACK = 2052,         /* style, colour */
    ORVO_MSG_STYLE_SIZE = 2055,         /* accepted, no effect: the host picks the font */
    ORVO_MSG_STYLE_FONT = 2056,         /* accepted, no effect */
    ORVO_MSG_SEL_BACK = 2068,           /* use (0 or 1), colour; unused: the default grey */
    ORVO_MSG_CARET_COLOUR = 2069,       /* colour, 0 */
    ORVO_MSG_STYLE_BITS = 2090,         /* accepted, no effect */
    ORVO_MSG_CARET_LINE_VISIBLE = 2096, /* 0 or 1, 0: the band behind the caret's line */
    ORVO_MSG_CARET_LINE_BACK = 2098,    /* colour, 0 */
    ORVO_MSG_USE_TABS = 2124,           /* 0 or 1, 0: Tab types a tab, else spaces to the stop */
    ORVO_MSG_SET_TEXT = 2181,           /* 0, text (null: empty); caret and view to the start */
    ORVO_MSG_GET_TEXT = 2182,           /* size, buffer: at most size bytes, the last one a zero;
                                           returns the bytes of text written */
    ORVO_MSG_TEXT_LENGTH = 2183,        /* 0, 0: returns the text's length in bytes */
    ORVO_MSG_MARGIN_TYPE = 2240,        /* margin (0 to 4), ORVO_MARGIN_* */
    ORVO_MSG_MARGIN_WIDTH = 2242,       /* margin (0 to 4), pixels */
    ORVO_MSG_CARET_POLICY = 2403,       /* accepted, no effect */
    ORVO_MSG_SEL_ALPHA = 2478,          /* alpha 0 to 255, 0 */
    ORVO_MSG_LEXER = 4001,              /* ORVO_LEXER_D, or any other for plain text */
    ORVO_MSG_COLOURISE = 4003,          /* start, end (-1: the end of the text) */
    ORVO_MSG_KEYWORDS = 4005,           /* list (0 to 3), blank-separated words (null: none) */
    /* Ours: scrolls the view by lParam lines (negative: towards the start), within the text;
     * wParam 0. Unlike a caret move, it never brings the caret into view. */
    ORVO_MSG_SCROLL_LINES = 6000
};

enum {
    ORVO_MARGIN_COUNT = 5,
    ORVO_MARGIN_PLAIN = 0,
    ORVO_MARGIN_NUMBERS = 1,
    ORVO_CODE_PAGE_UTF8 = 65001,
    ORVO_LEXER_D = 79,
    ORVO_STYLE_COUNT = 256,
    ORVO_STYLE_DEFAULT = 32,
    ORVO_STYLE_LINE_NUMBER = 33
};

/* The styles of the lexer ORVO_LEXER_D. Style 11 is not used. */
enum {
    ORVO_D_DEFAULT = 0, /* white space, control characters */
    ORVO_D_COMMENT = 1,
    ORVO_D_COMMENT_LINE = 2,
    ORVO_D_COMMENT_DOC = 3, /* the doc forms: slash-star-star, triple slash */
    ORVO_D_COMMENT_NESTED = 4,
    ORVO_D_NUMBER = 5,
    ORVO_D_WORD0 = 6, /* keyword list 0 */
    ORVO_D_WORD1 = 7,
    ORVO_D_WORD2 = 8,
    ORVO_D_WORD3 = 9,
    ORVO_D_STRING = 10,
    ORVO_D_CHARACTER = 12,
    ORVO_D_OPERATOR = 13,
    ORVO_D_IDENTIFIER = 14
};

/* Key codes of Editor_KeyDown. */
enum {
    ORVO_KEY_ESCAPE = 7,
    ORVO_KEY_BACK = 8,
    ORVO_KEY_TAB = 9,
    ORVO_KEY_RETURN = 13,
    ORVO_KEY_DOWN = 300,
    ORVO_KEY_UP = 301,
    ORVO_KEY_LEFT = 302,
    ORVO_KEY_RIGHT = 303,
    ORVO_KEY_HOME = 304,
    ORVO_KEY_END = 305,
    ORVO_KEY_PRIOR = 306, /* Page_Up */
    ORVO_KEY_NEXT = 307,  /* Page_Down */
    ORVO_KEY_DELETE = 308,
    ORVO_KEY_INSERT = 309
};

/* The entry points. */
ORVO_API OrvoNativeEditor* createOrvoEditor(void* hostEditor);
ORVO_API OrvoNativeSurface* createOrvoSurface(void* hostSurface);
ORVO_API OrvoCallbacks* getOrvoFuncsStruct(void);
ORVO_API OrvoFactories* getOrvoFactoriesStruct(void);

typedef OrvoNativeEditor* (*OrvoCreateEditorFn)(void* hostEditor);
typedef OrvoNativeSurface* (*OrvoCreateSurfaceFn)(void* hostSurface);
typedef OrvoCallbacks* (*OrvoGetFuncsStructFn)(void);
typedef OrvoFactories* (*OrvoGetFactoriesStructFn)(void);

/* The 155 editor functions in binding order, each with the native editor first. CALLED marks
 * the nine the host calls (declared below); INERT the others, which answer 0:
 *   #define NAME(n) "Editor_" #n,
 *   static const char* const names[] = {ORVO_EDITOR_FUNCTIONS(NAME, NAME)};
 */
#define ORVO_EDITOR_FUNCTIONS(INERT, CALLED) \
    INERT(InvalidateStyleData)               \
    INERT(InvalidateStyleRedraw)             \
    INERT(RefreshStyleData)                  \
    INERT(DropGraphics)                      \
    INERT(GetTextRectangle)                  \
    INERT(LinesOnScreen)                     \
    INERT(LinesToScroll)                     \
    INERT(MaxScrollPos)                      \
    INERT(LocationFromPosition)              \
    INERT(XFromPosition)                     \
    INERT(PositionFromLocation)              \
    INERT(PositionFromLocationClose)         \
    INERT(PositionFromLineX)                 \
    INERT(LineFromLocation)                  \
    INERT(SetTopLine)                        \
    INERT(AbandonPaint)                      \
    INERT(RedrawRect)                        \
    INERT(Redraw)                            \
    INERT(RedrawSelMargin)                   \
    INERT(RectangleFromRange)                \
    INERT(InvalidateRange)                   \
    INERT(CurrentPosition)                   \
    INERT(SelectionEmpty)                    \
    INERT(SelectionStart)                    \
    INERT(SelectionEnd)                      \
    INERT(SetRectangularRange)               \
    INERT(InvalidateSelection)               \
    INERT(SetSelection)                      \
    INERT(SetSelection2)                     \
    INERT(SetEmptySelection)                 \
    INERT(RangeContainsProtected)            \
    INERT(SelectionContainsProtected)        \
    INERT(MovePositionOutsideChar)           \
    INERT(MovePositionTo)                    \
    INERT(MovePositionSoVisible)             \
    INERT(SetLastXChosen)                    \
    INERT(ScrollTo)                          \
    INERT(HorizontalScrollTo)                \
    INERT(MoveCaretInsideView)               \
    INERT(DisplayFromPosition)               \
    INERT(EnsureCaretVisible)                \
    INERT(ShowCaretAtCurrentPosition)        \
    INERT(DropCaret)                         \
    INERT(InvalidateCaret)                   \
    INERT(NeedWrapping)                      \
    INERT(WrapOneLine)                       \
    INERT(WrapLines)                         \
    INERT(LinesJoin)                         \
    INERT(LinesSplit)                        \
    INERT(SubstituteMarkerIfEmpty)           \
    INERT(PaintSelMargin)                    \
    INERT(RetrieveLineLayout)                \
    INERT(LayoutLine)                        \
    INERT(SelectionBackground)               \
    INERT(TextBackground)                    \
    INERT(DrawIndentGuide)                   \
    INERT(DrawWrapMarker)                    \
    INERT(DrawEOL)                           \
    INERT(DrawIndicators)                    \
    INERT(DrawLine)                          \
    INERT(DrawBlockCaret)                    \
    INERT(RefreshPixMaps)                    \
    CALLED(Paint)                            \
    INERT(FormatRange)                       \
    INERT(TextWidth)                         \
    INERT(SetScrollBars)                     \
    INERT(ChangeSize)                        \
    INERT(AddChar)                           \
    INERT(ClearSelection)                    \
    INERT(ClearAll)                          \
    INERT(ClearDocumentStyle)                \
    INERT(Cut)                               \
    INERT(PasteRectangular)                  \
    INERT(Clear)                             \
    INERT(SelectAll)                         \
    INERT(Undo)                              \
    INERT(Redo)                              \
    INERT(DelChar)                           \
    INERT(DelCharBack)                       \
    INERT(NotifyChar)                        \
    INERT(NotifyMove)                        \
    INERT(NotifySavePoint)                   \
    INERT(NotifyModifyAttempt)               \
    INERT(NotifyHotSpotClicked)              \
    INERT(NotifyHotSpotDoubleClicked)        \
    INERT(NotifyUpdateUI)                    \
    INERT(NotifyPainted)                     \
    INERT(NotifyIndicatorClick)              \
    INERT(NotifyMarginClick)                 \
    INERT(NotifyNeedShown)                   \
    INERT(NotifyDwelling)                    \
    INERT(NotifyZoom)                        \
    INERT(NotifyModifyAttempt2)              \
    INERT(NotifySavePoint2)                  \
    INERT(CheckModificationForWrap)          \
    INERT(NotifyModified)                    \
    INERT(NotifyDeleted)                     \
    INERT(NotifyStyleNeeded)                 \
    INERT(NotifyMacroRecord)                 \
    INERT(PageMove)                          \
    INERT(ChangeCaseOfSelection)             \
    INERT(LineTranspose)                     \
    INERT(Duplicate)                         \
    INERT(NewLine)                           \
    INERT(CursorUpOrDown)                    \
    INERT(ParaUpOrDown)                      \
    INERT(StartEndDisplayLine)               \
    CALLED(KeyDown)                          \
    INERT(GetWhitespaceVisible)              \
    INERT(SetWhitespaceVisible)              \
    INERT(Indent)                            \
    INERT(FindText)                          \
    INERT(SearchAnchor)                      \
    INERT(SearchText)                        \
    INERT(SearchInTarget)                    \
    INERT(GoToLine)                          \
    INERT(CopyRange)                         \
    INERT(CopySelectionFromRange)            \
    INERT(CopySelectionRange)                \
    INERT(CopyRangeToClipboard)              \
    INERT(CopyText)                          \
    INERT(SetDragPosition)                   \
    INERT(DropAt)                            \
    INERT(PositionInSelection)               \
    INERT(PointInSelection)                  \
    INERT(PointInSelMargin)                  \
    INERT(LineSelection)                     \
    INERT(DwellEnd)                          \
    CALLED(ButtonMove)                       \
    CALLED(ButtonUp)                         \
    CALLED(Tick)                             \
    INERT(Idle)                              \
    CALLED(SetFocusState)                    \
    INERT(PaintContainsMargin)               \
    INERT(CheckForChangeOutsidePaint)        \
    INERT(SetBraceHighlight)                 \
    INERT(SetDocPointer)                     \
    INERT(Expand)                            \
    INERT(ToggleContraction)                 \
    INERT(EnsureLineVisible)                 \
    INERT(ReplaceTarget)                     \
    INERT(PositionIsHotspot)                 \
    INERT(PointIsHotspot)                    \
    INERT(SetHotSpotRange)                   \
    INERT(GetHotSpotRange)                   \
    INERT(CodePage)                          \
    INERT(WrapCount)                         \
    INERT(AddStyledText)                     \
    INERT(StyleSetMessage)                   \
    INERT(StyleGetMessage)                   \
    INERT(IsUnicodeMode)                     \
    CALLED(AddCharUTF)                       \
    INERT(KeyCommand)                        \
    CALLED(ButtonDown)                       \
    CALLED(WndProc)

/* The message interface: see ORVO_MSG_*. */
ORVO_API intptr_t Editor_WndProc(OrvoNativeEditor* editor, uint32_t message, uintptr_t wParam,
                                 intptr_t lParam);
/* Performs the command of an ORVO_KEY_* code; *consumed tells whether it took the key. */
ORVO_API void Editor_KeyDown(OrvoNativeEditor* editor, int32_t key, bool shift, bool ctrl, bool alt,
                             bool* consumed);
/* Typed text, any number of bytes a call: UTF-8 sequences are gathered across calls and each
 * whole character replaces the selection. */
ORVO_API void Editor_AddCharUTF(OrvoNativeEditor* editor, const char* bytes, uint32_t length,
                                bool doubleByte);
/* The mouse in widget pixels; time in milliseconds. */
ORVO_API void Editor_ButtonDown(OrvoNativeEditor* editor, OrvoPoint point, uint32_t time,
                                bool shift, bool ctrl, bool alt);
ORVO_API void Editor_ButtonUp(OrvoNativeEditor* editor, OrvoPoint point, uint32_t time, bool ctrl);
ORVO_API void Editor_ButtonMove(OrvoNativeEditor* editor, OrvoPoint point);
/* Timed work: none (the caret does not blink). */
ORVO_API void Editor_Tick(OrvoNativeEditor* editor);
ORVO_API void Editor_SetFocusState(OrvoNativeEditor* editor, bool focused);
/* Draws the view through the surface callbacks of surface's host object, within rect. */
ORVO_API void Editor_Paint(OrvoNativeEditor* editor, OrvoNativeSurface* surface, OrvoRect rect);

typedef intptr_t (*OrvoWndProcFn)(OrvoNativeEditor*, uint32_t, uintptr_t, intptr_t);
typedef void (*OrvoKeyDownFn)(OrvoNativeEditor*, int32_t, bool, bool, bool, bool*);
typedef void (*OrvoAddCharUTFFn)(OrvoNativeEditor*, const char*, uint32_t, bool);
typedef void (*OrvoButtonDownFn)(OrvoNativeEditor*, OrvoPoint, uint32_t, bool, bool, bool);
typedef void (*OrvoButtonUpFn)(OrvoNativeEditor*, OrvoPoint, uint32_t, bool);
typedef void (*OrvoButtonMoveFn)(OrvoNativeEditor*, OrvoPoint);
typedef void (*OrvoTickFn)(OrvoNativeEditor*);
typedef void (*OrvoSetFocusStateFn)(OrvoNativeEditor*, bool);
typedef void (*OrvoPaintFn)(OrvoNativeEditor*, OrvoNativeSurface*, OrvoRect);
/* The shape of the 146 inert functions. */
typedef intptr_t (*OrvoInertFn)(OrvoNativeEditor*);

#define ORVO_DECLARE_INERT_(name) ORVO_API intptr_t Editor_##name(OrvoNativeEditor* editor);
#define ORVO_DECLARE_NONE_(name)
ORVO_EDITOR_FUNCTIONS(ORVO_DECLARE_INERT_, ORVO_DECLARE_NONE_)
#undef ORVO_DECLARE_INERT_
#undef ORVO_DECLARE_NONE_

#ifdef __cplusplus
}
#endif

#endif
