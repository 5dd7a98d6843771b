// What a unit lacks of its stores and items against its type, for the facilities' restock and
// the reserve depot.
#pragma once

class World;
class CUnitList;
struct UnitType;

// What a unit lacks of each store; none below 0.
struct StoreNeeds {
    float fuel = 0.0f;       // load0
    float fire = 0.0f;       // load1
    float supply = 0.0f;     // load2 (only for a unit in play: 0 in reserve or aboard)
    float items = 0.0f;      // fullCount - itemCount (may be negative)
};
StoreNeeds unitStoreNeeds(World& world, const CUnitList& unit, const UnitType& type);
