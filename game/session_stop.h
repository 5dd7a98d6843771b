// Leaving a game: stopping the session's threads, freeing what belongs to one game, and
// going back to the menus.
#pragma once
#include <cstdint>

class World;
struct GameApp;

// How long one wait for a stopping thread lasts before the delay is logged; the waits go
// on until the thread has ended, since the data freed afterwards is the thread's.
constexpr uint32_t kThreadStopWaitMs = 5000;

// Stops the running session: signals and joins every session thread, then frees the
// session's queues and lists. With keepPeers the network session stays open (every peer
// goes on to another game together) and the game stays a network game.
void stopSession(World& world, GameApp& app, bool keepPeers = false);

// Ends the game and rebuilds the menus; with showVictory the world is kept for the summary.
void endGameAndRestart(World& world, GameApp& app, bool showVictory);

// Frees the world's per-game tables, the game set-up and the lobby's region settings:
// everything one game loaded or built, so that the next game starts as after a fresh start.
void releaseWorldTables(World& world);

// Frees what one game loaded or built beside the set-up: the world's records, lists and
// maps with their texts, the tables the scenario's data files fill, and the simulation's
// own per-game tables. Also run before a game is loaded.
void releaseGameTables(World& world);

// Frees every timer subscriber.
void clearTimerSubscribers(GameApp& app);

// The menus or the lobby for a game type (0 scenario, 1 campaign, 2 host, 3 client): the
// set-up and the lobby's choices start empty and the menu music plays.
void showMenuScreens(World& world, GameApp& app, uint32_t state);

// Leaves the network session of the menus (the lobby's or the multiplayer page's Back, Escape
// there): a host search stops, the peer session closes (the other players see this one
// leave), the network object is made afresh and the menus are a single player's again.
// Nothing happens while no network session or search runs.
void leaveMenuNetworkSession(World& world, GameApp& app);
