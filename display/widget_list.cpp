// Sliders, scroll bars, list boxes and word lists, and the part panels that own their inner
// parts.
#include "display/widget_list.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/app_window.h"
#include "core/text_chars.h"
#include "display/cursor.h"
#include "display/display.h"
#include "display/drawing.h"
#include "display/fonts.h"
#include "display/styles.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "platform/floatmode.h"

namespace {

// These are the Windows key bits of a mouse message, read from wParam. For a key press the slider
// tests the shift bit in lParam instead, because wParam holds the key code there.
constexpr uint32_t kCtrlKey = 0x8, kShiftKey = 0x4;

// The 16-bit halves are sign-extended, so a packed coordinate left of or above the origin stays
// negative (0xFFF6 gives -10), and so does a backward wheel delta (0xFF88 gives -120).
int32_t lowWord(int32_t v) { return int16_t(v & 0xFFFF); }
int32_t highWord(int32_t v) { return int16_t((uint32_t(v) >> 16) & 0xFFFF); }
// The pointer of a mouse message: the window's input hands x and y apart (lParam, extra); a
// point packed into lParam (y in the high word) comes with extra 0.
int32_t pointerX(int32_t lParam, int32_t extra) { return extra != 0 ? lParam : lowWord(lParam); }
int32_t pointerY(int32_t lParam, int32_t extra) { return extra != 0 ? extra : highWord(lParam); }

// Coblistbox::draw uses this to move a row to its screen place and back. Both edges shift by the
// same amount, so the row's size survives the round trip.
void moveRect(Cobjects* w, int32_t dx, int32_t dy)
{
    w->obRect[0] += dx;
    w->obRect[2] += dx;
    w->obRect[1] += dy;
    w->obRect[3] += dy;
}

// A nonzero obSysuse marks a row that stands for a sort column and not for an entry. The selection
// searches below step over such rows, and Coblistbox::onMouse decodes the number.
bool ordinary(const Cobjects* row) { return row != nullptr && row->obSysuse == 0; }

// Null is accepted because strips, arrows and the slider may not have been made. An unchanged
// state returns early, so a layout pass that repeats itself does not ask for redraws up the tree.
// The bit is written directly, without going through setState.
void setHidden(Cobjects* w, bool hide)
{
    if (w == nullptr || w->hidden() == hide)
        return;
    w->obState = hide ? (w->obState | wstate::kHidden) : (w->obState & ~wstate::kHidden);
    w->update();
}

int32_t fontAdvance(std::string_view character);
// breakWords takes a plain function pointer with no context argument, so the font travels through
// this global. It is set for the length of one rowsOfText call, which makes that call
// non-reentrant.
FontRecord* gMeasureFont = nullptr;

// Without a font, or when measuring fails, a character counts as 8 pixels, so wrapping still ends
// with sensible rows. The view is copied to a string because measureText takes a terminated C
// string, which a slice of a longer text is not.
int32_t fontAdvance(std::string_view character)
{
    if (gMeasureFont == nullptr)
        return 8;
    const std::string s(character);
    int32_t w = 0, h = 0;
    if (failed(measureText(s.c_str(), gMeasureFont, w, h)))
        return 8;
    return w;
}

} // namespace

// The low byte of the style selects the style record, and the record's font number is one-based
// with 0 for none. With no font, a width of 80 holds ten characters at the 8-pixel fallback.
std::vector<std::string> rowsOfText(const std::string& text, int32_t width, int32_t style)
{
    const StyleRecord& record = gStyles[style & 0xFF];
    gMeasureFont = record.font != 0 ? fontInSlot(int32_t(record.font) - 1) : nullptr;
    std::vector<std::string> rows = breakWords(text, width, &fontAdvance);
    gMeasureFont = nullptr;
    return rows;
}

// ---- slider ----

void Cobslidebar::applyCurve()
{
    // The maximum is replaced by its root: an imax of 100 with an expnum of 2 becomes 10. An
    // expnum of 0 has to return first, since 1 / expnum would be infinite. The result overwrites
    // imax, so a second call would curve the curved number again.
    const float exponent = u.slider.expnum;
    if (exponent == 0.0f)
        return;
    const double curved = std::pow(double(u.slider.imax), double(1.0f / exponent));
    // A negative maximum has no real root under most curves: it is left as it is.
    if (!std::isfinite(curved) || curved >= 2147483648.0 || curved <= -2147483649.0)
        return;
    u.slider.imax = plat::floatToInt(curved);
}

// This is the silent setter: it redraws on a change but tells no owner and leaves the earlier
// value alone. Coblistbox::layoutRows depends on that when it mirrors the scroll offset into the
// bar, because a notice would come back as a scroll. valueSets counts calls, including those that
// change nothing.
void Cobslidebar::setValue(float v)
{
    ++valueSets;
    v = std::clamp(v, 0.0f, 1.0f);
    if (v != value) {
        value = v;
        update();
    }
}

float Cobslidebar::snapped(float v) const
{
    const float stops = u.slider.numstops;
    if (stops > 0.0f)
        v = std::round(v * stops) / stops;
    return std::clamp(v, 0.0f, 1.0f);
}

void Cobslidebar::setFloat(float v, bool notify)
{
    ++valueSets;
    // In this class previous is the earlier value and hides the sibling link of the same name in
    // Cobjects. It is stored before the equality test, so setting the current value again makes
    // both equal and toggle() then has nothing to go back to.
    previous = value;
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == value)
        return;
    value = v;
    update();
    if (notify && owner != nullptr)
        owner->onWidgetChanged(this);
}

// Swaps the current and the earlier value: 0.8 with 0.3 before it becomes 0.3 with 0.8 before it,
// so a second call restores the first state. The owner is told through setFloat.
void Cobslidebar::toggle()
{
    if (previous == value)
        return;
    const float was = value;
    setFloat(previous, true);
    previous = was;
}

// Decides between two looks of a plain-box slider: a movable thumb when tabsize is above zero,
// otherwise a bar filled up to the value. thumbSpan, dragTo, onMouse and draw must agree on it, so
// they all ask here.
bool Cobslidebar::scrollThumb() const
{
    return (obFlags & wflag::kPlainBox) && !(obFlags & wflag::kInverted) && u.slider.tabsize > 0.0f;
}

// Gives the track and thumb along the slider's long axis in screen pixels; drawing and dragging
// share it so that they cannot drift apart. A third of the short side is left free at both ends.
// For a slider 200 by 18 with no tabsize, the inset is 6, the track 188 and the thumb 6; at value
// 0.5 the thumb starts 91 pixels into the track.
Cobslidebar::ThumbSpan Cobslidebar::thumbSpan() const
{
    const plat::Rect r = absoluteRect(this);
    const bool vertical = obFlags & wflag::kVertical;
    const int32_t cross = vertical ? r.width() : r.height();
    const int32_t inset = int32_t(std::lround(cross / 3.0));
    ThumbSpan t;
    t.trackStart = (vertical ? r.top : r.left) + inset;
    t.trackLength = (vertical ? r.height() : r.width()) - 2 * inset;
    const float share = std::min(u.slider.tabsize, 1.0f);   // a share of the track, never more than all of it
    const float shown = (obFlags & wflag::kReversed) ? 1.0f - value : value;
    if (scrollThumb()) {
        // Long enough to take, short enough to move.
        const int32_t most = std::max(kMinThumb, t.trackLength - kMinThumb);
        t.length = std::clamp(int32_t(share * float(t.trackLength)), kMinThumb, most);
        // The thumb's start covers only the travel, the track less the thumb, so at value 1 it
        // ends on the track's end. dragTo inverts this formula, so change the two together.
        t.at = t.trackStart + int32_t(shown * float(std::max(0, t.trackLength - t.length)));
        return t;
    }
    const int32_t thumb = share > 0.0f ? int32_t(share * float(t.trackLength)) : inset;
    t.at = t.trackStart + int32_t(shown * float(std::max(0, t.trackLength - thumb)));
    t.length = std::max(thumb, 1);
    return t;
}

