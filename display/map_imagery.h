// The map's overview imagery: the picture named in the map header, kept as an image with its
// size, and the 256 x 256 minimap texture drawn down from it.
#pragma once
#include <cstdint>

#include "platform/gpu.h"
#include "platform/types.h"

struct MapHeader;
class Texture;

struct MapImagery {
    plat::Image overview;          // "GRAPHICS\\Imagery\\<name>.PNG"
    int32_t width = 0;             // the picture's width less 4, as the overview grid uses it
    int32_t height = 0;
    Texture* minimap = nullptr;    // 256 x 256; none without a device or a picture
};
MapImagery& mapImagery();

// Releases the previous imagery and loads the one named in the map header. A map without
// an imagery name has none (S_OK); a name that is not a plain file name or a picture that
// cannot be read gives E_FAIL with a log line and no imagery.
HRESULT loadMapImagery(const MapHeader& header);
void releaseMapImagery();
