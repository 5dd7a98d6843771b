// The start-of-game validation: turns loaded scenario or saved-game data into a
// consistent running world and reports what it repaired in the session log.
#pragma once
#include <cstdint>

#include "platform/types.h"

class World;
struct GameOptions;

// Runs once after a scenario or saved game is loaded and before the simulation starts.
// newGame is set when a scenario starts (not when a saved game resumes). Always 0.
HRESULT validateWorldAtStart(World& world, bool newGame, GameOptions& options);

// A region-letter text ("*" or letters from 'A') as a 32-bit mask: "*" anywhere gives
// every bit; letters set bit (code - 0x40) up to the first character below 0x40; letters
// whose bit would lie past the word are ignored; an empty result is 1.
uint32_t regionLetterMask(const char* text);
