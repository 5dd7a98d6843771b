// Production commands. The production queues are not built yet: these change nothing (the
// commands that call them still count).
#include "nation/production_queue.h"

void createUnitInProduction(World&, Region&, const GameCommand&) {}
void scheduleUnitCommand(World&, Region&, const GameCommand&) {}
void produceUnitWrapper(World&, Region&, const GameCommand&) {}
void scheduleUnit(World&, Region&, const GameCommand&) {}
void unitOrderCommand(World&, uint32_t, Region&, uint32_t) {}
