// Unit operations and unit-order setters that the game commands call; each writes the
// order copy chosen by the run flag (0 the view copy, 1 the simulated copy).
#pragma once
#include <cstdint>

#include "world/commands.h"

class World;
class CUnitList;
struct UnitScheduleEntry;

// Moves a unit between reserve and active duty (mode 0 request, 1 apply).
void switchUnitReserve(World& world, CUnitList& unit, int mode);
// Issues or replaces a unit's order.
void issueUnitOrder(World& world, CUnitList& unit, int flag, uint32_t orderKind, CUnitList* target,
                    uint8_t byte40, uint8_t byte41, uint32_t position);
void setOrderKind(World& world, CUnitList& unit, int flag, uint32_t orderKind);
void setOrderFlags1(World& world, CUnitList& unit, int flag, uint32_t value);
void setOrderFlags2(World& world, CUnitList& unit, int flag, uint32_t value);
void setOrderByte3(World& world, CUnitList& unit, int flag, uint32_t value);
void setOrderSetting(World& world, CUnitList& unit, int flag, const GameCommand& command);
void setOrderLevel(World& world, CUnitList& unit, int flag, uint32_t level);
void adjustOrderLevel(World& world, CUnitList& unit, int flag, uint32_t amount);
// Sets the unit's route from the command's block; the simulated run keeps the block.
void setUnitRoute(World& world, CUnitList& unit, int flag, CommandData& route);
void setOrderWord5(World& world, CUnitList& unit, int flag, uint32_t position);
void setOrderWord7(World& world, CUnitList& unit, int flag, CUnitList* target);
void setOrderWord8(World& world, CUnitList& unit, int flag, CUnitList* target);
// The unit's entry in the schedule tables, none when it has none.
UnitScheduleEntry* scheduleEntryOf(World& world, const CUnitList& unit);