// Turns a pointer position into a value, the reverse of thumbSpan. The earlier value is left
// alone, so after a drag toggle() still returns to what was recorded when the slider was pressed.
void Cobslidebar::dragTo(int32_t x, int32_t y)
{
    const bool vertical = obFlags & wflag::kVertical;
    const int32_t pointer = vertical ? y : x;
    const ThumbSpan t = thumbSpan();
    float v = 0.0f;
    if (scrollThumb()) {
        // The thumb follows the pointer, held where it was taken.
        const int32_t travel = t.trackLength - t.length;
        // A thumb that fills its track has nowhere to go; returning here keeps the value and
        // avoids dividing by zero.
        if (travel <= 0)
            return;
        v = float(pointer - grab - t.trackStart) / float(travel);
    } else {
        if (t.trackLength <= 0)
            return;
        const plat::Rect r = absoluteRect(this);
        const int32_t inset = t.trackStart - (vertical ? r.top : r.left);
        // Here the pointer maps over the whole track and not over the thumb's travel, with a
        // quarter of the inset added: an inset of 6 shifts it by 6 / 4 = 1 pixel.
        v = float(pointer - t.trackStart + inset / 4) / float(t.trackLength);
    }
    v = std::clamp(v, 0.0f, 1.0f);
    // The reversal is undone before snapping, because value is held unreversed and the stops are
    // counted on that scale.
    if (obFlags & wflag::kReversed)
        v = 1.0f - v;
    v = snapped(v);
    if (v != value) {
        // The value is stored before the owner is called, so an owner that reads the slider in its
        // callback gets the new position. Pointer moves that stay on the same stop reach neither
        // the owner nor the screen.
        value = v;
        if (owner != nullptr)
            owner->onWidgetChanged(this);
        update();
    }
}

int Cobslidebar::onMouse(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra)
{
    // An inverted slider is a display: mouse input ends here and does not reach the owner either.
    if (obFlags & wflag::kInverted)
        return 0;
    switch (message) {
    case wmsg::kLeftDown:
        // The press comes ahead of dragTo, so a kPressed message sent by it records the value from
        // before the click as the one to go back to.
        if (!(obFlags & wflag::kNoPress))
            pressWidget(this, wParam, lParam, extra);
        obState |= wstate::kHeld;
        if (owner != nullptr)
            owner->activateWidget(this);
        if (scrollThumb()) {
            // Taken on the thumb, it stays under the pointer where it was taken; on the track
            // beside it, its middle comes to the pointer.
            const ThumbSpan t = thumbSpan();
            const int32_t p = (obFlags & wflag::kVertical) ? pointerY(lParam, extra) : pointerX(lParam, extra);
            // grab is the pointer's distance from the thumb's start. For a thumb at 40 with length
            // 30, a click at 50 gives 10 and the thumb stays put; a click at 100 gives 15, so the
            // thumb's middle moves under the pointer as far as the track allows.
            grab = p >= t.at && p < t.at + t.length ? p - t.at : t.length / 2;
        }
        dragTo(pointerX(lParam, extra), pointerY(lParam, extra));
        // The cursor stays confined to the slider until kLeftUp or kReleased calls
        // releaseHeldCursor; a new way out of a drag must do the same.
        holdCursorIn(absoluteRect(this));
        break;
    case wmsg::kLeftUp:
        obState &= ~wstate::kHeld;
        releaseHeldCursor();
        break;
    case wmsg::kLeftDouble:
        // A double click resets the slider. A default of 0 counts as not set and gives the middle,
        // 0.5. The owner hears of the double click first and then of a change, even if the value
        // was already there.
        value = defaultValue > 0.0f ? defaultValue : 0.5f;
        if (owner != nullptr) {
            owner->onWidgetDoubleClick(this);
            owner->onWidgetChanged(this);
        }
        update();
        break;
    default:
        // Other mouse messages end a press that belongs to another widget, while this slider's own
        // press continues.
        if (gAppWindow.pressedWidget != nullptr && gAppWindow.pressedWidget != this)
            releasePressedWidget();
        break;
    }
    if (owner != nullptr)
        owner->onMessage(obState, obState, obUdef, message, wParam, lParam, extra, this, 0);
    return 0;
}

int Cobslidebar::onMessage(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra)
{
    if (obFlags & wflag::kInverted)
        return 1;
    const float stops = u.slider.numstops;
    // The step is in ten-thousandths of the range: 20 stops give 500, which is one stop, and a
    // continuous slider gives 100, which is one percent.
    const float step = stops > 0.0f ? 10000.0f / stops : 100.0f;
    // Reversed and vertical each flip the direction, and together they cancel. On a plain vertical
    // slider the value grows downwards, so the up key and a forward wheel turn must lower it.
    const float sign = ((obFlags & wflag::kReversed) ? -1.0f : 1.0f) * ((obFlags & wflag::kVertical) ? -1.0f : 1.0f);
    switch (message) {
    case wmsg::kMouseMove:
        if (obState & wstate::kHeld)
            dragTo(pointerX(lParam, extra), pointerY(lParam, extra));
        return 0;
    case wmsg::kWheel: {
        // The high word of wParam is the signed wheel delta, 120 for a notch. With 20 stops one
        // notch moves 500 * 120 * 0.01 * 0.0001 = 0.06, and with shift 0.6. Unlike a key press,
        // the result is clamped but not snapped to a stop.
        const float delta = float(highWord(int32_t(wParam)));
        const float change = step * delta * ((wParam & kShiftKey) ? 0.1f : 0.01f) * sign;
        value = std::clamp(value + change * 0.0001f, 0.0f, 1.0f);
        if (owner != nullptr)
            owner->onWidgetChanged(this);
        update();
        return 0;
    }
    case wmsg::kKeyDown: {
        int dir = 0;
        // The codes are the Windows arrow keys: 37 left, 38 up, 39 right, 40 down. Left and down
        // share one direction, right and up the other, before sign is applied.
        if (wParam == 37 || wParam == 40)
            dir = -1;
        else if (wParam == 38 || wParam == 39)
            dir = 1;
        if (dir == 0)
            return 0;
        // With stops, one key press moves exactly one stop and shift moves ten; snapping then
        // removes what an unsnapped wheel turn left over.
        const float change = float(dir) * step * ((uint32_t(lParam) & kShiftKey) ? 10.0f : 1.0f) * sign;
        value = snapped(value + change * 0.0001f);
        if (owner != nullptr)
            owner->onWidgetChanged(this);
        update();
        return 0;
    }
    case wmsg::kChar:
        // Backspace swaps back to the earlier value. It is ignored during a drag, where the next
        // pointer move would overwrite the result.
        if (wParam == 8 && !(obState & wstate::kHeld)) {
            toggle();
            releasePressedWidget();
        }
        return 1;
    case wmsg::kPressed:
        if (owner != nullptr)
            owner->onWidgetPressed(this);
        // This is the restore point that toggle() uses; dragTo, the wheel and the arrow keys do
        // not move it.
        previous = value;
        return 1;
    case wmsg::kReleased:
        // A press can end without a button-up, for instance through releasePressedWidget, so the
        // cursor and the held bit are released here as well as in onMouse.
        releaseHeldCursor();
        obState &= ~wstate::kHeld;
        if (owner != nullptr)
            owner->onWidgetReleased(this);
        return 1;
    default:
        return 1;
    }
}

