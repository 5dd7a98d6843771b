// What one frame of the map shows, copied from the world under the world lock so that the
// layers draw without holding it: the hexes in view with the fields the layers read, and
// the terrain sheet's cells.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gpu.h"

struct MapView;
class World;

constexpr int kTerrainCells = 32;   // a hex keeps its terrain type in five bits

struct MapFrame {
    // The hexes in view: columns firstColumn .. lastColumn - 1 (past the map's width on a
    // wrapping map: taken round the world) and rows firstRow .. lastRow - 1.
    int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    int32_t mapColumns = 0, mapRows = 0;
    float worldWidth = 0.0f, worldHeight = 0.0f;
    // Per hex in view, row after row: the terrain type, kNoHex where no hex is drawn (off the
    // map, or the hex at column 0, row 0, which stands for no hex).
    static constexpr uint8_t kNoHex = 0xFF;
    std::vector<uint8_t> terrain;
    // The terrain sheet's cell of each terrain type; an empty rectangle draws nothing.
    plat::Rect terrainCells[kTerrainCells] = {};

    int32_t columns() const { return lastColumn - firstColumn; }
    int32_t rows() const { return lastRow - firstRow; }
    uint8_t terrainAt(int32_t column, int32_t row) const
    {
        return terrain[size_t(row - firstRow) * size_t(columns()) + size_t(column - firstColumn)];
    }
};

// The column of the map a view column stands for (taken round the world when the map wraps).
inline int32_t wrappedColumn(int32_t column, int32_t mapColumns)
{
    if (mapColumns <= 0)
        return column;
    column %= mapColumns;
    return column < 0 ? column + mapColumns : column;
}

// Copies what the frame shows of the world (under its world lock, briefly).
void captureMapFrame(const MapView& view, World& world, MapFrame& frame);
