// Operations on single unit records.
#include "military/unit_operations.h"

#include <cstring>

#include "world/unit_record.h"
#include "world/world.h"

CUnitList* createUnitCopy(World& world, std::unique_ptr<CUnitList> unit)
{
    if (!unit)
        return nullptr;
    // A row's place name waits where the type reference will stand; no hex takes it yet.
    constexpr size_t kPlaceNameSlot = 400;
    TextHandle placeName;
    std::memcpy(&placeName, unit->rest + kPlaceNameSlot, sizeof placeName);
    freeRecordText(placeName);
    std::memset(unit->rest + kPlaceNameSlot, 0, sizeof placeName);
    CUnitList* stored = world.storeUnit(std::move(unit));
    plat::Lock lock(world.unitLock);
    CLListItem::addsorted(world.units, stored);
    return stored;
}
