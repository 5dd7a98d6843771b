// What a unit lacks of its stores against its type.
#include "military/unit_stores.h"

#include <algorithm>

#include "military/combat.h"
#include "military/resupply.h"
#include "military/unit_types.h"
#include "world/unit_record.h"
#include "world/world.h"

StoreNeeds unitStoreNeeds(World& world, const CUnitList& u, const UnitType& t)
{
    StoreNeeds n;
    n.fuel = fuelNeedOf(world, u);
    n.fire = fireNeedOf(world, u);
    // Cargo takes up the same room as load2: at 5 per item, 10 items holding 20 with 40 of cargo
    // give 50 - 60, clamped to 0.
    if (unitEngageable(u))
        n.supply = std::max(0.0f, typeLoad2PerItem(t) * u.itemCount - u.load2 - cargoWeightOf(world, u));
    n.items = u.fullCount - u.itemCount;
    return n;
}
