// A fresh test world with an empty map of the given size (every hex zero).
#pragma once
#include <cstddef>

#include "world/hex.h"
#include "world/world.h"

inline void giveEmptyMap(World& world, int width, int height)
{
    world.allocateForMap();
    world.header.width = width;
    world.header.height = height;
    world.header.hexCount = width * height;
    world.hexes.assign(size_t(width) * size_t(height), Hex{});
}
