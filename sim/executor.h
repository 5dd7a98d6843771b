// The command executor: applies one game command to the world, against the issuing
// region's immediate state (flag 0, at issue) or its simulated state (flag 1, at the
// command's minute).
#pragma once
#include <cstdint>

#include "world/commands.h"

class World;

// Applies the command. Flag 0 runs only for commands that pass the immediate-run filter;
// every run that passes moves the region's edits-in-flight counter (up under flag 0, down
// under flag 1), also when the command's arguments are out of range and it changes
// nothing else. Handlers that keep the attached block move it out of data.
void executeCommand(World& world, GameCommand& command, CommandData& data, int flag);
