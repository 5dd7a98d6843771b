// The start-of-game validation: turns loaded scenario or saved-game data into a
// consistent running world and reports what it repaired in the session log.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "world/unit_types.h"   // regionLetterMask

class World;
struct GameOptions;

// Runs once after a scenario or saved game is loaded and before the simulation starts.
// newGame is set when a scenario starts (not when a saved game resumes). Always 0.
HRESULT validateWorldAtStart(World& world, bool newGame, GameOptions& options);

