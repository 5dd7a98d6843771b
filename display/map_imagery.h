// The map's satellite imagery: the minimap texture made from the map's imagery picture.
#pragma once
#include "platform/types.h"

struct MapHeader;

// Loads the imagery named in the map header into the minimap texture and sizes the
// terrain tile grid. Does nothing until the display device exists.
HRESULT loadMapImagery(const MapHeader& header);
