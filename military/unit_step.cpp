// The unit step (filled in with the military simulation).
#include "military/unit_step.h"

void stepUnits(World& world, int minutesLeft) {}
void dailyMilitaryPass(WorldState& state) {}
