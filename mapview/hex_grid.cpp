// The hex grid and the region borders.
#include "mapview/hex_grid.h"

#include "display/drawing.h"
#include "display/textures.h"
#include "mapview/map_frame.h"
#include "mapview/terrain_layer.h"
#include "world/game_options.h"
#include "world/hex.h"

#include <algorithm>

// Indexed by the mask from hexBorderMask. Masks that mirror one another share a cell: 1, 4, 8 and
// 32 all use cell 0, unturned, mirrored in x, in y, and in both. drawHexBorder returns before it
// would read entry 0.
const BorderCell kBorderCells[64] = {
    {0, false, false}, {0, false, false}, {1, false, false}, {2, false, false},
    {0, true, false}, {10, false, false}, {2, true, false}, {4, false, false},
    {0, false, true}, {3, false, false}, {19, false, false}, {5, false, false},
    {11, true, false}, {13, false, false}, {12, true, false}, {6, false, false},
    {1, false, true}, {19, false, true}, {16, false, false}, {17, false, false},
    {19, true, true}, {20, false, true}, {17, true, false}, {14, false, false},
    {2, false, true}, {5, false, true}, {17, false, true}, {7, false, false},
    {12, false, true}, {15, false, true}, {21, false, false}, {8, false, false},
    {0, true, true}, {11, false, false}, {19, true, false}, {12, false, false},
    {3, true, false}, {13, true, false}, {5, true, false}, {6, true, false},
    {10, false, true}, {13, false, true}, {20, false, false}, {15, false, false},
    {13, true, true}, {22, false, true}, {15, true, false}, {9, false, false},
    {2, true, true}, {12, true, true}, {17, true, true}, {21, true, false},
    {5, true, true}, {15, true, true}, {7, true, false}, {8, true, false},
    {4, false, true}, {6, false, true}, {14, false, true}, {8, false, true},
    {6, true, true}, {9, false, true}, {8, true, true}, {18, false, false},
};

// Cells 0 to 15 fill one row of the sheet and the rest start the row below: cell 19 has left 64 *
// 3 = 192 and top 576.
plat::Rect borderCellRect(int k)
{
    const int32_t left = 64 * (k % 16), top = k <= 15 ? 512 : 576;
    return plat::Rect{left, top, left + 64, top + 64};
}

uint8_t hexBorderMask(const MapFrame& frame, int32_t column, int32_t row)
{
    const uint16_t self = frame.ownerAt(column, row);
    if (self == MapFrame::kOffMap)
        return 0;
    // The game compares the low byte alone: owners 0x0102 and 0x0202 differ by 0x0300, which
    // 0x00FF masks to 0, so there is a border in the editor only.
    const uint16_t compared = frame.editor ? 0xFFFF : 0x00FF;
    // Parity comes from the wrapped column, since the raw number of a column past the seam has the
    // wrong parity when the map's column count is odd.
    const bool odd = (wrappedColumn(column, frame.mapColumns) & 1) != 0;
    uint8_t mask = 0;
    for (int i = 0; i < 6; ++i) {
        const uint16_t other = frame.ownerAt(column + kHexDx[i], row + (odd ? kHexDyOdd[i] : kHexDyEven[i]));
        if (other != MapFrame::kOffMap && ((other ^ self) & compared) != 0)
            mask |= uint8_t(1u << i);
    }
    return mask;
}

