// System commands on the session's side: receipt from the peers with the sender checks,
// execution by code on the user-interface thread (game-data check, set-up, start, news from
// a peer, peer progress, a peer's government settings) and the drain of the queue.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"
#include "world/sys_commands.h"

class World;

// The one entry point of the network receiver for system commands: the message is the
// 64-byte record and its block. Refused with a log line and E_FAIL: a malformed message,
// an unknown code, set-up and start codes not sent by the host, a progress or government
// message for a region other than the sender's own slot's, and a news block that does not
// check. Accepted commands are queued without sending them on.
HRESULT receiveSystemCommand(World& world, const uint8_t* message, size_t length, const CommandSender& sender);

// Runs one system command on the user-interface thread.
void executeSystemCommand(World& world, const SysCommand& command, const CommandData& data);

// A joiner in the lobby applies the host's set-up as it arrived (head and session options):
// the scenario, or this machine's own copy of the saved game the host goes on with, is
// loaded; on success the set-up counts as applied and no lack is left to say.
HRESULT applyHostsSetup(World& world);

// A joiner's Ready in the lobby: true when it may say it. One that said it lacks the host's
// saved game looks for its copy again, and may once the game loads here; else its chat says
// why not and nothing is sent.
bool readyForHostsSetup(World& world);

// In a network game, the wait for the players' popup goes once every player in the session
// has reported a minute in step (a report arrives, or a player who had not leaves).
void closePlayersWaitWhenInStep(World& world);

// Runs every queued system command in order, holding the system-command lock only to read
// and unlink; commands queued meanwhile run in the same drain (WM_APP+1).
void drainSystemCommands(World& world);

// Unlinks and destroys every queued system command.
void clearSystemCommandQueue(World& world);

// Builds the code-101 record from the world's fingerprints and sends it to the peers
// during a network session; it is not queued locally.
void sendGameDataCheck(World& world, bool fromSavedGame);

// Compares a peer's code-101 record with the local values and sends a chat notice for
// each difference; returns how many were sent.
int checkGameData(World& world, const GameDataCheck& peer);

// True when a packed news block is well formed: at least the 176-byte record, every text
// offset 0 or inside the block after the record with a terminator inside the block, the
// template id 1..1499 and the holder and sender regions inside the region table.
bool checkNewsBlock(const World& world, const uint8_t* block, size_t length);
