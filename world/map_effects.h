// Map effects asked for by the simulation (a unit lost, a strike, a shot): the map view
// installs its sink at start-up and draws and retires the effects; without a map view (the
// headless runner) they go nowhere.
#pragma once
#include <cstdint>

struct MapEffectRequest {
    int firstFrame;
    uint32_t hex;                // packed hex
    float offsetX, offsetY;      // map units from the hex centre
    int frameCount;
    int duration;
    uint32_t colour;
    float size;                  // the effect is size x 64 map units square
    float shake;                 // screen shake strength; 0 = none
};

using MapEffectSink = void (*)(const MapEffectRequest& effect);
void installMapEffectSink(MapEffectSink sink);

// Hands one effect to the installed sink (under the world's effects lock when the sink keeps
// a list); nothing without one.
void addMapEffect(int firstFrame, uint32_t hex, float offsetX, float offsetY, int frameCount, int duration,
                  uint32_t colour, float size, float shake = 0.0f);
