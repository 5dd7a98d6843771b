// A unit's three stores (fuel, fire stock, supplies) against its type's capacities, and the
// draw on the national stocks that refills them; shared by the facilities' restock and the
// reserve depot.
#pragma once

class World;
class CUnitList;
struct Region;
struct UnitType;

// What a unit lacks of each store; none below 0.
struct StoreNeeds {
    float fuel = 0.0f;       // load0
    float fire = 0.0f;       // load1
    float supply = 0.0f;     // load2
    float items = 0.0f;      // fullCount - itemCount (may be negative)
};
StoreNeeds unitStoreNeeds(World& world, const CUnitList& unit, const UnitType& type);

// Asks the national stock for `amount` of fuel (petroleum = true) or supplies: the demand is
// counted in the owner's requested tally; the owner pays when its stock holds the whole
// amount, else the region that owns the hex (`hexOwner`, none for none), else nothing is
// delivered. Returns what was delivered (added to the owner's delivered tally).
float drawNationalStock(Region& owner, Region* hexOwner, bool petroleum, float amount);

// The region's fuel and supply stocks (products 3 and 10).
float& petroleumStock(Region& region);
float& supplyStock(Region& region);
