// What a unit lacks of its stores, and the return of a unit's stores to its region.
#include "military/unit_stores.h"

#include <algorithm>

#include "military/combat.h"
#include "military/resupply.h"
#include "military/unit_operations.h"
#include "military/unit_types.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

StoreNeeds unitStoreNeeds(World& world, const CUnitList& u, const UnitType& t)
{
    StoreNeeds n;
    n.fuel = fuelNeedOf(world, u);
    n.fire = fireNeedOf(world, u);
    if (unitEngageable(u))
        n.supply = std::max(0.0f, typeLoad2PerItem(t) * u.itemCount - u.load2 - cargoWeightOf(world, u));
    n.items = u.fullCount - u.itemCount;
    return n;
}

void returnUnitSupplies(World& world, CUnitList& u, uint32_t returnAll)
{
    // The return is done once: the order's return bits are cleared with it.
    u.simOrder.typeBits &= ~0x18000000u;
    Region* owner = world.region(u.owner);
    if (!owner)
        return;
    owner->products[10].stock += u.load2;
    u.load2 = 0.0f;
    if (returnAll) {
        owner->products[3].stock += u.load0;
        owner->products[10].stock += u.load1;
        u.load0 = u.load1 = 0.0f;
    }
}
