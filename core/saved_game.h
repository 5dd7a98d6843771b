// Saved games (".SAV"): the header, the game part and the map part.
#pragma once
#include "platform/types.h"

class World;

// Reads the saved game <folder><name> into the world. 0 or E_FAIL.
HRESULT loadSavedGame(World& world, const char* name, const char* folder, int flags);
