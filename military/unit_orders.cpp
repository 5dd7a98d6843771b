// Unit operations and order setters called by game commands. The unit simulation is not
// built yet: these change nothing (the commands that call them still count).
#include "military/unit_orders.h"

void switchUnitReserve(World&, CUnitList&, int) {}
void issueUnitOrder(World&, CUnitList&, int, uint32_t, CUnitList*, uint8_t, uint8_t, uint32_t) {}
void setOrderKind(World&, CUnitList&, int, uint32_t) {}
void setOrderFlags1(World&, CUnitList&, int, uint32_t) {}
void setOrderFlags2(World&, CUnitList&, int, uint32_t) {}
void setOrderByte3(World&, CUnitList&, int, uint32_t) {}
void setOrderSetting(World&, CUnitList&, int, const GameCommand&) {}
void setOrderLevel(World&, CUnitList&, int, uint32_t) {}
void adjustOrderLevel(World&, CUnitList&, int, uint32_t) {}
void setUnitRoute(World&, CUnitList&, int, CommandData&) {}
void setOrderWord5(World&, CUnitList&, int, uint32_t) {}
void setOrderWord7(World&, CUnitList&, int, CUnitList*) {}
void setOrderWord8(World&, CUnitList&, int, CUnitList*) {}
UnitScheduleEntry* scheduleEntryOf(World&, const CUnitList&) { return nullptr; }
