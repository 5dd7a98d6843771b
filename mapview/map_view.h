// The 3-D hex map view: its world extent, per-hex value arrays, the camera and the minimap
// widgets.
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
    // Keeps the camera inside the world extent.
    void clampCamera();
    // Draws the map for the frame (modes 0 and 2).
    void draw();

    float cameraX = 0.0f, cameraY = 0.0f;
    float zoom = 1.0f;               // the zoom factor edge scrolling is scaled by
    float extentX = 0.0f, extentY = 0.0f;   // world size in map units; 0: unbounded
    uint32_t redrawRequests[2] = {};
    bool dragging = false;           // a map drag is in progress
    bool passThrough = false;        // the next click passes through to the map
};

// The map view of the running game.
MapView& theMapView();

// Makes the two minimap widgets again for the loaded map.
void createMinimapWidgets();
