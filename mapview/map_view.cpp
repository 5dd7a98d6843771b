// The map view. The drawing layers arrive with the display device; until then the view
// keeps nothing per map.
#include "mapview/map_view.h"

void MapView::updateWorldExtent(int32_t, int32_t) {}

void MapView::hexValueArrays(uint32_t) {}

void MapView::centreOnHex(int32_t, int32_t) {}

MapView& theMapView()
{
    static MapView view;
    return view;
}

void createMinimapWidgets() {}
