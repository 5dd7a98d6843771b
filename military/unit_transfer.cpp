// Handing units and hexes from one region to another. Until the unit operations are built
// the units stay where they are and a hex only changes its owner.
#include "military/unit_transfer.h"

#include "world/hex.h"

void transferUnitToRegion(World&, CUnitList&, int, int, int) {}

void withdrawUnitCount(World&, CUnitList&, int, int) {}

void unitHexEntry(World&, Hex& hex, int region, int, int, int, int)
{
    hex.owner = uint8_t(region);
}

void advanceUnitMovement(World&, CUnitList&, int* out, int, int)
{
    if (out)
        *out = 0;
}
