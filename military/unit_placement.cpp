// Unit placement lookups. The unit screens arrive later; until then no unit is found.
#include "military/unit_placement.h"

CUnitList* findNearestUnitOfKind(World&, const CUnitList&, int, int)
{
    return nullptr;
}
