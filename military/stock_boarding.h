// Stock items waiting in reserve taken aboard a transport or a facility, one item at a time.
#pragma once

class World;
class CUnitList;

// The free hangar room of a transport or facility: the hangar load (slots its riders take, 0
// when it is itself carried), its capacity, and the room one boarding may use.
struct HangarRoom {
    float load = 0.0f;
    float capacity = 0.0f;
    int room = 0;
};
HangarRoom hangarRoomOf(World& world, const CUnitList& transport);

// One boarding of a stock unit waiting in reserve onto `transport` (none: the request ends):
// the acceptance test of the transport's hex, the room test, and one item taken aboard (onto
// a stack of the same type already aboard, or as a new one-item unit); the request ends when
// the stock runs short or wants no more. A unit that is no stock item is left as it is.
void boardStockItem(World& world, CUnitList& unit, CUnitList* transport);

// Divides a transport's fire stock and supplies again after a boarding: the fire stock up to
// its room, the rest into the supply room, what is left back to the owner's supply stock.
void rebalanceTransportLoads(World& world, CUnitList& transport);
