// The start of a game on the local player's side: the view, the tip of the day and the
// opening news.
#pragma once

#include <cstdint>

#include "platform/types.h"

class World;
struct GameOptions;
struct SessionOptions;

// The start-of-game set-up of the local player's view; 0 when a campaign has no region
// led by a person, else 1.
int startOfGameSetup(World& world, GameOptions& options);

// Loads what the session options name into the world; 0 or a negative code.
HRESULT startScenarioOrGame(World& world, SessionOptions& options);
// Starts the named game from the current set-up.
HRESULT applyGameSetup(World& world, SessionOptions& options, const char* name, bool savedGame, uint8_t source);
