// The unit layer: the meshes of placed facilities and of the units the local player sees,
// the capital and victory markers at long range, and over each occupied hex a status bar
// with one bar per unit (at most eight), coloured from red through yellow to green by
// readiness, over a backdrop in the owner's flag or the colour of the most hostile relation
// present. Everything is drawn from the frame's copy with the meshes of GRAPHICS\MESHES.
#pragma once
#include <cstdint>

#include "mapview/map_frame.h"

class Display;
struct GameOptions;
struct MeshRecord;

// The colour of a bar value (0..1): red, through yellow, to green.
uint32_t hudBarColour(float value);
// The map point (map units, y down) of a hex's status bar.
void hudPoint(const MapFrame& frame, const MapFrame::UnitHud& hud, bool centred, float& x, float& y);
// Draws the frame's unit and facility meshes, markers and status bars; nothing unless the
// options show units (the bars also need their own switch).
void drawUnitLayer(Display& display, const MapFrame& frame, float zoom, const GameOptions& options);

// The layer's meshes, loaded on first use and kept (a mesh that fails stays empty): the
// unit models by mesh number (below 1024), the marker quad and the status bar. All are
// dropped when the device changes.
MeshRecord* unitMesh(Display& display, uint32_t number);
MeshRecord* flatMesh(Display& display);
MeshRecord* hudMesh(Display& display);
