// The factory, the plain and picture widgets and the shared box drawing.
#include "display/widget_types.h"

#include <cmath>
#include <cstdlib>

#include "display/display.h"
#include "display/drawing.h"
#include "display/fonts.h"
#include "display/interface_pictures.h"
#include "display/panel.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "platform/clock.h"

namespace {

// Builds widgets from their type code and paints the plain box and the picture widget from the
// style record each one selects. Colours, edges and picture sources follow the on and hover looks,
// which showsOn and showsHover work out from flags and state. Both draw methods clear the redraw
// bit, stop when hidden, let beginDraw run the owner's part and any flush, and only then paint, so
// later steps lie over earlier ones. Skinned boxes go through skinPieces, and animated pictures
// through frameSource, to find which part of a sheet is drawn.
constexpr const char* kKeywords[kWidgetTypeCount] = {
    "OBNULL", "OBBOX", "OBTEXT", "OBSTRING", "OBBITMAP", "OBICON", "OBDDBITMAP", "UNKNOWN",
    "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN",
    "OBANIM", "OBEDIT", "OBEDITNUM", "OBLISTBOX", "OBSCROLLER", "OBSLIDEBAR", "OBVIDEO", "OBWORDLIST",
};

// In a bitmap record an all-zero rectangle means that the look has no picture of its own; the
// picture widget then falls back to the next look.
bool allZero(const int32_t (&r)[4]) { return r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0; }
plat::Rect toRect(const int32_t (&r)[4]) { return {r[0], r[1], r[2], r[3]}; }
bool isZero(const plat::Rect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// A hover width of 0 means the style sets none, so the on or off width stays. The width may carry
// a sign: the picture widget takes its absolute value before insetting by it.
int32_t edgeWidthFor(const Cobjects& w)
{
    const StyleRecord& s = widgetStyle(w);
    const int32_t base = s.edgeWidth[showsOn(w) ? 1 : 0];
    return showsHover(w) && s.edgeWidth[2] != 0 ? s.edgeWidth[2] : base;
}

// 0 asks for no bevel, 1 is the off look and 2 the on look; hovering does not alter it. Only
// kSkinned is tested, so a skinned widget that kPlainBox turns into a plain box still gets its
// bevel.
uint32_t bevelFor(const Cobjects& w)
{
    if (!(w.obFlags & wflag::kSkinned))
        return 0;
    return showsOn(w) ? 2 : 1;
}

void flushBatches()
{
    if (gDisplay.device == nullptr)
        return;
    flushAllText();
    flushSpriteBatch(gDisplay);
}

// The owner draws before the flush, so its output comes ahead of the box or picture that the
// widget paints afterwards.
void beginDraw(Cobjects& w)
{
    if ((w.obFlags & wflag::kOwnerDraw) && w.owner != nullptr)
        w.owner->drawWidget(&w);
    if (w.obFlags & wflag::kFlushFirst)
        flushBatches();
}

} // namespace

const char* widgetTypeKeyword(int type)
{
    return type >= 0 && type < kWidgetTypeCount ? kKeywords[type] : nullptr;
}

// The caller receives a new object and must expect null: a keyword does not mean that a class
// exists. Type 5, for example, has the keyword "OBICON" but falls to the default case.
WidgetDef* createWidget(int type)
{
    Cobjects* w = nullptr;
    switch (type) {
    case 0: w = new Cobnull; break;
    case 1: w = new Cobbox; break;
    case 3: w = new Cobstring; break;
    case 6: w = new Cobddbitmap; break;
    case 17: w = new Cobedit; break;
    case 19: w = new Coblistbox; break;
    case 20: w = new Cobscrollbar; break;
    case 21: w = new Cobslidebar; break;
    case 23: w = new Cobwordlist; break;
    default: return nullptr;
    }
    return w;
}

// Only the low byte of obStyle selects the record: 0x105 gives record 5, and -1 gives record 255.
const StyleRecord& widgetStyle(const Cobjects& w) { return gStyles[w.obStyle & 0xFF]; }

bool showsOn(const Cobjects& w)
{
    // kInverted swaps the looks: an inverted widget shows the on look while it is off.
    return w.on() != ((w.obFlags & wflag::kInverted) != 0);
}

bool showsHover(const Cobjects& w)
{
    return (w.obFlags & wflag::kHoverLook) && (w.obState & wstate::kHovered);
}

uint32_t lookFillColour(const Cobjects& w)
{
    const StyleRecord& s = widgetStyle(w);
    uint32_t c = s.fillColour[showsOn(w) ? 1 : 0];
    // Without kHoverReplaces the hover colour can only add bits to the current one: 0x00FF0000
    // with a hover colour of 0x000000FF gives 0x00FF00FF.
    if (showsHover(w))
        c = (w.obFlags & wflag::kHoverReplaces) ? s.fillColour[2] : (c | s.fillColour[2]);
    return c;
}

bool drawsSkin(const Cobjects& w)
{
    return (w.obFlags & wflag::kSkinned) && !(w.obFlags & wflag::kPlainBox);
}

uint32_t skinTint(const Cobjects& w)
{
    const StyleRecord& s = widgetStyle(w);
    // Hover outranks on here, whereas the picture widget's own tint puts on before hover.
    return showsHover(w) ? s.fillColour[2] : (showsOn(w) ? s.fillColour[1] : s.fillColour[0]);
}

const BitmapRecord* bitmapRecord(const Cobddbitmap* w, int layer)
{
    if (w == nullptr || layer < 0 || layer > 1)
        return nullptr;
    // The index comes from widget data, so it is checked against the table; callers skip the layer
    // when they get null.
    const int32_t i = w->u.picture.bitmapstyles[layer];
    return i >= 0 && i < kBitmapCount ? &gBitmaps[i] : nullptr;
}

// Top comes before left in the parameters, while obRect stores left first: top 10, left 20, width
// 16, height 12 gives {20, 10, 36, 22}. The flags are assigned, not added, so none set by the
// constructor survive unless the caller passes them too.
Cobddbitmap* makeBitmapButton(int32_t top, int32_t left, uint32_t flags, int32_t style, int32_t width,
                              int32_t height, int32_t bitmap, int32_t id)
{
    auto* b = new Cobddbitmap;
    b->obFlags = flags;
    b->obStyle = style;
    b->obUdef = id;
    b->u.picture.bitmapstyles[0] = bitmap;
    b->obRect[0] = left;
    b->obRect[1] = top;
    b->obRect[2] = left + width;
    b->obRect[3] = top + height;
    b->sysFlags |= kSysMadeByCode;
    return b;
}

std::vector<SkinPiece> skinPieces(const plat::Rect& d, int32_t sx, int32_t sy, int32_t cw, int32_t ch, int32_t border)
{
    const int32_t width = d.width(), height = d.height();
    std::vector<SkinPiece> pieces;
    if (width <= 0 || height <= 0)
        return pieces;
    // One piece when the size equals the cell, three when there is room for a stretched middle,
    // otherwise two halves. With a 48 x 48 cell, a 100 x 48 box is cut into three columns and one
    // row, and an 80 pixel width into two columns.
    const int cols = width == cw ? 1 : (width > 2 * cw - 10 ? 3 : 2);
    const int rows = height == ch ? 1 : (height > ch + 6 ? 3 : 2);
    // Destination and source spans of each column (or row).
    auto spans = [border](int count, int32_t size, int32_t cell, int32_t origin, int32_t dOrigin,
                          std::vector<std::pair<plat::Rect, plat::Rect>>& out) {
        if (count == 3) {
            // The outer pieces keep the border's size and only the middle stretches: at width 100
            // with border 8, source pixels 8 to 40 of the cell fill 84 pixels.
            const int32_t mid = size - 2 * border;
            out.push_back({{dOrigin, 0, dOrigin + border, 0}, {origin, 0, origin + border, 0}});
            out.push_back({{dOrigin + border, 0, dOrigin + border + mid, 0},
                           {origin + border, 0, origin + cell - border, 0}});
            out.push_back({{dOrigin + size - border, 0, dOrigin + size, 0},
                           {origin + cell - border, 0, origin + cell, 0}});
            return;
        }
        const int32_t piece = size / count;
        for (int i = 0; i < count; ++i) {
            // The first half is taken from the start of the cell and the last from its end, so
            // both outer edges survive: at width 80 the sources are 0 to 40 and 8 to 48.
            const int32_t src = origin + (cell - piece) * i;
            const int32_t dst = dOrigin + piece * i;
            // The last piece runs to the full size and absorbs the pixel that an odd size loses in
            // the division.
            const int32_t dstEnd = i == count - 1 ? dOrigin + size : dst + piece;
            out.push_back({{dst, 0, dstEnd, 0}, {src, 0, src + piece, 0}});
        }
    };
    // Spans use only left and right of each rectangle, for the vertical axis too; the loop below
    // moves the ys values into top and bottom.
    std::vector<std::pair<plat::Rect, plat::Rect>> xs, ys;
    spans(cols, width, cw, sx, d.left, xs);
    spans(rows, height, ch, sy, d.top, ys);
    for (const auto& y : ys) {
        for (const auto& x : xs) {
            pieces.push_back({{x.first.left, y.first.left, x.first.right, y.first.right},
                              {x.second.left, y.second.left, x.second.right, y.second.right}});
        }
    }
    return pieces;
}

plat::Rect frameSource(const plat::Rect& first, const BitmapRecord& record, int32_t frame, bool countBack)
{
    const int32_t count = record.frameCount;
    // A negative frame becomes a large number here, -1 turning into 65535, and then ends on the
    // last frame when there is no counting back.
    frame &= 0xFFFF;
    // Counting back plays the second half in reverse over the first: with 8 frames, 5, 6 and 7
    // show 3, 2 and 1.
    if (countBack && count > 0 && frame > count / 2)
        frame = count - frame;
    if (count > 0 && frame > count - 1)
        frame = count - 1;
    // Counting back from a frame beyond the count goes below zero: frame 10 of 8 gives -2, which
    // shows frame 0.
    if (frame < 0)
        frame = 0;
    // Without a column count the frames form a single row. If the frame count is missing as well,
    // frame + 1 columns keep the divisor above zero and the frame in the first row.
    int32_t cols = record.columns != 0 ? record.columns : count;
    if (cols <= 0)
        cols = frame + 1;
    // For a first frame of {0, 0, 32, 32} and 4 columns, frame 6 lies in column 2 of row 1, which
    // gives {68, 34, 100, 66}.
    const int32_t dx = (first.width() + 2) * (frame % cols);
    const int32_t dy = (first.height() + 2) * (frame / cols);
    return {first.left + dx, first.top + dy, first.right + dx, first.bottom + dy};
}

void drawBox(Cobjects* w)
{
    if (w == nullptr)
        return;
    const StyleRecord& s = widgetStyle(*w);
    const int32_t edge = edgeWidthFor(*w);
    // Such a style paints nothing at all, not even a skin.
    if (s.kind == 1 && edge == 0)
        return;
    const plat::Rect r = absoluteRect(w);
    if (gDisplay.device == nullptr)
        return;
    if (!drawsSkin(*w)) {
        const uint32_t edgeColour = s.edgeColour[showsHover(*w) ? 2 : (showsOn(*w) ? 1 : 0)];
        drawEdgedRect(gDisplay, s.kind != 0, edge, bevelFor(*w), r.left, r.top, r.right, r.bottom, edgeColour,
                      lookFillColour(*w));
        return;
    }
    Texture* sheet = gPictures.sheets[0];
    const uint32_t tint = skinTint(*w);
    const int32_t sx = showsOn(*w) ? kSkinOnX : kSkinOffX;
    for (const SkinPiece& p : skinPieces(r, sx, kSkinY, kSkinW, kSkinH, kSkinBorder))
        drawTexture(gDisplay, tint, sheet, &p.dest, &p.source, 0);
}

Cobjects* Cobnull::clone() const
{
    auto* c = new Cobnull;
    copyInto(*c);
    return c;
}

void Cobbox::draw(const plat::Rect*)
{
    // Cleared before the hidden test, so a hidden widget does not keep its redraw request.
    obState &= ~wstate::kRedraw;
    if (hidden())
        return;
    beginDraw(*this);
    drawBox(this);
    // A panel row fills itself on its first draw: the owner shows the entry in obUdef and is told
    // the row's width, then a copy of its tree becomes this box's child. That child keeps later
    // draws from repeating the work. colourIndex is set ahead of show so that it is in place while
    // the entry is shown.
    if ((obFlags & wflag::kPanelRow) && firstChild == nullptr && owner != nullptr) {
        owner->colourIndex = obUdefxc[3];
        owner->show(obUdef, nullptr);
        owner->notify(kNotifyInRow, obRect[2] - obRect[0]);
        // Copying a root that is this very box would nest the box within itself.
        if (owner->root != nullptr && owner->root != this)
            addChild(cloneTree(owner->root), this);
    }
}

Cobjects* Cobbox::clone() const
{
    auto* c = new Cobbox;
    copyInto(*c);
    return c;
}

void Cobddbitmap::draw(const plat::Rect*)
{
    obState &= ~wstate::kRedraw;
    if (hidden())
        return;
    beginDraw(*this);
    if (gDisplay.device == nullptr)
        return;
    const StyleRecord& s = widgetStyle(*this);
    const plat::Rect abs = absoluteRect(this);
    if (s.kind == 0 && abs.width() > 0 && abs.height() > 0)
        fillRect(gDisplay, abs, lookFillColour(*this));
    const bool onLook = showsOn(*this);
    uint32_t tint = onLook ? s.fillColour[1] : (showsHover(*this) ? s.fillColour[2] : s.fillColour[0]);
    // Only the off look pulses, between its tint and the on colour over a 2000 ms cycle: t is 1 at
    // 0 ms, 0.5 at 500 ms and 0 at 1000 ms, then rises again.
    if (!onLook && (obState & wstate::kPulse)) {
        const uint32_t ms = plat::tickCount();
        const float t = std::fabs(float(int32_t(ms % 2000) - 1000)) / 1000.0f;
        uint32_t mixed = 0;
        // Each byte is mixed separately so that no channel carries into its neighbour: 200 and 100
        // at t 0.5 give 150.
        for (int shift = 0; shift < 32; shift += 8) {
            const float a = float((s.fillColour[1] >> shift) & 0xFF), b = float((tint >> shift) & 0xFF);
            mixed |= uint32_t(std::lround(a * t + b * (1.0f - t))) << shift;
        }
        tint = mixed;
    }
    plat::Rect dest = abs;
    if (onLook && (obFlags & wflag::kSkinned)) {
        // The picture shrinks to lie inside the edge drawn last: an edge of 2 leaves 36 x 36 of a
        // 40 x 40 box.
        const int32_t inset = std::abs(edgeWidthFor(*this));
        dest = {dest.left + inset, dest.top + inset, dest.right - inset, dest.bottom - inset};
    }
    // Layer 1 is drawn first and so lies beneath layer 0.
    for (int layer = 1; layer >= 0; --layer) {
        // Index 0 means no picture in layer 1 only; in layer 0 it is an ordinary record. An
        // override texture lets layer 1 draw with index 0, still using that record's rectangles.
        if (layer == 1 && u.picture.bitmapstyles[1] == 0 && textureOverride[1] == nullptr)
            continue;
        const BitmapRecord* rec = bitmapRecord(this, layer);
        if (rec == nullptr)
            continue;
        Texture* tex = textureOverride[layer];
        if (tex == nullptr && rec->sheet < kInterfaceSheets)
            tex = gPictures.sheets[rec->sheet];
        plat::Rect src;
        // The first source that is set wins: the override, then hover, then on, with the off
        // rectangle as the last resort.
        if (!isZero(sourceOverride[layer]))
            src = sourceOverride[layer];
        else if (showsHover(*this) && !allZero(rec->hoverRect))
            src = toRect(rec->hoverRect);
        else if (onLook && !allZero(rec->onRect))
            src = toRect(rec->onRect);
        else
            src = toRect(rec->offRect);
        const bool animated = (obFlags & wflag::kAnimate) ||
                              ((obFlags & wflag::kAnimateHover) && (obState & wstate::kHovered)) ||
                              u.picture.currframe != 0;
        if (animated)
            src = frameSource(src, *rec, u.picture.currframe, (obFlags & wflag::kWrap) != 0);
        if (tex != nullptr)
            drawTexture(gDisplay, tint, tex, &dest, &src, 0);
    }
    if (obState & wstate::kMarker) {
        const BitmapRecord& m = gBitmaps[1];
        Texture* tex = m.sheet < kInterfaceSheets ? gPictures.sheets[m.sheet] : nullptr;
        const plat::Rect src = toRect(m.offRect);
        // The marker sits in the picture's top left corner at its own size.
        const plat::Rect mark{dest.left, dest.top, dest.left + src.width(), dest.top + src.height()};
        if (tex != nullptr)
            drawTexture(gDisplay, 0xBF000000u, tex, &mark, &src, 0);
    }
    // Drawn over the picture and around the full box, not the inset one, with no fill that would
    // cover the layers.
    const int32_t edge = edgeWidthFor(*this);
    if (edge != 0)
        drawEdgedRect(gDisplay, true, edge, bevelFor(*this), abs.left, abs.top, abs.right, abs.bottom,
                      s.edgeColour[showsHover(*this) ? 2 : (onLook ? 1 : 0)], 0);
}

Cobjects* Cobddbitmap::clone() const
{
    auto* c = new Cobddbitmap;
    copyInto(*c);
    // The overrides are this class's own fields, so they are copied here. Both widgets then point
    // at the same texture.
    c->textureOverride[0] = textureOverride[0];
    c->textureOverride[1] = textureOverride[1];
    c->sourceOverride[0] = sourceOverride[0];
    c->sourceOverride[1] = sourceOverride[1];
    return c;
}
