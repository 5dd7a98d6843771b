// Units and hexes changing hands. The cargo, the schedule tables and the facilities on an
// entered hex come with the military simulation; until then only the owners change.
#include "military/unit_transfer.h"

#include "world/hex.h"
#include "world/unit_record.h"
#include "world/world.h"

void transferUnitToRegion(World&, CUnitList& unit, int receiver, int, int)
{
    if (receiver >= 0 && receiver < kMaxRegions)
        unit.owner = uint8_t(receiver);
}

void removeUnit(World& world, CUnitList& unit, int)
{
    world.removeUnit(&unit);
}

void unitHexEntry(World&, Hex& hex, int region, int, uint32_t, int, int)
{
    if (region >= 0 && region < kMaxRegions)
        hex.owner = uint8_t(region);
}
