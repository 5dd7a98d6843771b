// The hex symbol overlays and the marks drawn on hexes: translucent squares of the first
// symbol sheet that tint hexes by owner, loyalty, resources, supply, high ground, ground
// defence, close combat, water and sight (each with its option), the map editor's warnings,
// the link marks of hexes, the marks of selected, moving and hovered units, the cursor hex's
// mark and the band of a band selection; last of all the placement preview.
#pragma once
#include <cstdint>

#include "mapview/map_frame.h"
#include "platform/gpu.h"

class Display;
class Texture;
struct GameOptions;
struct Hex;
struct MapView;
class World;

// Cells of the first symbol sheet.
constexpr plat::Rect kFillCell{704, 640, 768, 704};
constexpr plat::Rect kHighlightCell{576, 640, 640, 704};   // also the marker of the cursor hex
constexpr plat::Rect kUnitMarkCell{832, 640, 896, 704};
constexpr plat::Rect kHotspotCell{768, 640, 832, 704};
// The link cells: single cell d (0..5, 6 none) and pair cell k (0..14) of a variant (0, 1).
plat::Rect linkSingleCell(int variant, int direction);
plat::Rect linkPairCell(int variant, int pair);
// The pair number of two different directions (0..5), as the sheet lays the pairs out.
int linkPairNumber(int a, int b);

// What the overlays read of the orders and the view: the unit type being placed or shown (0
// none) and its placement column (its preferred terrain column + 1; 0 none); the resource the
// overlay shows without one (product + 1; 0 the hexes' people); in the map editor the reach
// of the type's highlight (0 the cursor hex's area and owner, 1 its area, 2 everywhere) and
// the cursor hex's area byte and owner (area -1: no cursor hex).
struct SymbolContext {
    bool editor = false;
    int32_t placingType = 0;
    int32_t placementColumn = 0;
    int32_t resourceOverlay = 0;
    int32_t highlightScope = 0;
    int32_t cursorArea = -1, cursorOwner = 0;
};
// The overlay squares and link marks of one hex, appended to the frame (under the world lock).
void captureHexSymbols(const World& world, const Hex& hex, int32_t column, int32_t row, const SymbolContext& context,
                       const GameOptions& options, MapFrame& frame);
// The alpha of a square at a zoom: faded between zoomvalues[11] and [10], 0 when it is below 4.
int32_t squareAlpha(uint32_t colour, float zoom, const GameOptions& options);
// Draws the frame's overlay squares and link marks (the hexes' own squares).
void drawHexSquares(Display& display, const MapFrame& frame, Texture* sheet, float zoom, const GameOptions& options);
// Draws the frame's squares (unless they were drawn already), unit marks, map markers, the
// cursor hex's mark and the view's band.
void drawHexSymbols(Display& display, const MapFrame& frame, const MapView& view, Texture* sheet, float zoom,
                    const GameOptions& options, bool withSquares = true);
// The band of a band selection in map units: from the press point over the extent the map
// box keeps (negative to the left or up); false while no band is drawn.
bool bandRectangle(const MapView& view, float& x0, float& y0, float& x1, float& y1);
// Drawn over everything else: in the map editor with Shift held the cursor hex's terrain
// again (a look under what stands there); the hover hex's mark while a unit type is placed
// (green: it may be placed there, red: it may not) or while a map action waits for its hex.
void drawBuildPreview(Display& display, const MapFrame& frame, Texture* sheet, Texture* terrainSheet, bool shift,
                      float zoom, const GameOptions& options);

// Whether a unit type may be placed on a hex, asked of the unit code without changing the
// world (called under the world lock). The game fills it at start-up; while it is empty no
// placement mark is drawn.
using PlacementTest = bool (*)(World& world, Hex& hex, int32_t unitType);
void setPlacementTest(PlacementTest test);
PlacementTest placementTest();
