// Unit orders: the two-copy rule with the edits-in-flight counter, the order reset, the
// order-field setters and their game commands, issuing a whole order and the flag requests
// the screens queue. Run flag 0 writes the view copy (immediate run), 1 the simulated copy.
#pragma once
#include <cstdint>

#include "world/commands.h"

class World;
class CUnitList;
struct UnitOrder;

// The copy a run writes.
UnitOrder& orderCopy(CUnitList& unit, int flag);
// One counter step: +1 in an immediate run; -1 (not below 0) in a simulated run, after which
// a counter of 0 copies the simulated order over the view copy.
void countOrderEdit(CUnitList& unit, int flag);

// The order reset, piece by piece, and whole (command 0x150 and the issue).
void resetOrderTarget(World& world, CUnitList& unit, int flag);
void resetOrderDestination(World& world, CUnitList& unit, int flag, bool wholeReset);
void resetWholeOrder(World& world, CUnitList& unit, int flag);

void setOrderKind(World& world, CUnitList& unit, int flag, uint32_t kind);
void setOrderFlags2(World& world, CUnitList& unit, int flag, uint32_t bits, bool set);
void setOrderFlags1(World& world, CUnitList& unit, int flag, uint32_t bits, bool set);
void setOrderByte3(World& world, CUnitList& unit, int flag, uint8_t value);
void setOrderSetting(World& world, CUnitList& unit, int flag, uint32_t index, uint32_t value);
void setOrderLevel(World& world, CUnitList& unit, int flag, uint8_t level);
void adjustOrderLevel(World& world, CUnitList& unit, int flag, int32_t delta);
void setOrderWord5(World& world, CUnitList& unit, int flag, uint32_t hex);
void setOrderWord7(World& world, CUnitList& unit, int flag, CUnitList* target);
void setOrderWord8(World& world, CUnitList& unit, int flag, CUnitList* linked);
// Command 0x155: the simulated run gives the unit's route the step buffer (taken from the
// command); an immediate run only counts.
void setUnitRoute(World& world, CUnitList& unit, int flag, CommandData& steps);

// Issues a whole order (command 0x164). A hex counts as given when either half is non-zero.
void issueUnitOrder(World& world, CUnitList& unit, int flag, uint32_t kind, CUnitList* target, uint8_t setting6,
                    uint8_t level, uint32_t hex);

// Runs one unit-order command (0x150..0x165) on a unit of the command's region. A malformed
// argument leaves the order alone and still takes the counter step, so the counts stay
// balanced; the refusal is written to the session log.
void executeUnitOrderCommand(World& world, CUnitList& unit, GameCommand& cmd, CommandData& data, int flag);

// For the screens: the four flag requests issued for a selected unit.
void queueOrderFlagCommands(World& world, CUnitList& unit);

// The reserve switch of command 0x112: run flag 0 charges the activation in the issuer's
// view, 1 decides it (military/reserve_activation.cpp).
void switchUnitReserve(World& world, CUnitList& unit, int mode);
