// Production commands: units put into production, filed in the schedule tables, created at
// once during play, found in the tables and dismantled with a refund.
#pragma once
#include <cstdint>

#include "world/commands.h"

class World;
class CUnitList;
struct Region;

// A unit under construction of the type for the region: id, build value (0: the class
// strength), mode flags (0x1, 0x2, 0x4) and packed position; state bits, class, category and
// (for a unit that is neither a structure nor a stock item) the serial number its class would
// give it next and the region's unit settings from the type; pending, in the world's unit list.
// None for a type outside the table or a build value that is no count.
CUnitList* createUnitInProduction(World& world, Region& region, uint32_t id, int unitType, float buildValue,
                                  uint32_t flags, uint32_t position);
// A unit that stops being pending (its command runs, or the simulation makes it) takes the
// next serial number of its class in its owner's count, for a unit that is neither a
// structure nor a stock item.
void numberNewUnit(World& world, CUnitList& unit);
// Command 0x110, immediate run: a unit under construction (id = command id) of type a0,
// build value a1 (float), flags a2, at the command's position.
void createUnitInProduction(World& world, Region& region, const GameCommand& command);
// Command 0x110, simulated run: confirms, counts and files the unit.
void scheduleUnitCommand(World& world, Region& region, const GameCommand& command);
// Command 0x113, immediate run: as 0x110 at (0, 0) with a whole build value a1; the unit
// counts one order edit in flight.
void produceUnitWrapper(World& world, Region& region, const GameCommand& command);
// Command 0x113, simulated run: confirms and files the unit without counting it.
void scheduleUnit(World& world, Region& region, const GameCommand& command);
// Command 0x111, simulated run: dismantles the unit, refunding its materials to the
// region with index refundRegion.
void unitOrderCommand(World& world, uint32_t unitId, Region& region, uint32_t refundRegion);

// A unit that comes into being during play: made, filed as arriving, finished and put on
// active duty at once; with placeNow it is also placed. Returns the unit (none for a type
// outside the table).
CUnitList* createUnitNow(World& world, Region& region, int unitType, float buildValue, uint32_t flags, bool placeNow);
// The first unit of the region in the active table's category 1 (choice 1) or the reserve
// table's category 5 (choice 0, placed units only) that is in play, of the type, not yet
// assigned and whose three mode bits equal flags' bits 0x1, 0x2 and 0x4; none otherwise.
CUnitList* findScheduleEntry(World& world, int region, int unitType, uint32_t flags, int choice);
// Puts a unit into the world's unit list by id, under the unit-list lock.
void insertProductionSorted(World& world, CUnitList* unit);
