// The game part of a map (.GAM): any bytes as MAPS\FUZZ.GAM read into a small world, whole
// or (the size's lowest bit) its state and regions only.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "world/saved_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("MAPS/FUZZ.GAM", data, size);
    auto world = fuzz::smallWorld();
    loadGameFile(*world, "FUZZ", (size & 1) != 0);
    return 0;
}
