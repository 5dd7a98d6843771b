// The map view's camera as the simulation uses it.
#pragma once

struct MapView {
    // Moves the camera so that the hex is at the centre of the view.
    void centreOnHex(int x, int y);
};
MapView& theMapView();
