// The map view. The drawing layers arrive with the display device; until then the view
// keeps its camera and nothing per map.
#include "mapview/map_view.h"

#include <algorithm>

void MapView::updateWorldExtent(int32_t, int32_t) {}

void MapView::hexValueArrays(uint32_t) {}

void MapView::centreOnHex(int32_t, int32_t) {}

void MapView::clampCamera()
{
    if (extentX > 0.0f)
        cameraX = std::clamp(cameraX, 0.0f, extentX);
    if (extentY > 0.0f)
        cameraY = std::clamp(cameraY, 0.0f, extentY);
}

void MapView::draw() {}

MapView& theMapView()
{
    static MapView view;
    return view;
}

void createMinimapWidgets() {}
