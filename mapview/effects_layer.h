// The map effects: shots, explosions and dust that the simulation asks for through the
// map-effect outlet. Each plays its frames of the effects sheet at its period and goes when
// it has passed its last frame.
#pragma once
#include <cstdint>
#include <vector>

#include "world/map_effects.h"

class Display;
class Texture;
struct MapView;

struct MapEffect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;   // map units, y down
    int32_t frame = 0, lastFrame = 0;
    uint32_t stepTime = 0;       // when the current frame began (ms)
    uint32_t period = 0;         // ms a frame
    uint32_t colour = 0;
};

// The pixels of frame f in the effects sheet: 64 x 64 cells, eight to a row.
inline void effectCell(int32_t f, int32_t& left, int32_t& top)
{
    left = 64 * (f % 8);
    top = 64 * (f / 8);
}

// The view's effects (guarded by the world's effects lock).
std::vector<MapEffect>& mapEffects();
// Drops every effect (a game ends: the next one starts with none of its effects).
void clearMapEffects();
// Installs the map view's sink for the simulation's effects (idempotent).
void installMapViewEffects();
// Adds an effect as the sink does, at time now.
void addMapViewEffect(const MapEffectRequest& request, uint32_t now);
// Draws the effects that meet the view's visible area, steps their frames to now and removes
// those past their last frame. Without a sheet nothing is drawn, but the effects still run.
void drawMapEffects(Display& display, const MapView& view, Texture* sheet, bool show, uint32_t now);