void Cobslidebar::draw(const plat::Rect*)
{
    // The redraw request is cleared before the early return, so a hidden slider does not stay
    // marked as waiting to be drawn.
    obState &= ~wstate::kRedraw;
    if (hidden() || gDisplay.device == nullptr)
        return;
    // The owner draws first and the normal drawing follows on top of it; there is no return here.
    if ((obFlags & wflag::kOwnerDraw) && owner != nullptr)
        owner->drawWidget(this);
    const StyleRecord& s = widgetStyle(*this);
    const plat::Rect r = absoluteRect(this);
    const bool vertical = obFlags & wflag::kVertical;
    const float shown = (obFlags & wflag::kReversed) ? 1.0f - value : value;
    uint32_t colour = s.edgeColour[showsHover(*this) ? 2 : (showsOn(*this) ? 1 : 0)];
    // Values inside a warning range shift the colour towards red, more strongly the nearer they
    // are to the end. With botredrange 0.2 and value 0.05, red is 0.15 / 0.2 * 255, about 191. A
    // topredrange of 1 is excluded because its range would be empty and the division by zero.
    float red = 0.0f;
    if (u.slider.botredrange > 0.0f && value < u.slider.botredrange)
        red = (u.slider.botredrange - value) / u.slider.botredrange * 255.0f;
    else if (u.slider.topredrange > 0.0f && u.slider.topredrange < 1.0f && value > u.slider.topredrange)
        red = (value - u.slider.topredrange) / (1.0f - u.slider.topredrange) * 255.0f;
    if (red > 0.0f) {
        const uint32_t tint = uint32_t(std::lround(red));
        uint32_t rc = (colour >> 16) & 0xFF, gc = (colour >> 8) & 0xFF, bc = colour & 0xFF;
        // The tint raises red up to 175 but does not lower a colour that is already redder: 100
        // with tint 191 becomes 175, while 200 stays 200. Green and blue lose the tint and stop at
        // 0, and the top byte is kept.
        rc = std::min<uint32_t>(std::max<uint32_t>(rc, std::min<uint32_t>(rc + tint, 175)), 255);
        gc = gc > tint ? gc - tint : 0;
        bc = bc > tint ? bc - tint : 0;
        colour = (colour & 0xFF000000u) | (rc << 16) | (gc << 8) | bc;
    }
    const uint32_t bevel = (obFlags & wflag::kSkinned) ? (showsOn(*this) ? 2u : 1u) : 0u;
    if (obFlags & (wflag::kPlainBox | wflag::kInverted)) {
        drawEdgedRect(gDisplay, s.kind != 0, s.edgeWidth[0], bevel, r.left, r.top, r.right, r.bottom,
                      s.edgeColour[0], s.fillColour[0]);
        if (scrollThumb()) {
            const ThumbSpan t = thumbSpan();
            fillRect(gDisplay, vertical ? plat::Rect{r.left, t.at, r.right, t.at + t.length}
                                        : plat::Rect{t.at, r.top, t.at + t.length, r.bottom},
                     colour);
            return;
        }
        // Without a thumb the box is filled in proportion to the value, from the left or, when
        // vertical, from the bottom up. At 0.25 a box 100 high is filled in its lowest 25 pixels.
        const int32_t len = vertical ? r.height() : r.width();
        const int32_t fill = int32_t(shown * float(len));
        plat::Rect f = r;
        if (vertical)
            f.top = r.bottom - fill;
        else
            f.right = r.left + fill;
        if (fill > 0)
            fillRect(gDisplay, f, colour);
        return;
    }
    drawEdgedRect(gDisplay, false, -1, 2, r.left, r.top, r.right, r.bottom, s.edgeColour[0], s.fillColour[0]);
    const ThumbSpan span = thumbSpan();
    const plat::Rect t = vertical ? plat::Rect{r.left, span.at, r.right, span.at + span.length}
                                  : plat::Rect{span.at, r.top, span.at + span.length, r.bottom};
    drawEdgedRect(gDisplay, false, -1, bevel, t.left, t.top, t.right, t.bottom, colour, colour);
}

// The values are copied one by one because copyInto belongs to the base class. grab is left out:
// it matters only during a drag, and the clone is not being dragged.
Cobjects* Cobslidebar::clone() const
{
    auto* c = new Cobslidebar;
    copyInto(*c);
    c->value = value;
    c->defaultValue = defaultValue;
    c->previous = previous;
    c->valueFromRow = valueFromRow;
    return c;
}

// ---- scroll bar ----

Cobscrollbar* makeScrollBar(int32_t x, int32_t width, int32_t height)
{
    auto* b = new Cobscrollbar;
    // 0x2200 is vertical plus kHoverReplaces, which on a scroll bar means that it starts without
    // arrows; fitLength may add them later. The id -2 is how CHlistbox::onWidgetChanged recognises
    // the bar, and the caller still has to set the owner.
    b->obFlags = 0x2200;
    b->obStyle = 0;
    b->obUdef = -2;
    b->obRect[0] = x;
    b->obRect[2] = x + width;
    b->obRect[3] = height;
    b->sysFlags |= kSysMadeByCode;
    b->buildParts();
    return b;
}

namespace {

// The bar's two arrow buttons, placed by layoutParts: vertical, "up" (+1) and "down" (-1);
// horizontal, "right" (+1) and "left" (-1).
void makeArrows(Cobscrollbar& bar)
{
    const bool vertical = bar.obFlags & wflag::kVertical;
    const int32_t w = bar.obRect[2] - bar.obRect[0], h = bar.obRect[3] - bar.obRect[1];
    const int32_t side = vertical ? w : h;
    bar.plusArrow = makeBitmapButton(0, 0, 0x800E1, 20, side, side, vertical ? 2 : 4, 1);
    bar.minusArrow = makeBitmapButton(0, 0, 0x800E1, 20, side, side, vertical ? 3 : 5, -1);
    // The arrows report to the shared part panel and not to the bar's owner. CHscrollbar turns
    // their clicks into slider movement and passes on the change in the bar's name.
    bar.plusArrow->owner = bar.minusArrow->owner = &scrollBarPanel();
    addChild(bar.plusArrow, &bar);
    addChild(bar.minusArrow, &bar);
}

// Null parts are skipped, since a bar may have no arrows. On a bar too short for its parts the far
// edge is held at the near one, giving an empty rectangle instead of an inverted one.
void placeRect(Cobjects* w, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (w == nullptr)
        return;
    w->obRect[0] = left;
    w->obRect[1] = top;
    w->obRect[2] = std::max(left, right);
    w->obRect[3] = std::max(top, bottom);
}

} // namespace

// The slider doubles as the built mark, so repeated calls do nothing; makeScrollBar, resolve,
// fitLength and clone all call this without checking. The bar's rectangle and orientation flags
// must be set beforehand, because the parts are derived from them.
void Cobscrollbar::buildParts()
{
    if (slider != nullptr)
        return;
    slider = new Cobslidebar;
    slider->obStyle = 20;
    // The inner slider takes over the bar's orientation and adds the plain-box look, so it shows a
    // thumb as soon as tabsize is above zero.
    slider->obFlags = (obFlags & wflag::kVertical) | 0x80400;
    slider->owner = &scrollBarPanel();
    slider->sysFlags |= kSysMadeByCode;
    if (!(obFlags & wflag::kHoverReplaces))
        makeArrows(*this);
    addChild(slider, this);
    layoutParts();
}

// Places the parts in the bar's own coordinates. A vertical bar 16 by 100 with visible arrows has
// them at 0 to 16 and 84 to 100, and the slider between at 16 to 84. A plain-box bar, or one whose
// arrows are absent or hidden, gives the slider the full length.
void Cobscrollbar::layoutParts()
{
    const bool vertical = obFlags & wflag::kVertical;
    const int32_t w = obRect[2] - obRect[0], h = obRect[3] - obRect[1];
    const int32_t side = vertical ? w : h;
    const bool arrows = plusArrow != nullptr && !plusArrow->hidden();
    // A filled bar lies under its arrows; a thumb's track runs between them.
    const int32_t end = (obFlags & wflag::kPlainBox) || !arrows ? 0 : side;
    if (vertical) {
        placeRect(slider, 0, end, w, h - end);
        placeRect(plusArrow, 0, 0, w, w);
        placeRect(minusArrow, 0, h - w, w, h);
    } else {
        placeRect(slider, end, 0, w - end, h);
        placeRect(plusArrow, w - h, 0, w, h);
        placeRect(minusArrow, 0, 0, h, h);
    }
}

// Asks whether a thumb could still move by at least its minimum length. The inset is computed as
// in thumbSpan, so both must change together.
bool Cobscrollbar::trackRoom(int32_t cross, int32_t length)
{
    const int32_t inset = int32_t(std::lround(cross / 3.0));
    return length - 2 * inset >= 2 * kMinThumb;
}

// Sets the bar's length and, for a bar built without arrows, chooses between slider and arrows.
// When the track is too short for a useful thumb and arrowsWhenShort is set, the arrows replace
// the slider. The hidden slider still holds the position, and the arrows move it.
void Cobscrollbar::fitLength(int32_t length, bool arrowsWhenShort)
{
    buildParts();
    const bool vertical = obFlags & wflag::kVertical;
    if (vertical)
        obRect[3] = obRect[1] + length;
    else
        obRect[2] = obRect[0] + length;
    if (obFlags & wflag::kHoverReplaces) {
        const int32_t cross = vertical ? obRect[2] - obRect[0] : obRect[3] - obRect[1];
        const bool alone = arrowsWhenShort && !trackRoom(cross, length);
        if (alone && plusArrow == nullptr)
            makeArrows(*this);
        setHidden(slider, alone);
        setHidden(plusArrow, !alone);
        setHidden(minusArrow, !alone);
    }
    // This must follow the hiding and showing above, because layoutParts reserves the ends
    // according to whether the arrows are visible.
    layoutParts();
}

void Cobscrollbar::resolve()
{
    Cobjects::resolve();
    buildParts();
}

void Cobscrollbar::setThumbSize(float share)
{
    if (slider == nullptr || slider->u.slider.tabsize == share)
        return;
    // A thumb keeps at least a fifth of the track, however long the content is. Since the result
    // is above zero, the inner slider also switches from a filled bar to a thumb.
    slider->u.slider.tabsize = std::clamp(share, 0.2f, 1.0f);
    update();
}

