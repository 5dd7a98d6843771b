// Saved games (".SAV"): the header, the game part and the map part.
#pragma once
#include "platform/types.h"

class World;

// Reads the saved game <folder><name> into the world. 0 or E_FAIL.
HRESULT loadSavedGame(World& world, const char* name, const char* folder, int flags);

// Reads the header, the game set-up head and the game part's header and regions of the
// saved game <name> in the saved-game folder (its network sub-folder during a network
// session) into the world, as a lobby does before the game starts. 0 or E_FAIL.
HRESULT loadMultiplayerSave(World& world, const char* name);
