// Text and edit widgets: the text buffer and its limit, drawing with the format word, and
// the typing rules of edits.
#include "display/widget_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/app_window.h"
#include "core/text_chars.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/fonts.h"
#include "display/panel.h"
#include "display/widget_types.h"

namespace {

constexpr uint32_t kInactiveTextAlpha = 0x60000000u;   // a dead widget's text, faded

bool isAsciiLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigitOrDash(uint32_t c) { return (c >= '0' && c <= '9') || c == '-'; }

// Whether the edit flags let a typed character in.
bool allowed(uint32_t flags, uint32_t c)
{
    if (c < 32 || c == 127)
        return false;
    if ((flags & 0x1) && c == ' ')
        return false;
    if (!(flags & 0x70))
        return true;
    const bool letter = isAsciiLetter(c) || c >= 0xC0;
    return ((flags & 0x10) && (letter || isDigitOrDash(c))) || ((flags & 0x20) && letter) ||
           ((flags & 0x40) && isDigitOrDash(c));
}

std::string textString(const Cobstring& w)
{
    const char* t = w.text();
    return t != nullptr ? t : "";
}

} // namespace

int32_t caretLeft(const std::string& text, int32_t caret)
{
    return caret <= 0 ? 0 : int32_t(previousCharStart(text, size_t(caret)));
}

int32_t caretRight(const std::string& text, int32_t caret)
{
    return int32_t(nextCharStart(text, size_t(std::max(caret, 0))));
}

namespace {
// A caret within the text on the start of a character (a text changed under the caret may
// leave it inside one).
int32_t caretOnChar(const std::string& text, int32_t caret)
{
    return int32_t(wholeCharsWithin(text, size_t(std::clamp(caret, 0, int32_t(text.size())))));
}

// Removes the selection, if any; returns the caret after it.
int32_t cutSelection(std::string& text, int32_t caret, int32_t& selectStart)
{
    if (selectStart < 0 || selectStart == caret) {
        selectStart = -1;
        return caret;
    }
    const int32_t a = caretOnChar(text, std::min(selectStart, caret));
    const int32_t b = caretOnChar(text, std::max(selectStart, caret));
    text.erase(size_t(a), size_t(b - a));
    selectStart = -1;
    return a;
}
} // namespace

int32_t editInsert(std::string& text, int32_t caret, int32_t& selectStart, const std::string& typed, int32_t capacity,
                   bool* refused)
{
    caret = caretOnChar(text, cutSelection(text, caret, selectStart));
    const bool noRoom = capacity > 0 && text.size() + typed.size() > size_t(capacity);
    if (refused != nullptr)
        *refused = noRoom;
    if (noRoom)
        return caret;   // a full edit takes no more (never half a character)
    text.insert(size_t(caret), typed);
    return caret + int32_t(typed.size());
}

int32_t editDeleteBack(std::string& text, int32_t caret, int32_t& selectStart)
{
    if (selectStart >= 0 && selectStart != caret)
        return cutSelection(text, caret, selectStart);
    caret = caretOnChar(text, caret);
    const int32_t from = caretLeft(text, caret);
    text.erase(size_t(from), size_t(caret - from));
    return from;
}

int32_t editDeleteForward(std::string& text, int32_t caret, int32_t& selectStart)
{
    if (selectStart >= 0 && selectStart != caret)
        return cutSelection(text, caret, selectStart);
    caret = caretOnChar(text, caret);
    const int32_t to = caretRight(text, caret);
    text.erase(size_t(caret), size_t(to - caret));
    return caret;
}

uint32_t textFormatWord(const Cobjects& w)
{
    const bool multi = w.obFlags & wflag::kWrap;
    uint32_t f = multi ? 0x8950 : 0x920;
    const int32_t just = (w.type == 3 || w.type == 17) ? w.u.text.teJust : 0;
    if (just & 0x18)
        f |= 8;
    else if (!multi && w.type != 17)
        f |= 4;
    if ((just & 0x6) == 0x6)
        f |= 1;
    else if (just & 0x2)
        f |= 2;
    return f;
}

void Cobstring::setText(const char* t, bool notify)
{
    valueText = false;
    std::string next = t != nullptr ? t : "";
    if (u.text.teLen > 0)
        next.resize(wholeCharsWithin(next, size_t(u.text.teLen)));
    if (next == textString(*this))
        return;
    update();
    wholeText.clear();
    borrowed = nullptr;
    replaceRecordText(u.text.teText, next);
    if (notify && owner != nullptr)
        owner->onWidgetChanged(this);
}

