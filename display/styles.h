// The visual style table (section OBSTYLES) and the bitmap cell table (section BITMAPS)
// every widget draws from.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct StyleRecord {
    uint8_t kind;              // 0 filled box, 1 no fill
    int8_t edgeWidth[3];       // off, on, hover
    uint32_t fillColour[3];    // ARGB off, on, hover
    uint32_t edgeColour[3];
    uint32_t textColour[2];    // RGB off, on
    uint32_t extraColour;
    int32_t fontIndex;         // font slot 0..15
    uint32_t font;             // resolved font slot + 1 (0 = none)
};

struct BitmapRecord {
    uint8_t sheet;
    uint8_t reserved1;
    uint16_t frameCount;
    uint16_t columns;
    uint16_t thirdValue;
    uint8_t reserved8[4];
    int32_t offRect[4];
    int32_t onRect[4];
    int32_t hoverRect[4];
};

#pragma pack(pop)

static_assert(sizeof(StyleRecord) == 48);
static_assert(sizeof(BitmapRecord) == 60);

constexpr int kStyleCount = 256;
constexpr int kBitmapCount = 1024;

extern StyleRecord gStyles[kStyleCount];
extern BitmapRecord gBitmaps[kBitmapCount];

// Resolves the style's font index (0..15, else 0) to a font.
void resolveStyleFont(StyleRecord& style);
