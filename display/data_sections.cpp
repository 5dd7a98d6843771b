// The text-database sections the display and widget toolkit owns: their field descriptors and the records
// their rows fill.
#include "display/data_sections.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "core/schema.h"
#include "core/textdb.h"
#include "display/fonts.h"
#include "display/hotkeys.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/screen_defs.h"
#include "display/styles.h"
#include "world/dataload.h"

namespace {

// Describes eight sections of the text database and links their rows to the toolkit's records.
// registerDisplaySections ties each section number to its name, field table and handlers. For a
// row, beginStyleRow picks or creates the record, the field table gives the place and kind of each
// value in it, and endStyleRow then resolves what depends on the filled fields. The records are
// shared tables such as gStyles, gBitmaps and gHotkeys, or objects made for the row, so the row
// number, the section's header value or leading columns decide where the data lands.
constexpr FieldDescriptor kHapsFields[] = {
    {"hapname", kFieldText, offsetof(ScreenDef, hapname), 0, 1},
    {"autorefresh", kFieldBit, offsetof(ScreenDef, flags), 0x1, 1},
    {"bpopupmenu", kFieldBit, offsetof(ScreenDef, flags), 0x8, 1},
    {"defaultparhap", kFieldText, offsetof(ScreenDef, defaultparhap), 0, 1},
    {"defaultparob", kFieldText, offsetof(ScreenDef, defaultparob), 0, 1},
    {"buildnotes", kFieldText, offsetof(ScreenDef, buildnotes), 0, 1},
    kFieldsEnd,
};

// Widget fields; a mask of 1000 + t ties a field to widgets of type t.
constexpr uint32_t kTextWidget = 1003, kEditWidget = 1017, kPictureWidget = 1006,
                   kListWidget = 1019, kSliderWidget = 1021;
// The type-specific fields below share the bytes of u, so one offset has several meanings: kU + 0
// is teText for a text widget, bitmapstyles for a picture and botredrange for a slider. The
// offsets are written by hand, so a change to the layout of u has to be repeated here.
constexpr uint32_t kU = offsetof(WidgetDef, u);
constexpr FieldDescriptor kHapobFields[] = {
    {"obName", kFieldText, offsetof(WidgetDef, obName), 0, 1},
    {"obSysuse", kFieldShort, offsetof(WidgetDef, obSysuse), 0, 1},
    {"obFlags", kFieldHex, offsetof(WidgetDef, obFlags), 0, 1},
    {"obState", kFieldHex, offsetof(WidgetDef, obState), 0, 1},
    {"obStyle", kFieldInt, offsetof(WidgetDef, obStyle), 0, 1},
    {"obUdef", kFieldInt, offsetof(WidgetDef, obUdef), 0, 1},
    {"obUdefxc", kFieldByte, offsetof(WidgetDef, obUdefxc), 0, 4},
    {"obAction", kFieldInt, offsetof(WidgetDef, obAction), 0, 1},
    {"obData", kFieldInt, offsetof(WidgetDef, obData), 0, 1},
    {"obDatafmt", kFieldInt, offsetof(WidgetDef, obDatafmt), 0, 1},
    {"ToolTip", kFieldText, offsetof(WidgetDef, toolTip), 0, 1},
    {"ToolTipSel", kFieldText, offsetof(WidgetDef, toolTipSel), 0, 1},
    {"ToolTipGrid", kFieldText, offsetof(WidgetDef, toolTipGrid), 0, 1},
    {"obRect", kFieldInt, offsetof(WidgetDef, obRect), 0, 4},
    {"obSyspar", kFieldShort, offsetof(WidgetDef, obSyspar), 0, 1},
    {"hapname", kFieldText, offsetof(WidgetDef, hapname), 0, 1},
    {"obUdefxp", kFieldText, offsetof(WidgetDef, obUdefxp), 0, 1},
    {"teText", kFieldText, kU + 0, kTextWidget, 1},
    {"teTextSel", kFieldText, kU + 4, kTextWidget, 1},
    {"teTmplt", kFieldText, kU + 8, kTextWidget, 1},
    {"teLen", kFieldInt, kU + 12, kTextWidget, 1},
    {"teJust", kFieldInt, kU + 16, kTextWidget, 1},
    {"teEditFlags", kFieldHex, kU + 20, kEditWidget, 1},
    {"bitmapstyles", kFieldInt, kU + 0, kPictureWidget, 2},
    {"currframe", kFieldInt, kU + 8, kPictureWidget, 1},
    {"botredrange", kFieldFloat, kU + 0, kSliderWidget, 1},
    {"topredrange", kFieldFloat, kU + 4, kSliderWidget, 1},
    {"numstops", kFieldFloat, kU + 8, kSliderWidget, 1},
    {"tabsize", kFieldFloat, kU + 12, kSliderWidget, 1},
    {"expnum", kFieldFloat, kU + 16, kSliderWidget, 1},
    {"imax", kFieldInt, kU + 20, kSliderWidget, 1},
    {"defaultstyle", kFieldInt, kU + 0, kListWidget, 1},
    {"headerhap", kFieldText, kU + 4, kListWidget, 1},
    kFieldsEnd,
};

// These entries have no names, so their order is what matches them to the columns. The last number
// is how many values an entry takes: 1 + 3 + 3 + 3 + 2 + 1 + 1 = 14 columns for a style. An entry
// with a count above 1 fills neighbouring values from its offset on, so the members it covers must
// stay adjacent in StyleRecord.
constexpr FieldDescriptor kObStylesFields[] = {
    {nullptr, kFieldByte, offsetof(StyleRecord, kind), 0, 1},
    {nullptr, kFieldByte, offsetof(StyleRecord, edgeWidth), 0, 3},
    {nullptr, kFieldHex, offsetof(StyleRecord, fillColour), 0, 3},
    {nullptr, kFieldHex, offsetof(StyleRecord, edgeColour), 0, 3},
    {nullptr, kFieldHex, offsetof(StyleRecord, textColour), 0, 2},
    {nullptr, kFieldHex, offsetof(StyleRecord, extraColour), 0, 1},
    {nullptr, kFieldInt, offsetof(StyleRecord, fontIndex), 0, 1},
    kFieldsEnd,
};

// Also matched by position: four single values and then three rectangles of four, 16 columns in
// all.
constexpr FieldDescriptor kBitmapsFields[] = {
    {nullptr, kFieldByte, offsetof(BitmapRecord, sheet), 0, 1},
    {nullptr, kFieldUShort, offsetof(BitmapRecord, frameCount), 0, 1},
    {nullptr, kFieldUShort, offsetof(BitmapRecord, columns), 0, 1},
    {nullptr, kFieldUShort, offsetof(BitmapRecord, thirdValue), 0, 1},
    {nullptr, kFieldInt, offsetof(BitmapRecord, offRect), 0, 4},
    {nullptr, kFieldInt, offsetof(BitmapRecord, onRect), 0, 4},
    {nullptr, kFieldInt, offsetof(BitmapRecord, hoverRect), 0, 4},
    kFieldsEnd,
};

constexpr FieldDescriptor kFontsFields[] = {
    {"fontimage", kFieldText, offsetof(FontRecord, fontimage), 0, 1},
    {"fontname", kFieldText, offsetof(FontRecord, fontname), 0, 1},
    {"fontheight", kFieldInt, offsetof(FontRecord, fontheight), 0, 1},
    {"fontflags", kFieldHex, offsetof(FontRecord, fontflags), 0, 1},
    {"fonttexwidth", kFieldInt, offsetof(FontRecord, fonttexwidth), 0, 1},
    {"fonttexheight", kFieldInt, offsetof(FontRecord, fonttexheight), 0, 1},
    {"fonttexscale", kFieldFloat, offsetof(FontRecord, fonttexscale), 0, 1},
    {"fonttexoffsetx", kFieldFloat, offsetof(FontRecord, fonttexoffsetx), 0, 1},
    {"fonttexoffsety", kFieldFloat, offsetof(FontRecord, fonttexoffsety), 0, 1},
    kFieldsEnd,
};

// One glyph row: x, y, width, height.
constexpr FieldDescriptor kFontWidthFields[] = {
    {nullptr, kFieldFloat, 0, 0, 4},
    kFieldsEnd,
};

// After the key code and the two modifier columns.
constexpr FieldDescriptor kHotkeysFields[] = {
    {nullptr, kFieldInt, offsetof(HotkeyRecord, action), 0, 1},
    {nullptr, kFieldInt, offsetof(HotkeyRecord, value), 0, 1},
    {nullptr, kFieldText, offsetof(HotkeyRecord, text), 0, 1},
    {nullptr, kFieldInt, offsetof(HotkeyRecord, extra), 0, 2},
    kFieldsEnd,
};

// The text number comes first in the row and is read by beginStyleRow; these are the three texts
// after it.
constexpr FieldDescriptor kHotkeysTextFields[] = {
    {nullptr, kFieldText, offsetof(HotkeyText, texts), 0, 3},
    kFieldsEnd,
};

// The 1 taken off is the closing kFieldsEnd entry. Adding or removing a field in one of these
// tables means changing its count here too, or the build stops.
static_assert(std::size(kHapsFields) - 1 == 6);
static_assert(std::size(kHapobFields) - 1 == 33);
static_assert(std::size(kFontsFields) - 1 == 9);

// Chooses the record that the row's fields go into, for all the sections of this file and not only
// styles. What selects it differs: screens are new for each row, widgets and fonts go by the
// header value, styles and bitmaps by the row number, and hot keys by columns read here. A number
// outside its table is refused before it is used as an index.
HRESULT beginStyleRow(SectionContext& ctx)
{
    TextDbReader& r = *ctx.reader;
    switch (ctx.section) {
    case kSecHaps:
        return useRecord(ctx, createScreenDef());
    case kSecHapob: {
        WidgetDef* w = createWidget(ctx.headerValue);
        if (w == nullptr)
            return refuseRow(ctx, "widget type", ctx.headerValue);
        noteReadWidget(widgetOf(w));
        return useRecord(ctx, w);
    }
    case kSecObStyles:
        // A style has no number column; its row number is its number, so inserting or moving a row
        // renumbers the styles after it.
        if (ctx.row >= kStyleCount)
            return refuseRow(ctx, "style number", ctx.row);
        return useRecord(ctx, &gStyles[ctx.row]);
    case kSecBitmaps:
        if (ctx.row >= kBitmapCount)
            return refuseRow(ctx, "bitmap number", ctx.row);
        return useRecord(ctx, &gBitmaps[ctx.row]);
    case kSecFonts: {
        FontRecord* f = fontForSlot(ctx.headerValue);
        if (f == nullptr)
            return refuseRow(ctx, "font slot", ctx.headerValue);
        return useRecord(ctx, f);
    }
    case kSecFontWidth: {
        // Glyph rows need a font already in the slot, so the font has to be read before its
        // widths.
        FontRecord* f = fontInSlot(ctx.headerValue);
        if (f == nullptr)
            return refuseRow(ctx, "no font in slot", ctx.headerValue);
        if (ctx.row >= 256)
            return refuseRow(ctx, "glyph number", ctx.row);
        // The target is one glyph's floats rather than a whole FontRecord, so the record and its
        // size are set directly. The row number is the glyph number, 0 to 255.
        ctx.record = reinterpret_cast<uint8_t*>(f->glyphs[ctx.row]);
        ctx.recordSize = sizeof f->glyphs[0];
        return S_OK;
    }
    case kSecHotkeys: {
        // These three reads use up the leading columns in order, which is why kHotkeysFields
        // starts at the action. Key code 0 is refused.
        const uint32_t code = readUnsigned(r);
        if (code < 1 || code > 255)
            return refuseRow(ctx, "key code", int32_t(code));
        int32_t mode = readInt(r);
        int32_t modifier = readInt(r);
        // Unlike the key code, a mode or modifier out of range is moved to the nearest valid index
        // instead of refused: mode 5 becomes 2 and modifier -1 becomes 0. Such a row therefore
        // replaces the key's entry at that edge.
        mode = mode < 0 ? 0 : (mode > 2 ? 2 : mode);
        modifier = modifier < 0 ? 0 : (modifier > 4 ? 4 : modifier);
        HotkeyRecord& h = gHotkeys[mode][modifier][code];
        // The old text must be freed before the record is cleared, since clearing wipes the only
        // reference held here. A second row for the same key, mode and modifier replaces the first
        // completely.
        freeRecordText(h.text);
        std::memset(&h, 0, sizeof h);
        return useRecord(ctx, &h);
    }
    case kSecHotkeysText: {
        const int32_t n = readInt(r);
        if (n < 0 || n > 255)
            return refuseRow(ctx, "hot-key text number", n);
        return useRecord(ctx, &gHotkeyTexts[n]);
    }
    default:
        return E_FAIL;
    }
}

// Runs the steps that need the row's values in place, such as turning the screen names in a record
// into links. Each cast must agree with the type beginStyleRow chose for that section. Bitmaps,
// glyphs and hot keys need nothing more.
void endStyleRow(SectionContext& ctx)
{
    switch (ctx.section) {
    case kSecHaps:
        resolveScreenLinks(*reinterpret_cast<ScreenDef*>(ctx.record));
        break;
    case kSecHapob:
        resolveWidgetLinks(*reinterpret_cast<WidgetDef*>(ctx.record));
        break;
    case kSecObStyles:
        resolveStyleFont(*reinterpret_cast<StyleRecord*>(ctx.record));
        break;
    case kSecFonts:
        findSharedImage(*reinterpret_cast<FontRecord*>(ctx.record));
        break;
    default:
        break;
    }
}

// The glyph widths of a font are complete at the end of its section.
void endSection(SectionContext& ctx)
{
    if (ctx.section == kSecFontWidth) {
        // The slot is looked up again because it may hold no font, in which case the section's
        // rows were refused and there is nothing to normalise.
        if (FontRecord* f = fontInSlot(ctx.headerValue))
            normaliseGlyphs(*f);
    }
}

} // namespace

// A section added here also needs a case in beginStyleRow, whose default fails the row. The
// endSection handler is shared by six sections but acts only for FONTWIDTH.
void registerDisplaySections()
{
    const SectionHandlers handlers{&beginStyleRow, &endStyleRow, &endSection, nullptr};
    // Screens and widgets name the screens they refer to by the screens' names.
    const SectionHandlers screens{&beginStyleRow, &endStyleRow, nullptr, nullptr, &screenReferenceName};
    registerSection(kSecHaps, "HAPS", kHapsFields, screens);
    registerSection(kSecHapob, "HAPOB", kHapobFields, screens);
    registerSection(kSecObStyles, "OBSTYLES", kObStylesFields, handlers);
    registerSection(kSecBitmaps, "BITMAPS", kBitmapsFields, handlers);
    registerSection(kSecFonts, "FONTS", kFontsFields, handlers);
    registerSection(kSecFontWidth, "FONTWIDTH", kFontWidthFields, handlers);
    registerSection(kSecHotkeys, "HOTKEYS", kHotkeysFields, handlers);
    registerSection(kSecHotkeysText, "HOTKEYSTEXT", kHotkeysTextFields, handlers);
}