void Cobscrollbar::setFloat(float v, bool notify)
{
    if (slider == nullptr)
        return;
    slider->previous = slider->value;
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == slider->value)
        return;
    // The slider is set silently and the bar then reports for itself, so its owner hears of one
    // change, and with the bar as the widget.
    slider->setValue(v);
    update();
    if (notify && owner != nullptr)
        owner->onWidgetChanged(this);
}

// Swaps the slider's current and earlier value, as the slider's own toggle does, but through the
// silent setter, so that the notice comes from the bar.
void Cobscrollbar::toggle()
{
    if (slider == nullptr)
        return;
    const float was = slider->value;
    slider->setValue(slider->previous);
    slider->previous = was;
    update();
    if (owner != nullptr)
        owner->onWidgetChanged(this);
}

void Cobscrollbar::update()
{
    obState |= wstate::kRedraw;
    // A bar that does not cover its background needs the parent repainted underneath it, so the
    // request climbs the tree.
    if (!isOpaque() && parent != nullptr)
        parent->update();
}

int Cobscrollbar::onMessage(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra)
{
    return slider != nullptr ? slider->onMessage(message, wParam, lParam, extra) : 1;
}

Cobjects* Cobscrollbar::clone() const
{
    auto* c = new Cobscrollbar;
    copyInto(*c);
    // buildParts runs after copyInto because it reads the copied rectangle and flags. The clone
    // gets a slider of its own, and the source's position is then carried over.
    c->buildParts();
    if (slider != nullptr)
        c->slider->value = slider->value;
    return c;
}

// ---- part panels ----

CHscrollbar& scrollBarPanel()
{
    // One panel serves the scroll bars: its callbacks find the bar through the part's parent, so
    // nothing needs to be registered per bar. It is constructed on first use.
    static CHscrollbar panel;
    return panel;
}

CHlistbox& listBoxPanel()
{
    static CHlistbox panel;
    return panel;
}

namespace {
// The type number is checked before the cast, so a part whose parent is something else, or that
// has no parent, gives null.
Cobscrollbar* barOf(Cobjects* part)
{
    return part != nullptr && part->parent != nullptr && part->parent->type == 20
               ? static_cast<Cobscrollbar*>(part->parent)
               : nullptr;
}
} // namespace

int CHscrollbar::onMessage(uint32_t, uint32_t, int32_t id, int32_t message, uint32_t wParam, int32_t lParam,
                           int32_t extra, Cobjects* widget, int32_t)
{
    Cobscrollbar* bar = barOf(widget);
    // Keys and wheel turns that arrive over an arrow are passed to the slider. The slider itself
    // is excluded because it handles its own messages, and a second delivery would move it twice.
    if (bar != nullptr && id != 0 && widget != bar->slider && bar->slider != nullptr &&
        (message == wmsg::kKeyDown || message == wmsg::kWheel))
        bar->slider->onMessage(message, wParam, lParam, extra);
    return 0;
}

void CHscrollbar::activateWidget(Cobjects* widget)
{
    Cobscrollbar* bar = barOf(widget);
    if (bar == nullptr || bar->slider == nullptr || (widget->obUdef != 1 && widget->obUdef != -1))
        return;
    // An arrow click is replayed as one wheel notch. The id 1 gives +120 in the high word and -1
    // gives 0xFF88, which the slider reads back as -120, so clicks and the wheel share one step
    // size and direction rule.
    bar->slider->onMessage(wmsg::kWheel, uint32_t(int16_t(widget->obUdef * 120)) << 16, 0, 0);
}

// Passes a part's change on as a change of the whole bar. For a list box the way is slider, this
// panel, the list's panel and then scrollToBar.
void CHscrollbar::onWidgetChanged(Cobjects* widget)
{
    Cobscrollbar* bar = barOf(widget);
    if (bar != nullptr && bar->owner != nullptr)
        bar->owner->onWidgetChanged(bar);
}

void CHscrollbar::onWidgetPressed(Cobjects* widget)
{
    Cobscrollbar* bar = barOf(widget);
    if (bar != nullptr && bar->owner != nullptr)
        bar->owner->onWidgetPressed(bar);
}

void CHscrollbar::onWidgetReleased(Cobjects* widget)
{
    Cobscrollbar* bar = barOf(widget);
    if (bar != nullptr && bar->owner != nullptr)
        bar->owner->onWidgetReleased(bar);
}

void CHlistbox::onWidgetChanged(Cobjects* part)
{
    // The parent's type must be one of the two list types before it is cast. After that the part's
    // id alone decides: -3 is the button that clears the sorting, -2 the scroll bar, and 1 and -1
    // the two strips.
    if (part == nullptr || part->parent == nullptr || (part->parent->type != 19 && part->parent->type != 23))
        return;
    auto* list = static_cast<Coblistbox*>(part->parent);
    switch (part->obUdef) {
    case -3:
        list->sortFlags[0] &= ~1u;
        list->clickedHeader[0] = 1;
        // The owner is told before the rows go, because clearRows resets clickedHeader to 0 and
        // the mark set above would be lost.
        if (list->owner != nullptr)
            list->owner->notify(kNotifySortCleared, list->obAction);
        list->clearRows(false);
        break;
    case -2:
        list->scrollToBar();
        break;
    case -1:
    case 1:
        // A strip click is also replayed as a wheel notch. It moves the bar's slider, whose change
        // returns to this method under the id -2 and scrolls the rows.
        if (list->scrollBar != nullptr && list->scrollBar->slider != nullptr)
            list->scrollBar->slider->onMessage(wmsg::kWheel, uint32_t(int16_t(part->obUdef * 120)) << 16, 0, 0);
        break;
    default:
        break;
    }
}

// ---- list box ----

void Coblistbox::buildParts()
{
    // The guard is needed for more than the parts: obFlags is reduced below, and a second pass
    // would derive fileFlags and rowFlags from the reduced word.
    if (rows != nullptr)
        return;
    const int32_t w = obRect[2] - obRect[0], h = obRect[3] - obRect[1];
    const int32_t b = (obFlags & wflag::kHoverReplaces) ? 4 : 8;
    // The row container is not added as a child of the list. The list draws and hit-tests it
    // itself, with the scroll offset, and deletes it in its destructor.
    rows = new Cobbox;
    rows->obRect[2] = w;
    rows->obRect[3] = h;
    rows->obStyle = 0;
    rows->sysFlags |= kSysMadeByCode;
    scrollBar = makeScrollBar(w - b, b, h);
    scrollBar->obFlags |= wflag::kRowCleared;
    scrollBar->owner = &listBoxPanel();
    addChild(scrollBar, this);
    auto* clear = makeBitmapButton(-1, w - b, 0x800E1, 20, b + 1, 9, 430, -3);
    clear->u.picture.currframe = 1;
    clear->owner = &listBoxPanel();
    clear->obState |= wstate::kHidden;
    sortClear = clear;
    addChild(sortClear, this);
    if (u.list.defaultstyle < 1)
        u.list.defaultstyle = 24;
    // One flags word from the file is split in three. fileFlags keeps it whole, rowFlags adds
    // toggle, exclusive, clickable and hover look for new rows, and the list keeps just 0x3010 of
    // it plus the hover look. From 0x2010 come 0x200051 for the rows and 0x202010 for the list.
    fileFlags = obFlags;
    rowFlags = (obFlags & ~0x3000u) | 0x200051;
    obFlags = (obFlags & 0x3010u) | wflag::kHoverLook;
    if (obFlags & wflag::kHoverReplaces) {
        // With bit 0 of listOptions the bar stays hidden when the rows overflow, so the strips may
        // take its width too.
        const int32_t sw = (listOptions & 1) ? w : w - b;
        for (int i = 0; i < 2; ++i) {
            auto* s = new Cobstring;
            s->obRect[2] = sw;
            s->obRect[1] = i == 0 ? 0 : h - 8;
            s->obRect[3] = s->obRect[1] + 8;
            s->obUdef = i == 0 ? 1 : -1;
            s->obStyle = 20;
            s->obFlags |= 0x180000C1;
            s->owner = &listBoxPanel();
            s->sysFlags |= kSysMadeByCode;
            s->setText(i == 0 ? "\xE2\x96\xB2" : "\xE2\x96\xBC", false);
            (i == 0 ? upperStrip : lowerStrip) = s;
            addChild(s, this);
        }
    }
    scrollStep = 12;
    layoutRows();
}

void Coblistbox::resolve()
{
    Cobjects::resolve();
    const char* header = recordText(u.list.headerhap);
    headerScreen = header != nullptr && *header != '\0' ? findScreen(header) : nullptr;
    buildParts();
}

