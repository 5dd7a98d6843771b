// The unit schedule tables.
#include "military/unit_schedule.h"

void rebuildUnitSchedules(World&) {
    // The tables are filled by the military simulation's scheduling.
}