namespace {

// The quad of a hex with its corner at the hex's quad corner, size s, in scene space.
void hexQuad(Display& d, const MapFrame& frame, Texture* sheet, int32_t column, int32_t row, float s, bool mirrorX,
             bool mirrorY, uint32_t colour, const plat::Rect& cell)
{
    const int32_t c = wrappedColumn(column, frame.mapColumns);
    float x = hexQuadLeft(c);
    // A wrapped column left of the view's first one lies beyond the seam, so it is drawn one world
    // width further right.
    if (c < frame.firstColumn)
        x += frame.worldWidth;
    // Map rows grow downwards but the scene's y grows upwards, so the quad spans H - y - s to H -
    // y.
    const float y = hexQuadTop(c, row), H = frame.worldHeight;
    addSpriteQuad(d, sheet, x, H - y - s, x + s, H - y, x, H - y, x + s, H - y - s, mirrorX, mirrorY, colour, &cell);
}

// The grid's outline on the hex's quad, trimmed to the outline: the line keeps within half a
// unit of the hex's sides, so the quad's clear margins are left out.
void gridQuad(Display& d, const MapFrame& frame, Texture* sheet, int32_t column, int32_t row, uint32_t colour)
{
    // Worked out once, on the first call. The same inset comes off both opposite sides, so the
    // trimmed quad stays centred on the full one.
    static const TrimmedCell trimmed = trimCell(kGridCell, 2.4f, 3.4f);
    const int32_t c = wrappedColumn(column, frame.mapColumns);
    float x = hexQuadLeft(c) + trimmed.insetX;
    if (c < frame.firstColumn)
        x += frame.worldWidth;
    const float y = hexQuadTop(c, row) + trimmed.insetY, H = frame.worldHeight;
    const float sx = kHexQuadSize - 2.0f * trimmed.insetX, sy = kHexQuadSize - 2.0f * trimmed.insetY;
    addSpriteQuad(d, sheet, x, H - y - sy, x + sx, H - y, x, H - y, x + sx, H - y - sy, false, true, colour,
                  &trimmed.cell);
}


// 1 up to the zoom "from", falling to 0 at "to".
float fade(float z, float from, float to) { return z > from ? 1.0f - (z - from) / (to - from) : 1.0f; }

} // namespace

void drawHexBorder(Display& d, const MapFrame& frame, Texture* sheet, int32_t column, int32_t row, uint32_t colour)
{
    // Tested first, so an invisible border costs no neighbour lookups.
    if ((colour >> 24) == 0)
        return;
    const uint8_t mask = hexBorderMask(frame, column, row);
    if (mask == 0)
        return;
    const BorderCell& e = kBorderCells[mask];
    // The table's mirrorY is negated because an unturned cell needs the flip that gridQuad also
    // passes, the scene's y being turned over.
    hexQuad(d, frame, sheet, column, row, kBorderQuadSize, e.mirrorX, !e.mirrorY, colour, borderCellRect(e.cell));
}

void drawHexGrid(Display& d, const MapFrame& frame, Texture* sheet, float z, const GameOptions& o)
{
    const float* zv = o.zoomvalues;
    const bool grid = (o.flags1 & optFlags1::ovshowgrid) != 0, borders = (o.flags1 & optFlags1::ovshowborders) != 0;
    // Beyond both far ends neither grid nor borders can show, so the texture isn't touched.
    if (sheet == nullptr || (!grid && !borders) || z > std::max(zv[2], zv[4]))
        return;
    Texture::restore(sheet);
    if (sheet->texture == 0)
        return;
    int32_t gridAlpha = int32_t(o.optioncolors[18] >> 24);
    if (z > zv[3])
        gridAlpha = int32_t(fade(z, zv[3], zv[2]) * float(gridAlpha));
    // The two fades multiply: alpha 128 halfway through both becomes 64, then 32.
    if (z > zv[11])
        gridAlpha = int32_t(float(gridAlpha) * fade(z, zv[11], zv[10]));
    // The zoom tests are needed besides the alpha test: past its end a fade goes negative, and two
    // negative fades would multiply to a visible alpha.
    const bool drawGrid = grid && z < zv[2] && z <= zv[10] && gridAlpha >= 4;
    const int32_t borderAlpha = z > zv[5] ? int32_t(255.0f * fade(z, zv[5], zv[4])) : 255;
    const bool drawBorders = borders && z < zv[4] && borderAlpha > 0;
    const uint32_t gridColour = withAlpha(o.optioncolors[18], gridAlpha);
    // Both ends are exclusive, despite their names.
    const int32_t lastColumn = frame.groundLastColumn(), lastRow = frame.groundLastRow();
    for (int32_t row = frame.groundFirstRow(); row < lastRow; ++row)
        for (int32_t column = frame.groundFirstColumn(); column < lastColumn; ++column) {
            if (frame.terrainAt(column, row) == MapFrame::kNoHex)
                continue;
            // An empty unseen list hides nothing and must be tested before indexing. Unseen hexes
            // lose their grid outline but keep their borders.
            if (drawGrid && (frame.unseen.empty() || !frame.unseen[frame.cellIndex(column, row)]))
                gridQuad(d, frame, sheet, column, row, gridColour);
            if (drawBorders) {
                // The low byte alone picks the colour, in the editor too. Each hex draws its own
                // side, so a border between two owners shows both colours.
                const uint8_t owner = uint8_t(frame.ownerAt(column, row));
                drawHexBorder(d, frame, sheet, column, row, withAlpha(o.playercolor[owner], borderAlpha));
            }
        }
}