Coblistbox::~Coblistbox()
{
    // Rows are cleared with keepScroll set, because that path returns before the layout and the
    // owner callback, neither of which should run during destruction. The container is no child of
    // the list, so it is deleted by hand.
    clearRows(true);
    delete rows;
}

void Coblistbox::appendRow(Cobjects* row, int32_t id, bool atHead, bool relayout)
{
    if (rows == nullptr)
        buildParts();
    row->obUdef = id;
    row->obFlags |= wflag::kListRow;
    row->obUdefxc[3] = obUdefxc[3];
    // A new row comes with its top at 0 and is moved below the last one, so rowsHeight stays right
    // even without a layout: after a last bottom of 32, a row of 0 to 16 becomes 32 to 48.
    if (!atHead && rows->lastChild != nullptr) {
        const int32_t shift = rows->lastChild->obRect[3];
        row->obRect[1] += shift;
        row->obRect[3] += shift;
    }
    addChild(row, rows);
    // addChild has put the row at the tail, so its links are moved to the front by hand and the
    // child count is already right. The test also skips a row that is alone, which has no previous
    // row to unlink from. Positions are wrong until the next layoutRows.
    if (atHead && rows->firstChild != row) {
        // Move it to the head of the rows.
        Cobjects* r = rows->lastChild;
        r->previous->next = nullptr;
        rows->lastChild = r->previous;
        r->previous = nullptr;
        r->next = rows->firstChild;
        rows->firstChild->previous = r;
        rows->firstChild = r;
    }
    if (relayout)
        layoutRows();
}

namespace {

// A new text row with the list's row style and flags, sized to its text.
Cobstring* newTextRow(const Coblistbox& list, int32_t value)
{
    auto* row = new Cobstring;
    row->sysFlags |= kSysMadeByCode;
    row->obStyle = list.u.list.defaultstyle;
    row->obFlags = list.rowFlags;
    row->u.text.teJust = 6;
    row->groupValue = value;
    return row;
}

void sizeTextRow(const Coblistbox& list, Cobstring* row)
{
    int32_t height = 16;
    if (FontRecord* f = fontInSlot(int32_t(gStyles[row->obStyle & 0xFF].font) - 1)) {
        int32_t tw = 0, th = 0;
        // An empty text is measured as a blank so that the row keeps the height of a line. The
        // text must be set before this call; without a font or a measurement the height stays 16.
        if (succeeded(measureText(*textOf(row) != '\0' ? textOf(row) : " ", f, tw, th)))
            height = th;
    }
    row->obRect[2] = list.obRect[2] - list.obRect[0];
    row->obRect[3] = height;
}

} // namespace

Cobjects* Coblistbox::addTextRow(const char* text, int32_t id, int32_t value, int32_t bufferSize, bool atHead,
                                 bool relayout)
{
    Cobstring* row = newTextRow(*this, value);
    const char* shown = text != nullptr ? text : "";
    // With a buffer size, teLen is the room for text without the terminator, so 32 gives 31;
    // otherwise it is the text's present length.
    row->u.text.teLen = bufferSize > 0 ? bufferSize - 1 : int32_t(std::strlen(shown));
    row->borrowText(shown);
    sizeTextRow(*this, row);
    appendRow(row, id, atHead, relayout);
    return row;
}

Cobjects* Coblistbox::addTextRowCopy(const char* text, int32_t id, int32_t value, bool relayout)
{
    Cobstring* row = newTextRow(*this, value);
    row->obFlags |= wflag::kRowCleared;
    row->setText(text != nullptr ? text : "", false);
    row->u.text.teLen = int32_t(std::string(textOf(row)).size());
    sizeTextRow(*this, row);
    appendRow(row, id, false, relayout);
    return row;
}

// The bar's width is subtracted even while the bar is hidden, so text wrapped now still fits once
// enough rows have been added to bring the bar up.
int32_t Coblistbox::rowRoom()
{
    if (rows == nullptr)
        buildParts();
    const int32_t bar = scrollBar != nullptr ? scrollBar->obRect[2] - scrollBar->obRect[0] : 0;
    return (obRect[2] - obRect[0]) - bar;
}

// Splits a text into one row per line, all with the same id and value, and returns the first. An
// empty text still gives one empty row. The rows are not laid out here, so call layoutRows when
// the adding is done.
Cobjects* Coblistbox::addWrappedTextRows(const char* text, int32_t id, int32_t value)
{
    std::vector<std::string> lines = rowsOfText(text != nullptr ? text : "", rowRoom(), u.list.defaultstyle);
    if (lines.empty())
        lines.emplace_back();
    Cobjects* first = nullptr;
    for (const std::string& line : lines) {
        Cobjects* row = addTextRowCopy(line.c_str(), id, value, false);
        if (first == nullptr)
            first = row;
    }
    return first;
}

Cobjects* Coblistbox::addTextRowWithin(const char* text, int32_t id, int32_t value)
{
    const std::string whole = text != nullptr ? text : "";
    const int32_t room = rowRoom();
    auto* row = static_cast<Cobstring*>(addTextRowCopy(whole.c_str(), id, value, false));
    // The row is created with the full text first, so its height comes from that text; the fitting
    // to the available width follows. As with the wrapped rows, the layout is left to the caller.
    setTextWithin(*row, whole, room);
    return row;
}

Cobjects* Coblistbox::addPanelRow(int32_t width, int32_t id, bool atHead, bool relayout, bool showNow, CHap* panel)
{
    if (panel == nullptr)
        return nullptr;
    auto* row = new Cobbox;
    row->sysFlags |= kSysMadeByCode;
    row->owner = panel;
    row->obStyle = u.list.defaultstyle;   // the list's row look: a chosen row shows as chosen
    row->obFlags = rowFlags;
    row->obStyle = u.list.defaultstyle;   // the row's look, lit when chosen
    const Cobjects* root = panel->root;
    const int32_t w = width != 0 ? width : (root != nullptr ? root->obRect[2] - root->obRect[0] : 0);
    row->obRect[2] = w;
    row->obRect[3] = root != nullptr ? root->obRect[3] - root->obRect[1] : 0;
    row->obUdef = id;
    // The panel is shown for this id and notified before its tree is cloned, so whatever it fills
    // in is part of the copy. The row then owns a copy, and one panel can serve many rows in turn.
    // Without showNow the row carries kPanelRow and the panel as its owner.
    if (showNow) {
        panel->show(id, nullptr);
        panel->notify(kNotifyInRow, w);
        if (root != nullptr)
            addChild(cloneTree(root), row);
    } else {
        row->obFlags |= wflag::kPanelRow;
    }
    appendRow(row, id, atHead, relayout);
    return row;
}

void Coblistbox::clearRows(bool keepScroll)
{
    while (rows != nullptr && rows->firstChild != nullptr) {
        Cobjects* r = rows->firstChild;
        detach(r);
        // Rows made by code belong to the list and are deleted; others are just detached and stay
        // with whoever made them.
        if (r->sysFlags & kSysMadeByCode)
            delete r;
    }
    // selected points into the rows just removed, so it must be reset on both paths.
    selected = nullptr;
    clickedHeader[0] = clickedHeader[1] = 0;
    // rebuildWords and the destructor stop here: the scroll position survives and the owner is not
    // told.
    if (keepScroll)
        return;
    offset = 0;
    if (scrollBar != nullptr && scrollBar->slider != nullptr) {
        scrollBar->slider->setValue(0.0f);
        scrollBar->slider->u.slider.tabsize = 1.0f;
    }
    layoutRows();
    if (owner != nullptr)
        owner->onWidgetChanged(this);
}

