// The network's game commands: the game speed, the sync checksum compare and the
// multiplayer autosave, and the local synchronisation tables the checksums come from.
#pragma once
#include <cstdint>
#include <vector>

#include "world/commands.h"

class World;

constexpr int kSyncTableTypes = 6;

// Command 0x8003: the speed value of a0. In a network game a pause takes effect on every
// peer at the command's minute and any other speed as soon as it is issued or arrives;
// outside one every speed at once.
void applyNetworkSpeed(World& world, const GameCommand& command, int flag);
// Command 0x8001 (another region's, simulated run): compares a peer's checksum block of
// the type with the local table of that type; types outside 0..5 are ignored.
void compareSyncChecksums(World& world, uint32_t region, uint32_t type, CommandData& data);
// Command 0x8004: saves the network game once per command on every peer ("MPSAVE-…").
void multiplayerAutosave(World& world, const GameCommand& command, int flag);
// The local synchronisation table of a type (empty: nothing is compared).
void setSyncTable(int type, std::vector<uint8_t> checksums);
// Forgets the tables, the saves already made and the count below (a new session).
void resetNetworkCommands();
// The differing entries (or counts) reported since the last reset.
uint32_t syncErrorsReported();

// Registers the commands above with the executor's table.
void registerNetworkCommands();