void Cobstring::draw(const plat::Rect* clip)
{
    obState &= ~wstate::kRedraw;
    if (hidden())
        return;
    if ((obFlags & wflag::kOwnerDraw) && owner != nullptr)
        owner->drawWidget(this);
    const plat::Rect abs = absoluteRect(this);
    plat::Rect box = abs;
    bool clipped = false;
    // An edit's text never shows outside its box (it scrolls instead, below).
    if ((obFlags & wflag::kClipText) || (type == 17 && clip == nullptr)) {
        clipped = true;
    } else if (clip != nullptr) {
        clipped = true;
        box = {std::max(abs.left, clip->left), std::max(abs.top, clip->top), std::min(abs.right, clip->right),
               std::min(abs.bottom, clip->bottom)};
    }
    if (clipped && (box.width() <= 0 || box.height() <= 0))
        return;
    if (gDisplay.device == nullptr)
        return;
    if (obFlags & wflag::kFlushFirst) {
        flushAllText();
        flushSpriteBatch(gDisplay);
    }
    drawBox(this);
    const StyleRecord& s = widgetStyle(*this);
    const bool onLook = showsOn(*this);
    plat::Rect r = abs;
    if ((obFlags & wflag::kSkinned) && onLook) {
        const int32_t d = std::abs(int32_t(s.edgeWidth[0]));
        r = {r.left + d, r.top + d, r.right + d, r.bottom + d};
    }
    const char* shown = onLook && recordText(u.text.teTextSel) != nullptr ? recordText(u.text.teTextSel) : text();
    FontRecord* font = s.font != 0 ? fontInSlot(int(s.font) - 1) : nullptr;
    if (font == nullptr || shown == nullptr)
        return;
    plat::Viewport saved{};
    if (clipped && failed(intersectClipRect(gDisplay, &saved, box)))
        return;   // nothing of the box is on the screen
    const int32_t caret = (type == 17 && (obState & wstate::kFocus)) ? static_cast<const Cobedit*>(this)->caret : -1;
    if (caret >= 0) {
        // A selection of the whole text (a field that opens with its text chosen) is marked
        // behind the text: typing replaces it.
        const auto* edit = static_cast<const Cobedit*>(this);
        const int32_t n = int32_t(std::strlen(shown));
        if (n > 0 && std::min(edit->selectStart, edit->caret) == 0 && std::max(edit->selectStart, edit->caret) >= n)
            fillRect(gDisplay, r, 0x603870C0u);
    }
    uint32_t format = textFormatWord(*this);
    if (type == 17 && !(obFlags & wflag::kWrap)) {
        // A line longer than its box starts left of it, so that the end being typed shows.
        if (const int32_t left = editScroll(*static_cast<Cobedit*>(this), *font, shown, r.width()); left > 0) {
            r.left -= left;
            format &= ~uint32_t(kTextCentre | kTextRight);
        }
    }
    // A dead widget (disabled, or taking no clicks) shows its text faded: the player sees that
    // it will not act.
    uint32_t colour = s.textColour[onLook ? 1 : 0] | 0xFF000000u;
    if (obState & wstate::kInactive)
        colour = (colour & 0x00FFFFFFu) | kInactiveTextAlpha;
    drawTextInRect(r, font, shown, format, colour, caret);
    if (clipped)
        popClipRect(gDisplay, &saved);
}

int32_t editScroll(Cobedit& edit, const FontRecord& font, const char* text, int32_t room)
{
    const float scale = font.fonttexscale != 0.0f ? font.fonttexscale : 1.0f;
    auto drawn = [&](const std::string& part) {
        int32_t width = 0, height = 0;
        return succeeded(measureText(part.c_str(), &font, width, height)) ? int32_t(float(width) / scale) : 0;
    };
    const std::string all = text != nullptr ? text : "";
    const int32_t caret = caretOnChar(all, edit.caret);
    const int32_t bar = drawn("|"), whole = drawn(all) + bar;
    if (whole <= room) {
        edit.scroll = 0;
        return 0;
    }
    const int32_t at = drawn(all.substr(0, size_t(caret)));
    edit.scroll = std::clamp(edit.scroll, 0, whole - room);
    edit.scroll = std::min(std::max(edit.scroll, at + bar - room), at);
    return edit.scroll;
}

