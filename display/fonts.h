// Bitmap fonts: up to 16 fonts described by the font database (sections FONTS and
// FONTWIDTH), each a page picture and 256 glyph rectangles; measuring, the text layout,
// and each font's batch of text quads.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/record_text.h"
#include "platform/gpu.h"
#include "platform/types.h"

#pragma pack(push, 1)

struct FontRecord {
    TextHandle fontname;
    TextHandle fontimage;          // page picture name, no folder or extension
    int32_t fontheight;
    uint32_t fontflags;
    int32_t fonttexwidth;          // page size in pixels
    int32_t fonttexheight;
    float fonttexoffsetx;
    float fonttexoffsety;
    float fonttexscale;            // 1.0 when created
    float glyphs[256][4];          // read as x, y, width, height in pixels; then left, top, right, bottom
    uint32_t sharedFont;           // slot + 1 of the font whose page this one shares
    uint32_t device;               // 1 when the font's own page is loaded
    uint32_t page;                 // the page texture
    uint32_t textBuffer;           // the text batch's vertex buffer
    uint32_t textBytes;            // bytes written into the buffer
    uint32_t textStart;            // offset of the first quad not yet drawn
    uint32_t textPending;
};

#pragma pack(pop)

static_assert(sizeof(FontRecord) == 4160);
static_assert(offsetof(FontRecord, glyphs) == 36);

constexpr int kFontSlots = 16;

// Text vertex: pre-transformed, one colour, one coordinate pair (28 bytes).
struct TextVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(TextVertex) == 28);
constexpr uint32_t kFvfText = plat::kFvfXyzRhw | plat::kFvfDiffuse | plat::kFvfTex1;   // 0x144
constexpr uint32_t kTextBufferBytes = 16800;
constexpr uint32_t kTextQuadBytes = 6 * sizeof(TextVertex);   // 168
constexpr uint32_t kTextFlushAbove = 16576;

// Text format flags.
constexpr uint32_t kTextCentre = 0x1;
constexpr uint32_t kTextRight = 0x2;
constexpr uint32_t kTextVCentre = 0x4;
constexpr uint32_t kTextBottom = 0x8;
constexpr uint32_t kTextNoClip = 0x100;
constexpr uint32_t kTextMeasure = 0x400;

// The font in a slot (0..15), or null when the slot is empty or out of range.
FontRecord* fontInSlot(int slot);
// The font in a slot, made zero-filled with scale 1.0 when the slot is empty; null for a
// slot outside 0..15.
FontRecord* fontForSlot(int slot);
// Frees every font, its page, its text buffer and its texts.
void releaseFontTable();

// Shares the page of another font made from the same picture, else loads its own.
void findSharedImage(FontRecord& font);
// Loads "Localize\\<language>\\FONTS\\<image>.PNG" as the font's page.
HRESULT loadFontPage(FontRecord& font, const char* image);
// Turns the pixel rectangles of the glyphs into texture coordinates.
void normaliseGlyphs(FontRecord& font);
// The page a font draws with: its own, else the one of the font it shares.
plat::TextureId fontPage(const FontRecord& font);

HRESULT createVertexBuffer(FontRecord& font);
HRESULT createAllTextBuffers();
void releaseAllTextBuffers();

// Texts are read as characters (core/text_chars.h); each draws the glyph of its Windows
// Western byte, a character that code page lacks draws '?', and a line feed or pilcrow starts
// a new row.
// Size of the text in pixels (before the font's scale); E_FAIL with no text.
HRESULT measureText(const char* text, const FontRecord* font, int32_t& width, int32_t& height);
// Lays the text out in the rectangle by the format flags and draws it (or, with the
// measure flag, sets the rectangle to the text's size); returns the text height.
int32_t drawTextInRect(plat::Rect& rect, FontRecord* font, const char* text, uint32_t format, uint32_t colour,
                       int32_t caret);
// Draws the text from (x, y); the caret bar stands before the character that starts at byte
// `caret` (after the last one when `caret` is at or past the end; none when negative).
HRESULT drawText(FontRecord* font, float x, float y, const char* text, int32_t caret, uint32_t colour);
HRESULT flushText(FontRecord& font);
// Every font's text batch, then the display's filter cache is reset.
void flushAllText();
