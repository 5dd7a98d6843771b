// A fresh test world with an empty map of the given size (every hex zero).
#pragma once
#include <cstddef>

#include "world/hex.h"
#include "world/region.h"
#include "world/world.h"

// Empties every region's news list (a test starting over within one world).
inline void clearNewsLists(World& world)
{
    plat::Lock lock(world.newsLock);
    for (CLListHead& list : world.newsLists)
        clearList(list);
}

inline void giveEmptyMap(World& world, int width, int height)
{
    world.allocateForMap();
    world.header.width = width;
    world.header.height = height;
    world.header.hexCount = width * height;
    world.hexes.assign(size_t(width) * size_t(height), Hex{});
}
// Regions 1..count led by computer players, the highest index set, the local player's region
// given (what the screens' tests start from).
inline void giveComputerRegions(World& world, int count, int local)
{
    for (int id = 1; id <= count; ++id)
        world.obtainRegion(id);
    world.rebuildRegionIndex();
    for (int slot = 0; slot < world.regionSlotCount(); ++slot)
        if (Region* r = world.regionInSlot(slot))
            r->status = kRegionComputer;
    world.state.highestRegionIndex = uint32_t(count);
    world.state.localRegion = uint32_t(local);
}

// Regions 1..highest on an empty 8 x 8 map, each led by a computer player.
inline void giveComputerRegions(World& world, int highest)
{
    giveEmptyMap(world, 8, 8);
    giveComputerRegions(world, highest, int(world.state.localRegion));
}
