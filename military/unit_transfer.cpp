// Movement placeholders of the unit operations (handing a unit to another region is in
// military/region_transfer.cpp).
#include "military/unit_transfer.h"

#include "world/hex.h"
#include "world/unit_record.h"
#include "world/world.h"


void advanceUnitMovement(World&, CUnitList&, int* out, int, int)
{
    if (out)
        *out = 0;
}
