// The screens' rows that reach the session: the scenario and region lists of the set-up
// screen, starting a game, leaving it and leaving the program.
#pragma once
#include <string>

class Coblistbox;
class World;
struct Region;

// Registers the session's rows in the screens' hook tables (from wireSubsystems).
void registerSessionHooks();

// The region picker: one row per region a person may lead (by name, from the picker's own
// list of the region operations) with its display name and its index as the row's value;
// `withLeader` adds the ruler's name.
void showRegionLeaderList(World& world, Coblistbox& list, bool withLeader);
// The ruler's name the region picker shows: in a network lobby the name of the player who
// took the region there (by the slot table), else its computer leader; outside one the
// region's own leader name.
std::string lobbyLeaderName(World& world, const Region& region);

// Whether the set-up page has a scenario chosen: the one the session options name is a row of
// its scenario list as last filled (a saved game chosen elsewhere, or a folder holding no
// scenario, gives none).
bool scenarioChosen(const World& world);

// The saved game the tutorials are played on, in the game folder's CacheQV.
constexpr const char* kTutorialGame = "Gaiaworld";
// Starts tutorial `choice` (a row of the tutorial list) on the tutorial game; nothing for a
// tutorial without steps or a game that does not load.
void startNewScenario(World& world, int choice);
