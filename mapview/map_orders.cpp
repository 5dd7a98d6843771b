// The map orders' shared record and the map box's outlet to the game screens.
#include "mapview/map_orders.h"

#include <cstdlib>

namespace {
MapMouseHandler gMouseHandler = nullptr;
}

MapOrderState& mapOrders()
{
    static MapOrderState state;
    return state;
}

void setMapMouseHandler(MapMouseHandler handler) { gMouseHandler = handler; }
MapMouseHandler mapMouseHandler() { return gMouseHandler; }

int waypointStepDirection(int x, int y, int tx, int ty, int wrapWidth)
{
    // On a level row an odd column gives s = 1 and heads up, an even one 0 and heads down, so
    // steps alternate.
    const int s = (x & 1) - ty + y;
    int direction = s < 1 ? 4 : 1;
    int dx = x - tx;
    if (wrapWidth > 0) {
        // With 100 columns, going from 98 to 2 turns 96 into -4, which is eastward.
        if (dx > wrapWidth / 2)
            dx -= wrapWidth;
        else if (dx < -wrapWidth / 2)
            dx += wrapWidth;
    }
    // Equal hexes still yield a direction, so arrival must be tested by the caller.
    if (std::abs(dx) > std::abs(s / 2))
        direction += dx < 1 ? 1 : -1;
    return direction;
}
