// The style and bitmap tables.
#include "display/styles.h"

#include "display/fonts.h"

// Both tables start zeroed; resolving a font stores slot plus one, so a filled slot 3 gives 4.
StyleRecord gStyles[kStyleCount]{};
BitmapRecord gBitmaps[kBitmapCount]{};

void resolveStyleFont(StyleRecord& style)
{
    const int slot = style.fontIndex >= 0 && style.fontIndex < kFontSlots ? style.fontIndex : 0;
    style.font = fontInSlot(slot) != nullptr ? uint32_t(slot + 1) : 0;
}
