// The hex grid and the region borders: one quad of the first symbol sheet per hex in view,
// the grid's hex outline and, where a neighbour belongs to another region, the border cell
// that matches the set of sides the border runs along.
#pragma once
#include <cstdint>

#include "platform/gpu.h"

class Display;
class Texture;
struct GameOptions;
struct MapFrame;

// A border cell of the symbol sheet and how it is turned: the 64 masks of sides (bit i set
// when neighbour i belongs to another region) share 23 cells, mirrored.
struct BorderCell {
    uint8_t cell;
    bool mirrorX, mirrorY;
};
extern const BorderCell kBorderCells[64];
// The pixels of border cell k (0..22) and of the grid cell in the first symbol sheet.
plat::Rect borderCellRect(int k);
constexpr plat::Rect kGridCell{640, 640, 704, 704};
constexpr float kBorderQuadSize = 32.0f;

// The sides of a hex in view that border another region: bit i for neighbour i (the order of
// kHexDx). A neighbour off the map counts as the same owner, so the map's edge has no border;
// in the map editor a different second region byte also makes a border.
uint8_t hexBorderMask(const MapFrame& frame, int32_t column, int32_t row);
// The grid and the borders of every hex in view, faded by the zoom as the options say.
void drawHexGrid(Display& display, const MapFrame& frame, Texture* sheet, float zoom, const GameOptions& options);
// The border quad of one hex in a colour; nothing for a colour without alpha or a hex with no
// border side.
void drawHexBorder(Display& display, const MapFrame& frame, Texture* sheet, int32_t column, int32_t row,
                   uint32_t colour);
