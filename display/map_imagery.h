// The map's overview imagery: the picture named in the map header, kept as an image with its
// size, the 256 x 256 minimap texture drawn down from it, and the overview tile grid the map
// draws at long range (256-pixel squares of the picture taken every 252 pixels).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gpu.h"
#include "platform/types.h"

class Display;
struct MapHeader;
class Texture;

struct MapImagery {
    plat::Image overview;          // "GRAPHICS\\Imagery\\<name>.PNG"
    int32_t width = 0;             // the picture's width less 4, as the overview grid uses it
    int32_t height = 0;
    Texture* minimap = nullptr;    // 256 x 256; none without a device or a picture
    // The overview tiles, row after row (at most 32 columns by 16 rows); none made yet when
    // empty.
    std::vector<Texture*> overviewTiles;
    int32_t overviewColumns = 0, overviewRows = 0;
    // The 1024 x 1024 texture every detail tile is drawn through (made on first use).
    Texture* detailWrapper = nullptr;
};

constexpr int32_t kOverviewTileSize = 256;
constexpr int32_t kOverviewTileStep = 252;   // 4 pixels of overlap, so that filtering shows no seam
constexpr int32_t kOverviewMaxColumns = 32, kOverviewMaxRows = 16;
// The detail tiles the picture is cut into across and down.
constexpr int32_t kDetailTileColumns = 73, kDetailTileRows = 37;
MapImagery& mapImagery();

// Releases the previous imagery and loads the one named in the map header. A map without
// an imagery name has none (S_OK); a name that is not a plain file name or a picture that
// cannot be read gives E_FAIL with a log line and no imagery.
HRESULT loadMapImagery(const MapHeader& header);
void releaseMapImagery();
// Makes the overview tile grid from the picture: columns = ceil((width - 4) / 252) and rows =
// ceil((height - 4) / 252), within 32 by 16; each tile a 256-pixel square of the picture.
// Tiles whose device picture went (a lost device) are filled again. 0, or E_FAIL when a tile
// cannot be made (those made stay).
HRESULT sizeTerrainTileGrid(Display& display);
