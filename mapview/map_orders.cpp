// The map orders' shared record and the map box's outlet to the game screens.
#include "mapview/map_orders.h"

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