void Coblistbox::selectRow(Cobjects* row, bool notify, bool multi)
{
    if (rows == nullptr)
        return;
    if (row != nullptr)
        clickedHeader[0] = 0;
    // A sort row cannot be selected; starting from one, the search moves down to the next ordinary
    // row.
    Cobjects* r = row;
    while (r != nullptr && !ordinary(r))
        r = r->next;
    Cobjects* candidate = nullptr;
    bool toggled = false;
    if (r != nullptr) {
        // Single choice: the other exclusive rows go off before this one goes on, so at no moment
        // are two of them on.
        if (!multi && (r->obFlags & wflag::kExclusive)) {
            for (Cobjects* o = rows->firstChild; o != nullptr; o = o->next) {
                if (o != r && (o->obFlags & wflag::kExclusive) && o->on())
                    o->setState(o->obState & ~wstate::kOn, false, nullptr, 0, 0, 0, 0, true);
            }
            r->setState(r->obState | wstate::kOn, false, nullptr, 0, 0, 0, 0, true);
            candidate = r;
        } else {
            // The row's exclusive bit is taken away while setState runs, so adding a row does not
            // act as a single choice, and it is put back afterwards.
            const uint32_t keep = r->obFlags;
            if (multi)
                r->obFlags &= ~wflag::kExclusive;
            r->setState(r->obState ^ wstate::kOn, false, nullptr, 0, 0, 0, 0, true);
            r->obFlags = keep;
            toggled = true;
            // If the click switched the row off, the first row that is still on becomes the
            // selected one. With A and B on, toggling B leaves A as selected; with none left it is
            // null.
            candidate = r->on() ? r : nextSelectedRow(nullptr);
        }
    } else if (rows->firstChild != nullptr && (rows->firstChild->obFlags & wflag::kExclusive)) {
        for (Cobjects* o = rows->firstChild; o != nullptr; o = o->next) {
            if (o->obFlags & wflag::kExclusive)
                o->setState(o->obState & ~wstate::kOn, false, nullptr, 0, 0, 0, 0, true);
        }
    }
    // Choosing the row that is already selected in an exclusive list is no change, so the owner is
    // not called. A toggle is reported even if selected stays the same.
    if (candidate == selected && !toggled && (obFlags & wflag::kExclusive))
        return;
    selected = candidate;
    if (notify && owner != nullptr)
        owner->onWidgetChanged(this);
}

Cobjects* Coblistbox::selectRowById(int32_t id, bool notify, bool force, bool multi)
{
    if (rows == nullptr)
        return nullptr;
    // The id 0 stands for no row, so a search for it clears the selection unless force is set. If
    // several rows share an id, the first is taken.
    if (id != 0 || force) {
        for (Cobjects* r = rows->firstChild; r != nullptr; r = r->next) {
            if (ordinary(r) && r->obUdef == id) {
                // selectRow toggles in multi mode, so a row that is already on must be left alone
                // or it would be switched off.
                if (multi && r->on())
                    return r;
                selectRow(r, notify, multi);
                return r;
            }
        }
    }
    // An id that is not found leaves a multiple selection as it was, but empties a single one.
    if (multi)
        return nullptr;
    for (Cobjects* r = rows->firstChild; r != nullptr; r = r->next) {
        if (r->obFlags & wflag::kExclusive)
            r->setState(r->obState & ~wstate::kOn, false, nullptr, 0, 0, 0, 0, false);
    }
    selected = nullptr;
    if (notify && owner != nullptr)
        owner->onWidgetChanged(this);
    return nullptr;
}

// Switches the rows off without notices and without telling the owner, including rows that are not
// exclusive, which selectRowById leaves alone.
void Coblistbox::deselectAll()
{
    for (Cobjects* r = rows != nullptr ? rows->firstChild : nullptr; r != nullptr; r = r->next)
        r->setState(r->obState & ~wstate::kOn, false, nullptr, 0, 0, 0, 0, false);
    selected = nullptr;
}

// Walks the selection: pass null to start and then the row last returned. That row must still be
// in the list, because the search continues from its next link.
Cobjects* Coblistbox::nextSelectedRow(Cobjects* after) const
{
    Cobjects* r = after != nullptr ? after->next : (rows != nullptr ? rows->firstChild : nullptr);
    for (; r != nullptr; r = r->next) {
        if (ordinary(r) && r->on())
            return r;
    }
    return nullptr;
}

Cobjects* Coblistbox::nextMarkedRow(Cobjects* after) const
{
    Cobjects* r = after != nullptr ? after->next : (rows != nullptr ? rows->firstChild : nullptr);
    for (; r != nullptr; r = r->next) {
        if (ordinary(r) && (r->obFlags & wflag::kToggle))
            return r;
    }
    return nullptr;
}

Cobjects* Coblistbox::selectNextRow()
{
    Cobjects* first = nextSelectedRow(nullptr);
    // On the last row the selection stays where it is. With nothing selected, or with a sort row
    // next in line, the selection is cleared and null returned.
    Cobjects* next = first != nullptr ? (first->next != nullptr ? first->next : first) : nullptr;
    if (next != nullptr && ordinary(next)) {
        selectRow(next, true, false);
        return next;
    }
    selectRowById(0, true, false, false);
    return nullptr;
}

void Coblistbox::stackRows(int32_t width, Cobjects* outer, bool shift)
{
    int32_t y = 0;
    for (Cobjects* r = rows != nullptr ? rows->firstChild : nullptr; r != nullptr; r = r->next) {
        const int32_t h = r->obRect[3] - r->obRect[1];
        r->obRect[1] = y;
        r->obRect[3] = y + h;
        y += h;
    }
    // The list takes the exact height of its rows, so the final layoutRows finds no overflow. With
    // shift the outer widget keeps its bottom edge and grows upwards: rows of 60 in an outer 100
    // to 200 move its top to 140; without it the bottom becomes 160.
    obRect[2] = obRect[0] + width;
    obRect[3] = obRect[1] + y;
    if (outer != nullptr) {
        outer->obRect[2] = outer->obRect[0] + width;
        if (shift)
            outer->obRect[1] = outer->obRect[3] - y;
        else
            outer->obRect[3] = outer->obRect[1] + y;
    }
    layoutRows();
}

// The selection is kept as numbers and not as a pointer, because the rows are usually deleted and
// built anew before it is restored.
void Coblistbox::saveSelection()
{
    savedId = selected != nullptr ? selected->obUdef : 0;
    savedValue = selected != nullptr ? selected->groupValue : 0;
    savedNumber = selected != nullptr ? selected->obSysuse : 0;
    savedPosition = scrollBar != nullptr ? scrollBar->getFloat() : 0.0f;
}

void Coblistbox::restoreSelection(bool scrollOnly)
{
    // The layout comes first: scrolling needs the total height and the visibility of bar and
    // strips to match the present rows.
    layoutRows();
    if (!scrollOnly) {
        Cobjects* match = nullptr;
        for (Cobjects* r = rows != nullptr ? rows->firstChild : nullptr; r != nullptr && match == nullptr; r = r->next) {
            if (ordinary(r) && r->obUdef == savedId && r->groupValue == savedValue && r->obSysuse == savedNumber &&
                selected == nullptr && (savedId != 0 || savedValue != 0))
                match = r;
        }
        if (match != nullptr) {
            if (!match->on())
                selectRow(match, false, false);
            selected = match;
        } else {
            selectRowById(0, false, false, false);
        }
    }
    if (scrollBar != nullptr)
        scrollBar->setFloat(savedPosition, true);
}

void Coblistbox::collectSelectedIds(bool byFlags, CLListHead& destination) const
{
    clearList(destination);
    for (Cobjects* r = rows != nullptr ? rows->firstChild : nullptr; r != nullptr; r = r->next) {
        // The ids travel inside the entry's pointer value, with no memory behind it; listEntryId
        // converts them back. Do not dereference the payload.
        if (ordinary(r) && (byFlags ? (r->obFlags & 0x1) != 0 : r->on()))
            CLListItem::addtail(destination, new CLListEntry(reinterpret_cast<void*>(intptr_t(r->obUdef)), 0.0f));
    }
}

int32_t listEntryId(const CLListItem* entry)
{
    return entry != nullptr ? int32_t(reinterpret_cast<intptr_t>(entry->payload())) : 0;
}

std::vector<int32_t> Coblistbox::collectSelectedIdArray() const
{
    std::vector<int32_t> ids;
    for (Cobjects* r = rows != nullptr ? rows->firstChild : nullptr; r != nullptr; r = r->next) {
        if (ordinary(r) && r->on())
            ids.push_back(r->obUdef);
    }
    return ids;
}

// Adds the rows to the present selection without notices. Ids that no longer exist are skipped,
// and 0 selects nothing because force is off.
void Coblistbox::reselectIds(const std::vector<int32_t>& ids)
{
    for (int32_t id : ids)
        selectRowById(id, false, false, true);
}

void Coblistbox::saveMultiSelection()
{
    saveSelection();
    savedIds = collectSelectedIdArray();
}

// An exclusive list goes through the single restore. Otherwise the rows are chosen silently and
// the owner is told once at the end. The result says whether a row is selected now, which can be
// false if the saved ids are gone.
bool Coblistbox::restoreMultiSelection()
{
    if (obFlags & wflag::kExclusive) {
        restoreSelection(false);
        return nextSelectedRow(nullptr) != nullptr;
    }
    reselectIds(savedIds);
    layoutRows();
    if (scrollBar != nullptr)
        scrollBar->setFloat(savedPosition, true);
    if (owner != nullptr)
        owner->onWidgetChanged(this);
    return nextSelectedRow(nullptr) != nullptr;
}

