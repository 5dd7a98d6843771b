// Map files (".MAPX" in MAPS\): the map header, the hex array and the hex text pool.
#pragma once
#include <cstdint>

#include "platform/types.h"

class World;

// Loads MAPS\<name>.MAPX into the world, or the map image at fileImage (a saved game's
// map part) when one is given. 0 or E_FAIL.
HRESULT loadMap(World& world, const char* name, const uint8_t* fileImage);
