// The unit schedule tables.
#include "military/unit_schedule.h"

#include "world/unit_record.h"

void rebuildUnitSchedules(World&) {
    // The tables are filled by the military simulation's scheduling.
}

UnitScheduleEntry* fileUnit(World&, ScheduleTableKind, CUnitList&, int) {
    // Filing belongs to the schedule tables of the military simulation; nothing is filed yet.
    return nullptr;
}

void unfileUnit(CUnitList& unit) {
    unit.scheduleEntry = 0;
}
