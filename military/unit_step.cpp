// The unit step and unit creation (filled in with the military simulation).
#include "military/unit_step.h"

void stepUnits(World& world, int minutesLeft) {}
void dailyMilitaryPass(WorldState& state) {}
CUnitList* spawnUnits(int region, int unitType, int count, uint32_t packedHex, int flagA, int flagB,
                      uint32_t* newIds, int flagC)
{
    return nullptr;
}
