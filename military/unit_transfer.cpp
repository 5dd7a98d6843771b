// Handing units and hexes from one region to another. Until the unit operations are built
// a unit and a hex only change their owner (the cargo, the schedule tables and the
// facilities on an entered hex come with them).
#include "military/unit_transfer.h"

#include "world/hex.h"
#include "world/unit_record.h"
#include "world/world.h"

void transferUnitToRegion(World&, CUnitList& unit, int receiver, int, int)
{
    if (receiver >= 0 && receiver < kMaxRegions)
        unit.owner = uint8_t(receiver);
}


void advanceUnitMovement(World&, CUnitList&, int* out, int, int)
{
    if (out)
        *out = 0;
}
