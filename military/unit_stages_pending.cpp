// The stages whose own work comes with combat, logistics, facilities and reserve duty: each
// lets the unit go on. The facility and reserve stages end the step themselves, so they set
// an hourly countdown here.
#include "military/unit_stages.h"

#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"

StageResult carriedUnitStage(UnitStepFrame& f)
{
    endCarriedUnitStep(f);
    return StageResult::EndStep;
}
StageResult resupplyStep(UnitStepFrame&) { return StageResult::Continue; }
StageResult cargoStage(UnitStepFrame&) { return StageResult::Continue; }
StageResult boardingStage(UnitStepFrame&) { return StageResult::Continue; }
StageResult cargoReleaseStage(UnitStepFrame&) { return StageResult::Continue; }
