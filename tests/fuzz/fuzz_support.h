// What every fuzzing harness shares: a private game folder under the system's temporary
// folder (made once per process), the rounding the loaders expect, and small worlds.
#pragma once
#include <stdlib.h>

#include <algorithm>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "world/dataload.h"
#include "world/game_options.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "world/region.h"
#include "game/wiring.h"
#include "net/net_stage.h"
#include "platform/files.h"
#include "tests/test_world.h"

namespace fuzz {

// The harness's game folder, with the sub-folders the loaders read from.
inline const std::filesystem::path& gameFolder() {
    static const std::filesystem::path folder = [] {
        const std::string pattern = (std::filesystem::temp_directory_path() / "dunmark-fuzz-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) abort();
        const std::filesystem::path made(name.data());
        for (const char* sub : {"INI", "MAPS", "SCENARIOQV", "HAPSQV", "Localize/LOCALEN/INI"})
            std::filesystem::create_directories(made / sub);
        plat::setGameFolder(made);
        std::fesetround(FE_TONEAREST);
        wireSubsystems();
        return made;
    }();
    return folder;
}

inline void writeFile(const std::filesystem::path& relative, const uint8_t* data, size_t size) {
    std::ofstream(gameFolder() / relative, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// Fills a world with a 10 x 6 map and regions 1 (a person, the local region), 2 (a person)
// and 3 (a computer player), a few unit types and one unit of region 1; peers' messages go
// nowhere. The regions' programme bytes stand part way, as in a game under way, so that an
// amount added to one can run past either end.
inline void fillSmallWorld(World& w) {
    giveEmptyMap(w, 10, 6);
    for (int id = 1; id <= 3; ++id) w.obtainRegion(id);
    w.rebuildRegionIndex();
    for (int r = 1; r <= 3; ++r) {
        w.region(r)->status = r == 3 ? kRegionComputer : kRegionHuman;
        w.region(r)->playerSlot = uint32_t(r);
        w.playerSlots[r] = PlayerSlot{.state = uint8_t(r == 3 ? kSlotComputer : kSlotPerson), .region = uint8_t(r)};
        for (RegionBlock* block : {&w.region(r)->immediate, &w.region(r)->simulated})
            std::fill(std::begin(block->categoryBytes), std::end(block->categoryBytes), uint8_t(200));
    }
    w.state.localRegion = 1;
    w.state.commandLead = 25;
    w.state.minuteOfDay = 1440;
    w.unitTypes.assign(4, UnitType{});
    for (size_t i = 0; i < w.hexes.size(); ++i) w.hexes[i].owner = uint8_t(1 + i % 3);
    auto unit = std::make_unique<CUnitList>();
    unit->id = 0x01000010;
    unit->owner = 1;
    unit->unitType = 1;
    CLListItem::addsorted(w.units, w.storeUnit(std::move(unit)));
    gNetStage.reset();
    gNetStage.setTransport([](const uint8_t*, uint32_t, uint32_t, bool, const uint8_t*, uint32_t) {});
}

inline std::unique_ptr<World> smallWorld() {
    auto world = std::make_unique<World>();
    fillSmallWorld(*world);
    return world;
}

// Points the data loader at the world, the options (set to their defaults) and type tables
// shared by every input; the caller resets gLoaderTargets when its input is read.
inline void aimLoader(World& world, GameOptions& options, int32_t& terrainCount) {
    static auto unitTypes = std::make_unique<UnitType[]>(kUnitTypeSlots);
    static auto terrain = std::make_unique<TerrainType[]>(kTerrainTypeSlots);
    options.setDefaults();
    terrainCount = 0;
    gLoaderTargets = LoaderTargets{unitTypes.get(), terrain.get(), &terrainCount, &options, &world};
}

// The input as a text that ends with a NUL, as the text readers expect.
inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace fuzz
