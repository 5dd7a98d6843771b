// The route layer: where units are going. For the selected units (or every own and allied
// unit with the all-routes option) the route they follow, or a straight line to their order's
// target; while units are selected, the lines of the order being given (each unit to its place
// in the formation, or all to one hex); the line of a pending map action to the hex under the
// mouse; the legs of a road or railway being laid. A unit that stands on its route shows the
// route hex by hex in route squares; the rest are lines 3 map units wide, coloured by the
// unit's movement class.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gpu.h"

class Display;
class Texture;
class World;
struct GameOptions;
struct MapView;
struct MapOrderState;

// One line from P to Q in map units (y down).
struct RouteLine {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t colour = 0;
};

// One square of a route or a link being laid: the cell of the first symbol sheet for the
// hex's entry and exit directions, at the hex's quad corner.
struct RouteSquare {
    int32_t column = 0, row = 0;
    plat::Rect cell;
    uint32_t colour = 0;
};
struct RouteFrame {
    std::vector<RouteLine> lines;
    std::vector<RouteSquare> squares;
};

// The cell of a hex on a route or link: row 0 road, 1 railway, 2 route; the pair cell of two
// different directions, else the single cell of the one present (cell 0 when neither is;
// direction 6 is none).
plat::Rect routeCell(int row, int entry, int exit);

// The frame's route layer. Each unit's route is read under the world lock, one unit at a time
// (the simulation may rebuild a route between two units); the rest reads the map orders'
// record. shift: the Shift key is held (all units to one hex unless the option turns that
// round). In the map editor only the legs of a link being laid.
void captureRouteLines(const MapView& view, World& world, const MapOrderState& orders, const GameOptions& options,
                       bool shift, bool editor, RouteFrame& out);
// Draws the squares from the symbol sheet and the lines with the line texture (untextured
// without it); on a map that wraps east-west a line over the seam goes the short way.
void drawRouteLines(Display& display, const MapView& view, const RouteFrame& frame, Texture* sheet, Texture* line);