void Cobstring::resolve()
{
    Cobjects::resolve();
    // A loaded text longer than the limit keeps its length as the limit.
    const int32_t length = int32_t(textString(*this).size());
    if (u.text.teLen < length)
        u.text.teLen = length;
}

const char* Cobstring::text() const
{
    if (borrowed == nullptr)
        return recordText(u.text.teText);
    borrowedView.assign(borrowed, strnlen(borrowed, size_t(std::max<int32_t>(u.text.teLen, 0))));
    return borrowedView.c_str();
}

void Cobstring::borrowText(const char* buffer)
{
    borrowed = buffer;
    valueText = false;
    wholeText.clear();
    freeRecordText(u.text.teText);
    update();
}

Cobjects* Cobstring::clone() const
{
    auto* c = new Cobstring;
    copyInto(*c);
    if (borrowed != nullptr)   // the clone keeps its own copy: it may outlive the buffer
        replaceRecordText(c->u.text.teText, text());
    c->valueText = valueText;
    c->textBeforeValue = textBeforeValue;
    c->wholeText = wholeText;
    return c;
}

void setTextFormatted(Cobstring* w, const char* pattern, std::initializer_list<FormatArg> args)
{
    if (w == nullptr)
        return;
    const char* p = pattern != nullptr ? pattern : recordText(w->u.text.teTmplt);
    if (p == nullptr)
        p = "";
    const size_t cap = w->u.text.teLen > 0 ? size_t(w->u.text.teLen) : 1024;
    std::string buf(cap + 1, '\0');
    safeFormat(buf.data(), buf.size(), p, args);
    buf.resize(std::strlen(buf.c_str()));
    w->setText(buf.c_str(), false);
}

int32_t textInt(const Cobstring* w)
{
    const char* t = textOf(w);
    return int32_t(std::strtol(t, nullptr, 10));
}

float textFloat(const Cobstring* w) { return std::strtof(textOf(w), nullptr); }

const char* textOf(const Cobstring* w)
{
    const char* t = w != nullptr ? w->text() : nullptr;
    return t != nullptr ? t : "";
}

void Cobedit::draw(const plat::Rect* clip) { Cobstring::draw(clip); }

void Cobedit::setText(const char* t, bool notify)
{
    full = false;   // a text set again has room as its length says
    Cobstring::setText(t, notify);
}

int Cobedit::onMessage(int32_t message, uint32_t wParam, int32_t, int32_t)
{
    switch (message) {
    case wmsg::kChar: {
        std::string t = textString(*this);
        caret = caretOnChar(t, caret);
        if (selectStart > int32_t(t.size()))
            selectStart = -1;
        if (full && t != fullText)
            full = false;   // something was deleted (or the text replaced) since a letter was refused
        const uint32_t c = wParam;
        if (c == 8) {
            caret = editDeleteBack(t, caret, selectStart);
        } else if (c == 27) {
            if (t.empty()) {
                releasePressedWidget();
                releaseKeyboardFocus();
                if (owner != nullptr)
                    owner->notify(kNotifyEditAbandoned, 0);
                return 1;
            }
            t.clear();
            caret = 0;
            selectStart = -1;
        } else if (c == 13) {
            releasePressedWidget();
            releaseKeyboardFocus();
        } else if (c != 9) {
            uint32_t ch = c;
            if ((u.text.teEditFlags & 0x8) && ch >= 'a' && ch <= 'z')
                ch -= 32;
            // A letter typed over a selection replaces it: that deletes, so a full field takes it.
            const bool replaces = selectStart >= 0 && selectStart != caret;
            if (allowed(u.text.teEditFlags, ch) && (!full || replaces)) {
                std::string typedChar;   // stored as UTF-8: one character however many bytes
                appendUtf8(typedChar, ch);
                bool refused = false;
                caret = editInsert(t, caret, selectStart, typedChar, u.text.teLen, &refused);
                full = refused;
                if (full)
                    fullText = t;
            }
        }
        replaceRecordText(u.text.teText, t);
        if (c != 13 && c != 9)
            typed = true;
        update();
        if (owner != nullptr) {
            if (c == 13 || c == 9)
                owner->activateWidget(this);
            owner->onWidgetChanged(this);
        }
        return 1;
    }
    case wmsg::kKeyDown: {
        // Caret keys: left, right, home, end, delete.
        std::string t = textString(*this);
        if (wParam == 35 || wParam == 36 || wParam == 37 || wParam == 39)
            selectStart = -1;   // moving the caret ends a selection
        if (wParam == 37)
            caret = caretLeft(t, caret);
        else if (wParam == 39)
            caret = caretRight(t, caret);
        else if (wParam == 36)
            caret = 0;
        else if (wParam == 35)
            caret = int32_t(t.size());
        else if (wParam == 46) {
            caret = editDeleteForward(t, caret, selectStart);
            replaceRecordText(u.text.teText, t);
            typed = true;
            if (owner != nullptr)
                owner->onWidgetChanged(this);
        }
        update();
        return 0;
    }
    case wmsg::kWheel:
    case wmsg::kMouseMove:
        return 0;
    case wmsg::kFocusGained:
    case wmsg::kFocusLost:
        typed = false;
        return 1;
    case wmsg::kPressed:
        if (!(obFlags & wflag::kNoPress)) {
            // A click into a field that has the keyboard already places the caret and ends
            // a selection; the click that gives it the keyboard keeps one.
            if (obState & wstate::kFocus)
                selectStart = -1;
            focusWidget(this, 0, 0, 0);
            caret = int32_t(textString(*this).size());
        }
        update();
        if (owner != nullptr)
            owner->onWidgetPressed(this);
        return 1;
    case wmsg::kReleased:
        update();
        if (owner != nullptr) {
            owner->onWidgetReleased(this);
            if (owner->root == this)
                owner->slot9();
        }
        return 1;
    default:
        return 1;
    }
}

