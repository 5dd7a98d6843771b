// The font table.
#include "display/fonts.h"

#include <memory>

namespace {

std::unique_ptr<FontRecord> gFonts[kFontSlots];

} // namespace

FontRecord* fontInSlot(int slot)
{
    if (slot < 0 || slot >= kFontSlots)
        return nullptr;
    return gFonts[slot].get();
}

FontRecord* fontForSlot(int slot)
{
    if (slot < 0 || slot >= kFontSlots)
        return nullptr;
    if (!gFonts[slot]) {
        gFonts[slot] = std::make_unique<FontRecord>();
        gFonts[slot]->fonttexscale = 1.0f;
    }
    return gFonts[slot].get();
}

void releaseFontTable()
{
    for (auto& f : gFonts) {
        if (f) {
            freeRecordText(f->fontname);
            freeRecordText(f->fontimage);
        }
        f.reset();
    }
}

// The pages are loaded by the device code; until it exists a font has no page.
void findSharedImage(FontRecord&) {}
void normaliseGlyphs(FontRecord&) {}
