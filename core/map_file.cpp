// Map files. The reader arrives with the map format; until then no map loads.
#include "core/map_file.h"

HRESULT loadMap(World&, const char*, const uint8_t*)
{
    return E_FAIL;
}
