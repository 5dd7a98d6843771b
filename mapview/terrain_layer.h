// The terrain layer: one 30 x 30 quad per hex in view from the terrain sheet's cell of the
// hex's terrain type (maps without satellite imagery, and the map editor's build preview).
#pragma once
#include <cstdint>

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

// Draws the terrain of every hex in view through the sprite batch; the quads of view columns
// past the map's width (a wrapping map seen across its seam) are drawn a world width further.
// Restores the sheet's device picture first when the device lost it.
void drawTerrainLayer(Display& display, const MapFrame& frame, Texture* sheet);
// One hex's quad: terrain type t at the view column and row.
void drawTerrainHex(Display& display, const MapFrame& frame, Texture* sheet, int32_t column, int32_t row, uint8_t t);
