// The engagement stage of the unit step and the long-range target search, callable on their
// own (the stage chain calls engagementStage, military/unit_stages.h).
#pragma once
#include "military/unit_step.h"

// The stage for a free unit whose action countdown has run out; `contact` is set when the
// hex-leave stage found a visible hostile unit blocking the unit's next hex.
StageResult runEngagementStage(World& world, CUnitList& unit, const UnitType* type, bool contact);
// Picks the most rewarding hostile target within the unit's ranges when a search is due and
// writes it into the unit's order. The search comes every (base - perFireRate x fire rate)
// minutes, scaled by the readiness of the owner and the unit (facilities search more often).
void longRangeTargetSearch(World& world, CUnitList& unit, const UnitType& type, int baseInterval = 60,
                           int perFireRate = 4);
// The search itself, whenever it is due: the best target within reach (from the carrier's hex
// for a carried stock item) goes into the order; with none the order's target is dropped by
// its rules. True when a target was chosen.
bool searchLongRangeTarget(World& world, CUnitList& unit, const UnitType& type);
// The close-range scan of the unit's hex and the six around it (its facing first): engages the
// best hostile target of the first hex that yields one; true when it engaged.
bool closeRangeEngagement(World& world, CUnitList& unit, const UnitType& type);
