// The unit layer's status bars: over each occupied hex in view, one bar per unit the local
// player sees (at most eight), coloured from red through yellow to green by readiness, over a
// backdrop in the owner's flag or the colour of the most hostile relation present.
#pragma once
#include <cstdint>

#include "mapview/map_frame.h"

class Display;
struct GameOptions;

// The colour of a bar value (0..1): red, through yellow, to green.
uint32_t hudBarColour(float value);
// The map point (map units, y down) of a hex's status bar.
void hudPoint(const MapFrame& frame, const MapFrame::UnitHud& hud, bool centred, float& x, float& y);
// Draws the status bars of the frame; nothing unless the options show units and their bars.
void drawUnitHuds(Display& display, const MapFrame& frame, float zoom, const GameOptions& options);
