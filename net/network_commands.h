// The network's game commands: the game speed, the sync checksum compare and the
// multiplayer autosave.
#pragma once
#include <cstdint>

#include "world/commands.h"

class World;

// Command 0x8003: stores the speed value of a0 and wakes or stops the session threads.
void applyNetworkSpeed(World& world, const GameCommand& command, int flag);
// Command 0x8001 (another region's, simulated run): compares a peer's checksum block with
// the local one; keeps the block.
void compareSyncChecksums(World& world, uint32_t region, uint32_t a0, CommandData& data);
// Command 0x8004: saves the network game.
void multiplayerAutosave(World& world, int flag);

// Registers the commands above with the executor's table.
void registerNetworkCommands();
