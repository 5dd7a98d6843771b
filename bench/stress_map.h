// The stress world's map for the benchmarks: the bundled rules loaded from the data folder
// and a generated 1024 x 512 wrapping map of 160 regions on 20 km hexes (seed 7), with its
// terrain and unit types; returns the generator's parameters. Units are left to each
// benchmark.
#pragma once

#include <cstdio>
#include <memory>

#include "core/textdb.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "tools/world_generator.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/world.h"

namespace bench {

inline worldgen::Params buildStressMap(World& w, const char* benchName)
{
    plat::forceFloatMode();
    plat::setGameFolder(DUNMARK_DATA_DIR);
    auto types = std::make_unique<UnitType[]>(kUnitTypeSlots);
    auto terrain = std::make_unique<TerrainType[]>(kTerrainTypeSlots);
    int32_t terrainCount = 0;
    GameOptions options{};
    options.setDefaults();
    gLoaderTargets = LoaderTargets{types.get(), terrain.get(), &terrainCount, &options, nullptr};
    if (openDataFile(".INI", "AllLoad") != S_OK)
        std::fprintf(stderr, "%s: the rules did not load\n", benchName);
    gLoaderTargets = LoaderTargets{};
    worldgen::Params p = worldgen::stressParams();
    p.unitsPerRegion = worldgen::Params{}.unitsPerRegion;   // the map as the benchmarks have always had it
    const worldgen::World g = worldgen::generate(p);
    w.header.width = p.width;
    w.header.height = p.height;
    w.header.hexCount = p.width * p.height;
    w.header.flags = kMapWrapsEastWest;
    w.header.mapScale = p.hexSizeKm;
    w.hexes = g.hexes;
    w.terrainTypes.assign(terrain.get(), terrain.get() + kTerrainTypeSlots);
    w.unitTypes.assign(types.get(), types.get() + kUnitTypeSlots);
    return p;
}

}  // namespace bench
