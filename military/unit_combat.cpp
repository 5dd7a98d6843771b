// Fire resolution on entering a hex (the encounter comes with combat).
#include "military/unit_combat.h"

#include "military/unit_placement.h"
#include "world/hex.h"
#include "world/unit_record.h"

Hex* resolveFire(World& world, CUnitList& unit, uint32_t hex, int)
{
    Hex* h = placeUnitOnHex(world, unit, hex, 0);
    if (unit.stateFlags & kUnitRemoved)
        return nullptr;
    return h;
}
