// Text widgets: Cobstring shows a text, Cobedit lets the player type one.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/text_format.h"
#include "display/widget.h"

struct FontRecord;

class Cobstring : public Cobjects {
public:
    Cobstring() : Cobjects(3, 0) {}
protected:
    Cobstring(int type, uint32_t flags) : Cobjects(type, flags) {}
public:
    void draw(const plat::Rect* clip) override;
    void resolve() override;
    Cobjects* clone() const override;
    // Replaces the text (bounded by the length limit when one is set, never splitting a
    // character); with notify the owner hears of the change.
    void setText(const char* text, bool notify) override;
    // The shown text. A borrowed text is read afresh on every call, never past the length
    // limit; the pointer holds until the next call.
    const char* text() const;
    // Shows the caller's buffer without copying it: the widget follows what the buffer holds,
    // reads at most the length limit from it and never writes or frees it. The buffer must
    // outlive the widget; the next text set with setText replaces the borrowed one.
    void borrowText(const char* buffer);
    bool borrowsText() const { return borrowed != nullptr; }

    // Whether the text shown is the value the widget's content code wrote (the screens' content
    // frame sets it after writing; any other change of the text clears it), and the text that
    // value replaced: the content frame gives that back when the code has no value any more.
    bool valueText = false;
    std::string textBeforeValue;
    // The whole of a text shown cut to fit its box (setTextWithin): the widget's tip while the
    // cut text shows. Any other text set clears it.
    std::string wholeText;

private:
    const char* borrowed = nullptr;
    mutable std::string borrowedView;
};

// A number through the shared number formatter (formatNumber's arguments), set with notify;
// nothing for a widget whose length limit leaves no room for a number (1 or 2 bytes).
void setNumberText(Cobstring* widget, double value, bool dollar = false, int decimals = 0, const char* prefix = nullptr,
                   bool millions = false, const char* suffix = nullptr, bool wholeMillions = false);
// Gives the widget a private copy of the text ("" for none) with no length limit beyond it.
void setTextCopy(Cobstring* widget, const char* text);

// A text as it fits `room` pixels: the whole text when it fits; else its start and its end,
// whole characters, about as wide each, with "\xE2\x80\xA6" between them, so that a long name
// still shows how it begins and how it ends. `width` measures a text in the font it is drawn in.
std::string textCutToWidth(const std::string& text, int32_t room, const std::function<int32_t(const std::string&)>& width);
// The same in a style's font (its width as the font draws it; the whole text when the style has
// no font).
std::string textCutToStyle(const std::string& text, int32_t room, uint32_t style);
// Shows a text in the widget, cut to `room` pixels (the widget's width when below 0) in its style
// when it is wider, the whole text then kept as the widget's tip (wholeText).
void setTextWithin(Cobstring& widget, const std::string& text, int32_t room = -1);
// The tip of a widget that shows a cut text: the whole text; null for any other widget.
const char* cutTextTip(const Cobjects& widget);

class Cobedit : public Cobstring {
public:
    Cobedit() : Cobstring(17, 0x8) {}
    void draw(const plat::Rect* clip) override;
    void setText(const char* text, bool notify) override;
    int onMessage(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra) override;
    Cobjects* clone() const override;

    int32_t caret = 0;       // byte offset of the caret in the text
    int32_t selectStart = -1;   // byte offset where the selection starts, -1 none
    bool typed = false;      // a key has changed the text since the field took the keyboard
    std::string before;      // the text when focus came, given back on escape
    int32_t scroll = 0;      // pixels of a text wider than the box that lie left of it
    // A letter was refused for want of room while the text was `fullText`: the field counts as
    // full, refusing every later letter (a shorter one would land after the gap), until
    // something is deleted or the text is set again.
    bool full = false;
    std::string fullText;
};

// Where an edit's one-line text starts, in pixels left of its box, when the box shows `room`
// pixels of it in the font: 0 while the text and the caret fit; else the text moves as little
// as keeps the caret (the end being typed) in view, and its end never stops short of the box's
// right edge. Kept in the edit's scroll.
int32_t editScroll(Cobedit& edit, const FontRecord& font, const char* text, int32_t room);

// Editing rules of a text bounded to `capacity` bytes (0: no limit), on whole characters
// (core/text_chars.h): the caret (a byte offset) stands only between characters, a full text
// takes no character that does not fit whole (`refused`, when given, tells whether it was
// left out for room). Each returns the new caret.
int32_t editInsert(std::string& text, int32_t caret, int32_t& selectStart, const std::string& typed,
                   int32_t capacity, bool* refused = nullptr);
int32_t editDeleteBack(std::string& text, int32_t caret, int32_t& selectStart);
int32_t editDeleteForward(std::string& text, int32_t caret, int32_t& selectStart);
int32_t caretLeft(const std::string& text, int32_t caret);
int32_t caretRight(const std::string& text, int32_t caret);

// Text operations of the screens.
// The text widget's text through the safe-format helper with its template (or the pattern
// given); data templates are never printf formats.
void setTextFormatted(Cobstring* widget, const char* pattern, std::initializer_list<FormatArg> args);
int32_t textInt(const Cobstring* widget);
float textFloat(const Cobstring* widget);
const char* textOf(const Cobstring* widget);
// The format word the text routine is given for a text widget.
uint32_t textFormatWord(const Cobjects& widget);
