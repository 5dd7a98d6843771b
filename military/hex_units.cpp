// The hexes' unit lists. The unit code arrives with the military simulation; until then
// no hex lists its units.
#include "military/hex_units.h"

void linkUnitIntoHex(World&, CUnitList&) {}
