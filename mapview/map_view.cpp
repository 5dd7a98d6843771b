// The map view (filled in with the map view).
#include "mapview/map_view.h"

MapView& theMapView()
{
    static MapView view;
    return view;
}

void MapView::centreOnHex(int x, int y) {}
