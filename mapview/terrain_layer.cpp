// The terrain layer: the hexes' terrain from the terrain sheet as sprite quads on the map.
#include "mapview/terrain_layer.h"

#include "display/display.h"
#include "display/drawing.h"
#include "display/textures.h"
#include "mapview/map_frame.h"

void drawTerrainHex(Display& d, const MapFrame& frame, Texture* sheet, int32_t column, int32_t row, uint8_t t)
{
    if (t >= kTerrainCells)
        return;
    const plat::Rect& cell = frame.terrainCells[t];
    if (cell.width() <= 0 || cell.height() <= 0)
        return;
    const int32_t c = wrappedColumn(column, frame.mapColumns);
    float x = hexQuadLeft(c);
    // A column taken round the world sits one world width on, right of the seam.
    if (c < frame.firstColumn)
        x += frame.worldWidth;
    const float y = hexQuadTop(c, row);
    const float s = kHexQuadSize, H = frame.worldHeight;
    // Corners: left-top, right-bottom, left-bottom, right-top of the quad as the batch takes
    // them; scene y runs up, so the picture is turned over.
    addSpriteQuad(d, sheet, x, H - y - s, x + s, H - y, x, H - y, x + s, H - y - s, false, true, 0xFFFFFFFFu, &cell);
}

void drawTerrainLayer(Display& d, const MapFrame& frame, Texture* sheet)
{
    if (sheet == nullptr)
        return;
    Texture::restore(sheet);
    if (sheet->texture == 0)
        return;
    for (int32_t row = frame.firstRow; row < frame.lastRow; ++row)
        for (int32_t column = frame.firstColumn; column < frame.lastColumn; ++column) {
            const uint8_t t = frame.terrainAt(column, row);
            if (t != MapFrame::kNoHex)
                drawTerrainHex(d, frame, sheet, column, row, t);
        }
}
