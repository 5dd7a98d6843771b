// The handlers of the window messages that other threads post during a session: the
// network notices, the simulation's event popups, the map editor's periodic backup and the
// release of the shell's resources at shutdown.
#pragma once
#include <cstdint>

class World;
struct GameApp;

// WM_APP: ticks the timer subscribers, pauses on a player leaving or the session ending,
// hands a leaving player's region to a computer player, and asks for a full refresh.
void onAppMessage(World& world, GameApp& app, uintptr_t code, intptr_t value);

// WM_APP code 0x8001 on the host, once the game has started (the session takes no more
// joiners): the leaving player's region (slot 1..31) passes to a computer player through
// commands sent to every peer, the slot becomes a computer's and the region's computer player
// starts on this machine. In the lobby the slot stays free for the next joiner.
void handOverSlotToAi(World& world, GameApp& app, intptr_t slot);

// WM_APP code 5 when the host's program version differs: a chat notice with both versions
// (none for a game loaded from a saved game).
void showVersionNotice(World& world);

// WM_APP+2: the simulation's notices (codes outside 1..99 do nothing).
void showEventPopup(World& world, GameApp& app, uintptr_t code);

// WM_APP code 4: the chat cue and, in a running game, the chat panel's refresh.
void onChatArrived(GameApp& app);

// The map editor's backup every ten minutes; restartOnly only restarts the interval.
// Returns the tick count.
uint32_t autosaveIfDue(World& world, bool restartOnly);

// Releases what the shell's screens hold at shutdown.
void releaseShellResources();
