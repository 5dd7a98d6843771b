// The font table: up to 16 bitmap fonts described by the font database (sections FONTS
// and FONTWIDTH).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/record_text.h"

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
    float glyphs[256][4];          // read as x, y, width, height in pixels
    uint32_t sharedFont;           // slot + 1 of the font whose page this one shares
    uint32_t device;               // handles of the loaded page and text batch
    uint32_t page;
    uint32_t textBuffer;
    uint8_t reserved[12];
};

#pragma pack(pop)

static_assert(sizeof(FontRecord) == 4160);
static_assert(offsetof(FontRecord, glyphs) == 36);

constexpr int kFontSlots = 16;

// The font in a slot (0..15), or null when the slot is empty or out of range.
FontRecord* fontInSlot(int slot);
// The font in a slot, made zero-filled with scale 1.0 when the slot is empty; null for a
// slot outside 0..15.
FontRecord* fontForSlot(int slot);
// Frees every font and its texts.
void releaseFontTable();

// Shares the page of a font already loaded from the same picture, else loads its own.
void findSharedImage(FontRecord& font);
// Turns the pixel rectangles of the glyphs into texture coordinates.
void normaliseGlyphs(FontRecord& font);
