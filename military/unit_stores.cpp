// A unit's stores against its type's capacities, and the draw on the national stocks.
#include "military/unit_stores.h"

#include <algorithm>

#include "military/combat.h"
#include "military/unit_operations.h"
#include "military/unit_operations.h"
#include "military/unit_types.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

float& petroleumStock(Region& region) { return region.products[3].stock; }
float& supplyStock(Region& region) { return region.products[10].stock; }

StoreNeeds unitStoreNeeds(World& world, const CUnitList& u, const UnitType& t)
{
    StoreNeeds n;
    const float cargo = u.carrier ? 0.0f : carriedLoadSum(world, u, false, true, true);
    n.fuel = std::max(0.0f, typeLoad0PerItem(t) * u.itemCount - u.load0);
    float fireCapacity = typeLoad1PerItem(t) * u.itemCount;
    if (!u.carrier && u.nextCarried && u.load2 == 0.0f)
        fireCapacity = std::max(0.0f, fireCapacity - std::max(0.0f, cargo - typeLoad2PerItem(t) * u.itemCount));
    n.fire = std::max(0.0f, fireCapacity - u.load1);
    if (unitEngageable(u))
        n.supply = std::max(0.0f, typeLoad2PerItem(t) * u.itemCount - u.load2 - cargo);
    n.items = u.fullCount - u.itemCount;
    return n;
}

float drawNationalStock(Region& owner, Region* hexOwner, bool petroleum, float amount)
{
    // The product's two daily tallies: asked for, delivered.
    ProductRecord& tally = owner.products[petroleum ? 3 : 10];
    tally.dailyValues[0] += amount;
    float& own = petroleum ? petroleumStock(owner) : supplyStock(owner);
    if (own >= amount) {
        own -= amount;
    } else if (hexOwner && (petroleum ? petroleumStock(*hexOwner) : supplyStock(*hexOwner)) >= amount) {
        (petroleum ? petroleumStock(*hexOwner) : supplyStock(*hexOwner)) -= amount;
    } else {
        amount = 0.0f;
    }
    tally.dailyValues[1] += amount;
    return amount;
}

void returnUnitSupplies(World& world, CUnitList& u, uint32_t returnAll)
{
    // The return is done once: the order's return bits are cleared with it.
    u.simOrder.typeBits &= ~0x18000000u;
    Region* owner = world.region(u.owner);
    if (!owner)
        return;
    supplyStock(*owner) += u.load2;
    u.load2 = 0.0f;
    if (returnAll) {
        petroleumStock(*owner) += u.load0;
        supplyStock(*owner) += u.load1;
        u.load0 = u.load1 = 0.0f;
    }
}