void Coblistbox::setSortColumn(int32_t column)
{
    // This sets the column of group 0. Bit 0 of its sort flags also lets layoutRows show the
    // button that clears the sorting.
    sortColumns[0] = uint8_t(column);
    sortFlags[0] |= 1;
}

int32_t Coblistbox::rowsHeight() const
{
    // The last row's bottom equals the total height because rows are stacked from 0; after an
    // insertion at the head it holds again once layoutRows has run.
    return rows != nullptr && rows->lastChild != nullptr ? rows->lastChild->obRect[3] : 0;
}

// Restacks the rows from 0, decides whether the list scrolls and brings bar and strips into line
// with offset. For rows of 300 in a view of 100 without strips, the thumb share is 1/3, offset may
// run to 200, an offset of 50 sets the bar to 0.25, and with a step of 12 pixels there are 200 /
// 12 = 16 stops.
void Coblistbox::layoutRows()
{
    if (rows == nullptr)
        return;
    int32_t y = 0;
    for (Cobjects* r = rows->firstChild; r != nullptr; r = r->next) {
        const int32_t h = r->obRect[3] - r->obRect[1];
        r->obRect[1] = y;
        r->obRect[3] = y + h;
        y += h;
    }
    const int32_t total = y;
    int32_t view = obRect[3] - obRect[1];
    const bool strips = obFlags & wflag::kHoverReplaces;
    // The bar runs the list's height; with the strips to scroll by, a short list needs no
    // arrows of its own.
    if (scrollBar != nullptr)
        scrollBar->fitLength(view, !strips);
    if (strips && lowerStrip != nullptr) {
        lowerStrip->obRect[1] = view - 8;
        lowerStrip->obRect[3] = view;
    }
    const int32_t width = (obRect[2] - obRect[0]);
    if (total > view && !(listOptions & 2)) {
        if (strips)
            view -= 8;
        if (scrollBar != nullptr && scrollBar->slider != nullptr) {
            Cobslidebar* s = scrollBar->slider;
            s->u.slider.tabsize = std::clamp(float(view) / float(total), 0.2f, 1.0f);
            // The offset is clamped before it is turned into a bar position, so removing rows
            // pulls the view back to the new end. setValue is silent, which keeps this from
            // calling scrollToBar in turn.
            offset = std::clamp(offset, 0, total - view);
            s->setValue(float(offset) / float(total - view));
            // At least one stop: a wheel notch or an arrow moves a short overflow whole.
            s->u.slider.numstops = float(std::max(1, (total - view) / std::max(1, scrollStep)));
            setHidden(scrollBar, (listOptions & 1) != 0);
        }
        // The bar must have been shown or hidden already, because the rows give up its width only
        // while it is visible.
        const int32_t rowWidth = scrollBar != nullptr && !scrollBar->hidden() ? width - (scrollBar->obRect[2] - scrollBar->obRect[0]) : width;
        for (Cobjects* r = rows->firstChild; r != nullptr; r = r->next)
            r->obRect[2] = r->obRect[0] + rowWidth;
        setHidden(upperStrip, offset == 0);
        setHidden(lowerStrip, scrollBar != nullptr && scrollBar->getFloat() >= 1.0f);
    } else {
        offset = 0;
        if (scrollBar != nullptr && scrollBar->slider != nullptr) {
            scrollBar->slider->u.slider.tabsize = 1.0f;
            scrollBar->slider->setValue(0.0f);
        }
        setHidden(scrollBar, true);
        for (Cobjects* r = rows->firstChild; r != nullptr; r = r->next)
            r->obRect[2] = r->obRect[0] + width;
        setHidden(upperStrip, true);
        setHidden(lowerStrip, true);
    }
    // The clear button lives beside the bar, so it appears only if group 0 is sorted and the bar
    // is visible.
    setHidden(sortClear, !((sortFlags[0] & 1) && scrollBar != nullptr && !scrollBar->hidden()));
    obState |= wstate::kRedraw;
}

// The reverse of the step in layoutRows: at 0.25 with rows of 300 and a view of 100, the offset is
// 50. The same 8 pixels are taken off for the strips, so that both directions use the same range.
void Coblistbox::scrollToBar()
{
    const int32_t total = rowsHeight();
    int32_t view = obRect[3] - obRect[1];
    if (obFlags & wflag::kHoverReplaces)
        view -= 8;
    const float pos = scrollBar != nullptr ? scrollBar->getFloat() : 0.0f;
    offset = total > view ? int32_t(std::lround(pos * float(total - view))) : 0;
    setHidden(upperStrip, offset == 0 || total <= view);
    setHidden(lowerStrip, pos >= 1.0f || total <= view);
    update();
}

Cobjects* Coblistbox::rowAt(int32_t x, int32_t y) const
{
    if (rows == nullptr)
        return nullptr;
    // The row container's own coordinates, scrolled.
    const plat::Rect area = rowArea();
    const plat::Rect box = absoluteRect(rows);
    return hitTest(rows, x - area.left + box.left, y - area.top + box.top + offset, 1, true);
}

int32_t Coblistbox::shortestScrollingHeight() const
{
    if (upperStrip != nullptr)
        return 16;
    return scrollBar != nullptr ? 2 * (scrollBar->obRect[2] - scrollBar->obRect[0]) : 0;
}

// Hidden strips and a hidden bar take no room, so the area changes with the scroll position.
// Drawing and hit testing both use it and therefore agree on where the rows are.
plat::Rect Coblistbox::rowArea() const
{
    plat::Rect r = absoluteRect(this);
    if (upperStrip != nullptr && !upperStrip->hidden())
        r.top += 8;
    if (lowerStrip != nullptr && !lowerStrip->hidden())
        r.bottom -= 8;
    if (scrollBar != nullptr && !scrollBar->hidden())
        r.right -= scrollBar->obRect[2] - scrollBar->obRect[0];
    return r;
}

void Coblistbox::update()
{
    obState |= wstate::kRedraw;
    if (!isOpaque() && parent != nullptr)
        parent->update();
}

void Coblistbox::draw(const plat::Rect* clip)
{
    obState &= ~wstate::kRedraw;
    if (hidden())
        return;
    if ((obFlags & wflag::kOwnerDraw) && owner != nullptr)
        owner->drawWidget(this);
    drawBox(this);
    if (rows == nullptr || rows->firstChild == nullptr || gDisplay.device == nullptr)
        return;
    plat::Rect area = rowArea();
    if (clip != nullptr)
        area = {std::max(area.left, clip->left), std::max(area.top, clip->top), std::min(area.right, clip->right),
                std::min(area.bottom, clip->bottom)};
    plat::Viewport saved{};
    // If the clip cannot be set, nothing is drawn and nothing popped; past this point popClipRect
    // must run.
    if (failed(intersectClipRect(gDisplay, &saved, area)))
        return;
    const plat::Rect full = rowArea();
    for (Cobjects* r = rows->firstChild; r != nullptr; r = r->next) {
        // The row is moved to its screen position just for the drawing and then moved back by the
        // same amounts, since its rectangle must stay relative to the container. With a top of 200
        // and an offset of 50, a row of 60 to 76 is drawn at 210 to 226. Rows wholly outside the
        // area are skipped.
        moveRect(r, full.left, full.top - offset);
        if (r->obRect[3] > full.top && r->obRect[1] < full.bottom)
            drawTree(r, -1, nullptr, false);
        moveRect(r, -full.left, -(full.top - offset));
    }
    popClipRect(gDisplay, &saved);
}

int Coblistbox::onMouse(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra)
{
    Cobjects* row = rowAt(pointerX(lParam, extra), pointerY(lParam, extra));
    if (row == rows)
        row = nullptr;
    switch (message) {
    case wmsg::kLeftDown:
    case wmsg::kLeftDouble:
        if (row == nullptr || !(row->obFlags & wflag::kToggle))
            break;
        if (!(obFlags & wflag::kNoPress))
            pressWidget(this, wParam, lParam, extra);
        if (ordinary(row)) {
            clickedHeader[0] = clickedHeader[1] = 0;
            // Ctrl adds or removes a single row, but only in a list that is not exclusive;
            // otherwise the click replaces the selection.
            selectRow(row, true, (wParam & kCtrlKey) && !(obFlags & wflag::kExclusive));
            obState |= wstate::kHeld;
            if (owner != nullptr) {
                owner->activateWidget(this);
                if (message == wmsg::kLeftDouble)
                    owner->onWidgetDoubleClick(this);
            }
        } else {
            // A sort row packs two numbers into obSysuse: the column in the low byte and the group
            // in the two bits above it, so 0x0203 is column 3 of group 2. Clicking the group's
            // present column flips bit 0 of its flags; another column becomes the present one with
            // the bit set.
            const uint8_t number = uint8_t(row->obSysuse & 0xFF);
            const uint8_t group = uint8_t((row->obSysuse >> 8) & 3);
            clickedHeader[0] = number;
            clickedHeader[1] = group;
            if (sortColumns[group] == number && (sortFlags[group] & 1))
                sortFlags[group] ^= 1;
            else if (sortColumns[group] == number)
                sortFlags[group] ^= 1;
            else {
                sortColumns[group] = number;
                sortFlags[group] |= 1;
            }
            // Clearing the selection notifies the owner, who can already read clickedHeader and
            // the sort state set above. This call does not reset clickedHeader, as choosing a row
            // would.
            selectRowById(0, true, false, false);
            if (owner != nullptr)
                owner->activateWidget(this);
        }
        update();
        break;
    case wmsg::kLeftUp:
        obState &= ~wstate::kHeld;
        break;
    default:
        if (gAppWindow.pressedWidget != nullptr)
            releasePressedWidget();
        break;
    }
    if (owner != nullptr)
        owner->onMessage(obState, obState, obUdef, message, wParam, lParam, extra, this, 0);
    return 0;
}

