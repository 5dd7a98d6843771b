// The engagement stage of the unit step and the long-range target search, callable on their
// own (the stage chain calls engagementStage, military/unit_stages.h).
#pragma once
#include "military/unit_step.h"

// The stage for a free unit whose action countdown has run out; `contact` is set when the
// hex-leave stage found a visible hostile unit blocking the unit's next hex.
StageResult runEngagementStage(World& world, CUnitList& unit, const UnitType* type, bool contact);
// Picks the most rewarding hostile target within the unit's ranges when a search is due and
// writes it into the unit's order.
void longRangeTargetSearch(World& world, CUnitList& unit, const UnitType& type);
// The search itself, whenever it is due: the best target within reach (from the carrier's hex
// for a carried stock item) goes into the order; with none the order's target is dropped by
// its rules. True when a target was chosen.
bool searchLongRangeTarget(World& world, CUnitList& unit, const UnitType& type);
