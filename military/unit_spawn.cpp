// Creating units.
#include "military/unit_spawn.h"

CUnitList* spawnUnits(World&, int, int, int, uint32_t, int, int, uint32_t*, int) {
    // Unit creation belongs to the military simulation; nothing is created yet.
    return nullptr;
}
