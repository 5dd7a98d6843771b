// Saved games: any bytes as a whole saved-game file (.SAV) read into a fresh world; the
// size's lowest bit keeps or replaces the world's game set-up.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "world/saved_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::gameFolder();
    auto world = std::make_unique<World>();
    if (loadSavedGameImage(*world, data, size, (size & 1) != 0) == S_OK &&
        world->hexes.size() != size_t(world->header.width) * size_t(world->header.height))
        __builtin_trap();   // a game that loads has the hexes its map says
    return 0;
}
