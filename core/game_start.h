// Starting a game: a scenario or saved game chosen in the set-up, and the load and start of
// the game itself.
#pragma once
#include "platform/types.h"

class World;

// Starts the scenario or saved game that the current set-up names.
HRESULT startScenarioOrGame(World& world);
// Loads the chosen game and starts its session.
HRESULT loadAndStartGame(World& world, const char* cacheFolder);
