// The 3-D hex map view: its world extent, per-hex value arrays and the minimap widgets.
#pragma once
#include <cstdint>

class MapView {
public:
    // Sets the view's world extent from the map size in hexes.
    void updateWorldExtent(int32_t width, int32_t height);
    // Sizes the view's two 16-bit-per-hex arrays for the map's hex count.
    void hexValueArrays(uint32_t hexCount);
    // Moves the camera so that the hex is at the centre of the view.
    void centreOnHex(int32_t x, int32_t y);
};

// The map view of the running game.
MapView& theMapView();

// Makes the two minimap widgets again for the loaded map.
void createMinimapWidgets();
