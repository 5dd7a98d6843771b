// The stages whose own work comes with combat, logistics, facilities and reserve duty: each
// lets the unit go on. The facility and reserve stages end the step themselves, so they set
// an hourly countdown here.
#include "military/unit_stages.h"

#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"

namespace {
StageResult endWithCountdown(UnitStepFrame& f, uint16_t minutes)
{
    if (UnitScheduleEntry* e = f.unit.scheduleEntry) {
        e->countdown = uint16_t(minutes - 1);
        e->elapsed = 0;
    }
    return StageResult::EndStep;
}
} // namespace

StageResult facilityStage(UnitStepFrame& f) { return endWithCountdown(f, 60); }
StageResult reserveUnitStage(UnitStepFrame& f) { return endWithCountdown(f, 60); }
StageResult embarkedReserveStage(UnitStepFrame& f) { return endWithCountdown(f, 60); }
