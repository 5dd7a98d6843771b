// Filing units in the three per-region schedule tables (the storage is the world's), the
// category rule, the rebuild at game start and the derived movement values.
#pragma once
#include <cstdint>

#include "world/unit_schedule_tables.h"

class World;
class CUnitList;

enum class ScheduleTableKind : uint8_t { Active = 0, Reserve = 1, Arriving = 2 };
UnitScheduleTable& scheduleTable(World& world, ScheduleTableKind kind);

// The category of a unit: 4 for a facility (5 when its type is special), 5 for a missile in
// reserve, else its unit class.
int scheduleCategoryOf(const World& world, const CUnitList& unit);
// The table the rebuild puts a unit in.
ScheduleTableKind scheduleTableOf(const CUnitList& unit);
// Files the unit under its category in the given table, in the row of its owner (or of
// `region` when given), vacating its present entry. The new entry is stepped at the next walk.
UnitScheduleEntry* fileUnit(World& world, ScheduleTableKind table, CUnitList& unit, int region = -1);
// Empties the active and reserve tables (the arriving table keeps its entries).
void clearUnitSchedules(World& world);
// Clears and refills the tables from the world's unit list; returns the number filed.
int32_t rebuildUnitSchedules(World& world);

// Recomputes moveRate, moveRatePerHex, speedFactor and moveMinutes from the unit's type and
// simulated order. With fromSetting the speed percent is first set from setting 0 (50, 100,
// 150 or 200, as after an order command); otherwise the stored percent is used (0 read as 100).
void updateMovementValues(World& world, CUnitList& unit, bool fromSetting);
// The world's range scale (sqrt(hex size x 0.1), set at session start).
float worldRangeScale(const World& world);
// Recomputes the movement values of the unit's region's units that are not carried.
void updateRegionUnits(World& world, const CUnitList& unit);
