// Production commands: units put into production, scheduled and dismantled.
#pragma once
#include <cstdint>

#include "world/commands.h"

class World;
struct Region;

// Command 0x110, immediate run: a unit under construction (id = command id) of type a0,
// build value a1 (float), flags a2, at the command's position.
void createUnitInProduction(World& world, Region& region, const GameCommand& command);
// Command 0x110, simulated run: confirms, counts and files the unit.
void scheduleUnitCommand(World& world, Region& region, const GameCommand& command);
// Command 0x113, immediate run: a stock-item lot of type a0, count a1, flags a2.
void produceUnitWrapper(World& world, Region& region, const GameCommand& command);
// Command 0x113, simulated run.
void scheduleUnit(World& world, Region& region, const GameCommand& command);
// Command 0x111, simulated run: dismantles the unit.
void unitOrderCommand(World& world, uint32_t unitId, Region& region, uint32_t regionIndex);
