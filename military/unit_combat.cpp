// Fire resolution on entering a hex (the encounter comes with combat).
#include "military/unit_combat.h"

#include "military/unit_placement.h"
#include "military/unit_schedule.h"
#include "world/hex.h"
#include "world/unit_record.h"

Hex* resolveFire(World& world, CUnitList& unit, uint32_t hex, int)
{
    Hex* h = placeUnitOnHex(world, unit, hex, 0);
    // Placing the unit can end it, so the removed flag is read only afterwards.
    if (unit.stateFlags & kUnitRemoved)
        return nullptr;
    return h;
}

int fireAndUpdateRegion(World& world, CUnitList& unit)
{
    // Entry and owner are noted before placement so that a re-filing or change of owner shows in
    // the comparison below.
    const UnitScheduleEntry* entry = unit.scheduleEntry;
    const uint8_t owner = unit.owner;
    const Hex* now = resolveFire(world, unit, unit.position, 0);
    updateRegionUnits(world, unit);
    return (!now || (unit.stateFlags & kUnitRemoved) || unit.scheduleEntry != entry || unit.owner != owner) ? 1 : 0;
}
