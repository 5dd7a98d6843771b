// The frame's copy of the world: taken under the world lock, read by the layers after it.
#include "mapview/map_frame.h"

#include <algorithm>

#include "mapview/map_view.h"
#include "world/world.h"

void captureMapFrame(const MapView& view, World& world, MapFrame& frame)
{
    frame.firstColumn = view.firstColumn;
    frame.firstRow = view.firstRow;
    frame.lastColumn = std::max<int32_t>(view.lastColumn, view.firstColumn);
    frame.lastRow = std::max<int32_t>(view.lastRow, view.firstRow);
    frame.worldWidth = view.worldWidth;
    frame.worldHeight = view.worldHeight;
    frame.terrain.assign(size_t(frame.columns()) * size_t(frame.rows()), MapFrame::kNoHex);

    plat::Lock lock(world.worldLock);
    frame.mapColumns = world.header.width;
    frame.mapRows = world.header.height;
    for (int i = 0; i < kTerrainCells; ++i) {
        if (size_t(i) < world.terrainTypes.size()) {
            const TerrainType& t = world.terrainTypes[size_t(i)];
            frame.terrainCells[i] = plat::Rect{t.atlasLeft, t.atlasTop, t.atlasRight, t.atlasBottom};
        } else {
            frame.terrainCells[i] = plat::Rect{};
        }
    }
    const int32_t width = frame.mapColumns, height = frame.mapRows;
    if (width <= 0 || height <= 0 || world.hexes.size() < size_t(width) * size_t(height))
        return;
    const bool wraps = (world.header.flags & kMapWrapsEastWest) != 0;
    uint8_t* out = frame.terrain.data();
    for (int32_t row = frame.firstRow; row < frame.lastRow; ++row) {
        const bool rowOnMap = row >= 0 && row < height;
        for (int32_t column = frame.firstColumn; column < frame.lastColumn; ++column, ++out) {
            const int32_t c = wraps ? wrappedColumn(column, width) : column;
            if (!rowOnMap || c < 0 || c >= width || (c == 0 && row == 0))
                continue;
            *out = world.hexes[size_t(row) * size_t(width) + size_t(c)].terrainType();
        }
    }
}
