// One movement step of a unit: the stages, the carried-unit and cargo code and a surprise
// declaration of war ask where the unit goes next (handing a unit to another region is in
// military/region_transfer.cpp).
#include "military/unit_transfer.h"

#include "military/unit_routes.h"
#include "world/unit_record.h"
#include "world/world.h"

// The step is the range-limited leg planning: toward the order's destination when it lies
// within the unit's range, else toward the stop where the unit must come down or refuel, as
// a detour route that the order-driven movement follows from the unit's next step on.
// ownBasesOnly keeps the unit to its own region's bases with room; forceStop looks for a
// new stop even when the destination or a stop already chosen is within reach.
void advanceUnitMovement(World& world, CUnitList& unit, int* out, int ownBasesOnly, int forceStop)
{
    uint32_t destination = unit.simOrder.destHex;
    // A removed unit, a facility (it never moves) and a carried unit (it has no hex of its
    // own: its carrier moves it) keep their order as it is.
    if (!(unit.stateFlags & (kUnitRemoved | kUnitPlaced)) && !unit.carrier)
        planUnitLeg(world, unit, destination, ownBasesOnly != 0, forceStop != 0);
    if (out)
        *out = int(destination);
}
