// The terrain layer: the hexes' terrain from the terrain sheet as sprite quads on the map.
#include "mapview/terrain_layer.h"

#include <algorithm>

#include "display/display.h"
#include "display/drawing.h"
#include "display/textures.h"
#include "mapview/map_frame.h"

TrimmedCell trimCell(const plat::Rect& cell, float clearX, float clearY)
{
    const int32_t w = cell.width(), h = cell.height();
    if (w <= 0 || h <= 0)
        return TrimmedCell{cell};
    // One texel less than the clear margin: filtering reaches a texel into the picture.
    const int32_t mx = std::max(int32_t(float(w) * clearX / kHexQuadSize) - 1, 0);
    const int32_t my = std::max(int32_t(float(h) * clearY / kHexQuadSize) - 1, 0);
    return TrimmedCell{plat::Rect{cell.left + mx, cell.top + my, cell.right - mx, cell.bottom - my},
                       float(mx) * kHexQuadSize / float(w), float(my) * kHexQuadSize / float(h)};
}

void drawTerrainHex(Display& d, const MapFrame& frame, Texture* sheet, int32_t column, int32_t row, uint8_t t)
{
    if (t >= kTerrainCells)
        return;
    // The terrain pictures are clear outside the hex grown by 0.8 units.
    const TrimmedCell trimmed = trimCell(frame.terrainCells[t], 2.2f, 3.2f);
    const plat::Rect& cell = trimmed.cell;
    if (cell.width() <= 0 || cell.height() <= 0)
        return;
    const int32_t c = wrappedColumn(column, frame.mapColumns);
    float x = hexQuadLeft(c);
    // A column taken round the world sits one world width on, right of the seam.
    if (c < frame.firstColumn)
        x += frame.worldWidth;
    x += trimmed.insetX;
    const float y = hexQuadTop(c, row) + trimmed.insetY;
    const float sx = kHexQuadSize - 2.0f * trimmed.insetX, sy = kHexQuadSize - 2.0f * trimmed.insetY;
    const float H = frame.worldHeight;
    // Corners: left-top, right-bottom, left-bottom, right-top of the quad as the batch takes
    // them; scene y runs up, so the picture is turned over.
    addSpriteQuad(d, sheet, x, H - y - sy, x + sx, H - y, x, H - y, x + sx, H - y - sy, false, true, 0xFFFFFFFFu,
                  &cell);
}

void drawTerrainLayer(Display& d, const MapFrame& frame, Texture* sheet)
{
    if (sheet == nullptr)
        return;
    Texture::restore(sheet);
    if (sheet->texture == 0)
        return;
    const int32_t lastColumn = frame.groundLastColumn(), lastRow = frame.groundLastRow();
    for (int32_t row = frame.groundFirstRow(); row < lastRow; ++row)
        for (int32_t column = frame.groundFirstColumn(); column < lastColumn; ++column) {
            const uint8_t t = frame.terrainAt(column, row);
            if (t != MapFrame::kNoHex)
                drawTerrainHex(d, frame, sheet, column, row, t);
        }
}