int Coblistbox::onMessage(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra)
{
    switch (message) {
    case wmsg::kWheel:
    case wmsg::kKeyDown:
        // The bar's slider does the moving; the change then returns through both part panels to
        // scrollToBar.
        return scrollBar != nullptr ? scrollBar->onMessage(message, wParam, lParam, extra) : 0;
    case wmsg::kMouseMove: {
        Cobjects* row = rowAt(pointerX(lParam, extra), pointerY(lParam, extra));
        // Moving within the row that is already hovered ends here, so it costs no redraw and the
        // owner is not told again.
        if (row == rows || row == nullptr || (row->obState & wstate::kHovered))
            return 0;
        // The old mark is removed first, so one row at most is hovered. While the button is held
        // no new mark is set.
        for (Cobjects* r = rows->firstChild; r != nullptr; r = r->next)
            r->obState &= ~wstate::kHovered;
        if (!(obState & wstate::kHeld) && (row->obFlags & wflag::kHoverLook)) {
            row->obState |= wstate::kHovered;
            if (owner != nullptr)
                owner->onHoverEntered(row);
        }
        update();
        return 0;
    }
    case wmsg::kHoverLeft:
    case wmsg::kReleased:
        for (Cobjects* r = rows != nullptr ? rows->firstChild : nullptr; r != nullptr; r = r->next)
            r->obState &= ~wstate::kHovered;
        if (message == wmsg::kReleased) {
            obState &= ~wstate::kHeld;
            if (owner != nullptr)
                owner->onWidgetReleased(this);
        }
        return 1;
    case wmsg::kPressed:
        if (owner != nullptr)
            owner->onWidgetPressed(this);
        return 1;
    default:
        return 1;
    }
}

// Copies the settings but not the rows, the selection or the scroll offset.
void Coblistbox::copyListFields(Coblistbox& c) const
{
    copyInto(c);
    c.listOptions = listOptions;
    c.scrollStep = scrollStep;
    c.rowFlags = rowFlags;
    std::copy(std::begin(sortColumns), std::end(sortColumns), c.sortColumns);
    std::copy(std::begin(sortFlags), std::end(sortFlags), c.sortFlags);
    c.headerScreen = headerScreen;
}

void Coblistbox::copyListInto(Coblistbox& c) const
{
    copyListFields(c);
    // The clone's parts are its own; its flags are already reduced when the source was built.
    const uint32_t flags = c.obFlags;
    c.buildParts();
    c.obFlags = flags;
    // buildParts has derived both words from the reduced flags, so the source's values are put
    // back.
    c.rowFlags = rowFlags;
    c.fileFlags = fileFlags;
}

// The clone has parts of its own and starts without rows; filling it is left to the caller.
Cobjects* Coblistbox::clone() const
{
    auto* c = new Coblistbox;
    copyListInto(*c);
    return c;
}

// ---- word list ----

std::vector<std::string> breakWords(const std::string& text, int32_t width,
                                    int32_t (*advance)(std::string_view character))
{
    // Greedy wrapping: characters are added until the next one would pass the width, and the row
    // ends at its last blank. With 8 pixels a character and a width of 40, "one two three" gives
    // "one", "two" and "three". An empty text gives no rows at all.
    std::vector<std::string> out;
    const std::string_view all(text);
    size_t i = 0;
    while (i < text.size()) {
        int32_t sum = 0;
        size_t lastBlank = std::string::npos;
        size_t j = i;
        bool ended = false;
        while (j < text.size()) {
            const TextChar c = textCharAt(all, j);
            if (isRowBreak(c.code)) {
                // The break character ends the row and belongs to neither side. Two breaks in a
                // row give an empty row, but one at the very end of the text adds none.
                out.push_back(text.substr(i, j - i));
                i = j + c.size;
                ended = true;
                break;
            }
            sum += advance(all.substr(j, c.size));
            // The second condition keeps at least one character in a row, so a width smaller than
            // a character still moves forward and the loop ends.
            if (sum > width && j > i) {
                if (lastBlank != std::string::npos) {
                    out.push_back(text.substr(i, lastBlank - i));
                    // Skipping one byte is enough, because the characters counted as blanks have
                    // codes below 33 and are one byte long.
                    i = lastBlank + 1;
                } else {
                    out.push_back(text.substr(i, j - i));   // before the character that does not fit
                    i = j;
                }
                ended = true;
                break;
            }
            if (c.code < 33)
                lastBlank = j;
            j += c.size;
        }
        if (!ended) {
            out.push_back(text.substr(i));
            break;
        }
    }
    return out;
}

void Cobwordlist::setWordText(const char* t, bool resetScroll)
{
    if (resetScroll && scrollBar != nullptr)
        scrollBar->setFloat(0.0f, true);
    text = t != nullptr ? t : "";
    caret = 0;
    // The new text holds no caret character, so the flag has to be cleared with it; otherwise
    // hiding the caret later would look for one.
    caretShown = false;
    rebuildWords();
}

void Cobwordlist::rebuildWords()
{
    // Without a bar the parts are not built yet and the usable width is unknown; resolve calls
    // this again once they are.
    if (scrollBar == nullptr)
        return;
    saveSelection();
    // Keeping the scroll also keeps the owner from being told about an empty list in the middle of
    // the rebuild.
    clearRows(true);
    const int32_t usable = (obRect[2] - obRect[0]) - (scrollBar->obRect[2] - scrollBar->obRect[0]);
    // The rows are added without a layout and laid out once afterwards, so a long text does not
    // restack everything for each line.
    for (const std::string& line : rowsOfText(text, usable, u.list.defaultstyle))
        addTextRowCopy(line.c_str(), 0, 0, false);
    layoutRows();
    scrollBar->setFloat(savedPosition, true);
}

// The caret is a real '|' inserted into text at a byte offset, so text is one character longer
// while it shows. caret must not change in that time, or the character would not be found again
// for removal. An offset outside the text moves to its end.
void Cobwordlist::showCaret(bool on)
{
    if (on == caretShown)
        return;
    if (on) {
        if (caret < 0 || size_t(caret) > text.size())
            caret = int32_t(text.size());
        text.insert(size_t(caret), 1, '|');
    } else if (size_t(caret) < text.size() && text[size_t(caret)] == '|') {
        text.erase(size_t(caret), 1);
    }
    caretShown = on;
    rebuildWords();
}

int Cobwordlist::onMessage(int32_t message, uint32_t wParam, int32_t lParam, int32_t extra)
{
    if (message == wmsg::kFocusGained)
        showCaret(true);
    else if (message == wmsg::kFocusLost)
        showCaret(false);
    else if (message == wmsg::kWheel || message == wmsg::kKeyDown)
        return Coblistbox::onMessage(message, wParam, lParam, extra);
    return 1;
}

void Cobwordlist::resolve()
{
    Coblistbox::resolve();
    // Text set before the parts existed made no rows, so they are built here.
    rebuildWords();
}

Cobjects* Cobwordlist::clone() const
{
    auto* c = new Cobwordlist;
    copyListInto(*c);
    c->text = text;
    // A cloned list has no rows, so the words are wrapped again from the copied text, using the
    // clone's own bar and width.
    c->rebuildWords();
    return c;
}

void Coblistbox::setViewIndex(int32_t group)
{
    // The group is held in one byte, so it is limited to 0 to 255: 300 is stored as 255 and -1 as
    // 0. Zero and negative numbers also mark the group as not set.
    openGroup = uint8_t(group < 0 ? 0 : group > 255 ? 255 : group);
    openGroupSet = group > 0;
}
