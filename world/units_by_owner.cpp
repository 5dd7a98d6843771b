// The world's units by owner, rebuilt from the unit list when stale.
#include "world/units_by_owner.h"

#include "world/unit_record.h"
#include "world/world.h"

// Hands out a copy of one owner's list from an index kept in the world, and refills all the lists
// in one walk when the index is stale. The test, the refill and the copy share one hold of
// unitLock.
std::vector<CUnitList*> unitsOwnedBy(World& world, int owner)
{
    if (owner < 0 || owner > 255)
        return {};
    plat::Lock lock(world.unitLock);
    World::UnitsByOwner& index = world.unitsByOwner;
    // A change of owner leaves the count as it was, so it shows here only through the valid flag.
    if (!index.valid || index.listed != world.units.count) {
        for (std::vector<CUnitList*>& list : index.lists)
            list.clear();
        for (CLListItem* item = world.units.first; item; item = item->next) {
            CUnitList* u = static_cast<CUnitList*>(item);
            index.lists[u->owner].push_back(u);
        }
        index.listed = world.units.count;
        index.valid = true;
    }
    return index.lists[owner];
}
