// Keeping capitals valid and releasing the units of an eliminated region.
#include "nation/capital_check.h"

void regionUnitsRelease(World&, Region&, int) {
    // The units live in the schedule tables of the military simulation; none exist yet.
}
