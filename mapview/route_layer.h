// The route layer: where units are going. For the selected units (or every own and allied
// unit with the all-routes option) the route they follow, or a straight line to their order's
// target; while units are selected, the lines of the order being given (each unit to its place
// in the formation, or all to one hex); the line of a pending map action to the hex under the
// mouse. Lines are 3 map units wide, coloured by the unit's movement class.
#pragma once
#include <cstdint>
#include <vector>

class Display;
class World;
struct GameOptions;
struct MapView;
struct MapOrderState;

// One line from P to Q in map units (y down).
struct RouteLine {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t colour = 0;
};

// The frame's lines. Each unit's route is read under the world lock, one unit at a time (the
// simulation may rebuild a route between two units); the rest reads the map orders' record.
// shift: the Shift key is held (all units to one hex unless the option turns that round).
void captureRouteLines(const MapView& view, World& world, const MapOrderState& orders, const GameOptions& options,
                       bool shift, std::vector<RouteLine>& out);
// Draws the lines as untextured quads; on a map that wraps east-west a line over the seam
// goes the short way.
void drawRouteLines(Display& display, const MapView& view, const std::vector<RouteLine>& lines);
