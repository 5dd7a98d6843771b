// The terrain layer: one 30 x 30 quad per hex in view from the terrain sheet's cell of the
// hex's terrain type (maps without satellite imagery, and the map editor's build preview).
#pragma once
#include <cstdint>

#include "platform/gpu.h"

class Display;
class Texture;
struct MapFrame;

// The quad of a hex: its corner in map units (15 left of and above the hex centre).
inline float hexQuadLeft(int32_t column) { return float(column) * 18.0f - 3.0f; }
inline float hexQuadTop(int32_t column, int32_t row)
{
    return float(row) * 22.0f - 4.0f - ((column & 1) != 0 ? 0.0f : 11.0f);
}
constexpr float kHexQuadSize = 30.0f;

// A cell drawn on a hex's 30-unit quad, trimmed to what its picture covers: whole texels
// left off each side where the picture is clear (the hex fills only the middle of its
// square) but for one that filtering reaches, the quad shrunk by as much, so the pixels drawn
// are the same and fewer are filled.
struct TrimmedCell {
    plat::Rect cell;
    float insetX = 0.0f, insetY = 0.0f;   // map units left off each side
};
// clearX and clearY: map units from each side of the quad where the picture is clear.
TrimmedCell trimCell(const plat::Rect& cell, float clearX, float clearY);

// Draws the terrain of every hex in view through the sprite batch; the quads of view columns
// past the map's width (a wrapping map seen across its seam) are drawn a world width further.
// Restores the sheet's device picture first when the device lost it.
void drawTerrainLayer(Display& display, const MapFrame& frame, Texture* sheet);
// One hex's quad: terrain type t at the view column and row.
void drawTerrainHex(Display& display, const MapFrame& frame, Texture* sheet, int32_t column, int32_t row, uint8_t t);
