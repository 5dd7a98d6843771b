// The map reader: any bytes as a map file image.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "world/map_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::gameFolder();
    static const std::unique_ptr<World> world = std::make_unique<World>();
    if (loadMap(*world, "FUZZ", data, size) == S_OK &&
        world->hexes.size() != size_t(world->header.width) * size_t(world->header.height))
        __builtin_trap();   // a map that loads has the hexes its header says
    world->freeHexes();
    return 0;
}