Cobjects* Cobedit::clone() const
{
    auto* c = new Cobedit;
    copyInto(*c);
    return c;
}

void setNumberText(Cobstring* widget, double value, bool dollar, int decimals, const char* prefix, bool millions,
                   const char* suffix, bool wholeMillions)
{
    if (widget == nullptr || (widget->u.text.teLen > 0 && widget->u.text.teLen <= 2))
        return;
    char buffer[kFormatNumberSize];
    formatNumber(buffer, dollar, decimals, prefix, millions, suffix, false, wholeMillions, value);
    widget->setText(buffer, true);
}

void setTextCopy(Cobstring* widget, const char* text)
{
    if (widget == nullptr)
        return;
    widget->u.text.teLen = 0;
    widget->setText(text != nullptr ? text : "", false);
}

std::string textCutToWidth(const std::string& text, int32_t room, const std::function<int32_t(const std::string&)>& width)
{
    if (width(text) <= room)
        return text;
    static const std::string kCut = "\xE2\x80\xA6";
    // The text's characters by where each starts; the head takes them from the front, the
    // tail from the back, a character at a time to each in turn while the two fit with the
    // mark between them.
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size(); at = nextCharStart(text, at))
        starts.push_back(at);
    const size_t count = starts.size();
    size_t head = 0, tail = 0;   // characters kept at each end
    const auto joined = [&](size_t h, size_t t) {
        const size_t headEnd = h < count ? starts[h] : text.size();
        const size_t tailStart = t > 0 ? starts[count - t] : text.size();
        return text.substr(0, headEnd) + kCut + text.substr(tailStart);
    };
    for (bool grew = true, toHead = true; grew && head + tail < count;) {
        grew = false;
        for (int tries = 0; tries < 2 && !grew && head + tail < count; ++tries, toHead = !toHead) {
            const size_t h = head + (toHead ? 1 : 0), t = tail + (toHead ? 0 : 1);
            if (width(joined(h, t)) <= room) {
                head = h;
                tail = t;
                grew = true;
            }
        }
    }
    return joined(head, tail);
}

std::string textCutToStyle(const std::string& text, int32_t room, uint32_t style)
{
    return textCutToWidth(text, room, [style](const std::string& part) {
        return std::max(0, textWidthInStyle(style, part.c_str()));
    });
}

void setTextWithin(Cobstring& widget, const std::string& text, int32_t room)
{
    if (room < 0)
        room = widget.obRect[2] - widget.obRect[0];
    const std::string shown = textCutToStyle(text, room, widget.obStyle);
    widget.setText(shown.c_str(), false);
    widget.wholeText = shown != text ? text : std::string();
}

const char* cutTextTip(const Cobjects& widget)
{
    const auto* text = dynamic_cast<const Cobstring*>(&widget);
    return text == nullptr || text->wholeText.empty() ? nullptr : text->wholeText.c_str();
}
