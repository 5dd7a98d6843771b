// The stages of a unit's minute step, in the order the driver calls them. Each gets the
// step's frame and tells the driver how to go on.
#pragma once
#include "military/unit_step.h"

// Free units: the start, movement and hex-leave stages, and the order-driven movement.
StageResult freeUnitStartStages(UnitStepFrame& frame);
StageResult orderMovementStage(UnitStepFrame& frame);

// Whether a unit can take ground (and so defend a hex against capture or a landing): armed
// for it, not held back by its order, with fire stock for a shot or on its own region's hex.
bool unitCanTakeGround(World& world, const CUnitList& unit, const Hex* standing);

// Stages built with combat, logistics, facilities and reserve duty. Until each lands its
// stage lets the unit go on (facility and reserve stages only set the next countdown).
StageResult facilityStage(UnitStepFrame& frame);
StageResult carriedUnitStage(UnitStepFrame& frame);
StageResult engagementStage(UnitStepFrame& frame);
StageResult resupplyStep(UnitStepFrame& frame);
StageResult cargoStage(UnitStepFrame& frame);
StageResult arrivalStage(UnitStepFrame& frame);
StageResult mergeSplitStage(UnitStepFrame& frame);
StageResult boardingStage(UnitStepFrame& frame);
StageResult cargoReleaseStage(UnitStepFrame& frame);
StageResult reserveUnitStage(UnitStepFrame& frame);
StageResult embarkedReserveStage(UnitStepFrame& frame);
