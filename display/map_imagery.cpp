// The map's satellite imagery. The texture loader arrives with the display device.
#include "display/map_imagery.h"

HRESULT loadMapImagery(const MapHeader&)
{
    return S_OK;
}
