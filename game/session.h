// Loading and starting a game: the load of the chosen scenario or saved game, the merge
// of grouped regions, the set-up applied to the regions, the pre-start day of a new
// scenario, the key hexes, and the session start with its log and threads.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

class World;
struct GameApp;
struct Region;

// Loads the game the session options name (a saved game when their flag bit 0 is set,
// else a scenario, from the given folder) and starts it. On failure the program goes
// back to the menus and E_FAIL is returned.
HRESULT loadAndStartGame(World& world, const char* folder);

// Starts the session of a loaded world: the set-up applied to the regions (a fresh game
// only), the session log, the window timer, and the simulation, imagery and computer-player
// threads, all blocked until the game speed is raised. E_FAIL when the simulation thread
// could not be started (the rest of the session is started all the same).
HRESULT startGameSession(World& world, GameApp& app, bool resumed, bool fromSave);

// The session log is named after the local region: once this machine leads another region
// than the one the session started with, the log moves to that region's name, keeping its
// lines, and says whom it is written for now.
void moveSessionLogToLocalRegion(World& world);
// Why the session has no log though one was asked for (its path and what the system said);
// empty while it has one.
const std::string& sessionLogProblem();
// What the start of the last fresh game left out of its scenario, in one line: a victory hex
// off the map, which the game goes without ("" when nothing was left out). The session log
// says it too.
const std::string& sessionStartNote();

// Draws the leader and ministers of every live region, in index order (the session start of
// a new game does it; each draw marks the people it takes).
void drawRegionLeaders(World& world);
// Gives every region of the set-up's world the leader the start of a new game will draw for
// it (with the leaning chosen for the local region), so that the set-up pages show each
// region's own; the people's marks and the local region's leaning stay as loaded.
void previewRegionLeaders(World& world, bool networkGame);
// Outside a network game: draws the preview again when the local region or the leaning chosen
// for it changed since the last one (the leaders the start draws follow both).
void refreshRegionLeaderPreview(World& world);

// Merges every region whose id carries the merge mark with the members it lists.
void mergeRegionGroups(World& world);
void mergeRegionInto(World& world, int id);

// Fills the key-hex cache entries of the live regions that are still empty from their
// scheduled units (kind 0 falls back to the capital).
void chooseKeyHexes(World& world);

// Gives the loaded world's regions to their players: every person's region passes to a
// computer player; in a network game the person slots take their regions back and the local
// region is the local slot's; outside one the local player keeps a region in play and the
// slot table is reset around the local slot.
void assignPlayerRegions(World& world, bool networkGame);

// Switches to the game screens and runs the start-of-game set-up.
void enterGame(World& world, GameApp& app, bool resumed);

// The one full day a new scenario runs on this thread before the game starts.
void runPreStartDay(World& world);

// The last step of every road into a game, a new one and one loaded from a saved game
// (the menus, the game menu, a resumed network game, the tutorials) alike, once the local
// region is known and before the game screens open: a loaded world reads again, from the
// rule include file its map names, the sections its file does not carry (the unit and
// facility models, order kinds, spotting ranges, cabinet priorities, defence classes,
// technology effects' names and training levels) and forgets the set-up page's choices;
// every world builds the local player's line-of-sight map (with fog of war) and notes the
// local region's government. A loaded game is then drawn and played as the game it was
// saved from.
void makeWorldReadyForPlay(World& world, bool fromSave);

// The scenario the map editor opens.
constexpr const char* kEditorScenario = "Gaiaworld - No Units";
// The map editor's session on its own world.
void startMapEditorSession(World& world, GameApp& app);
