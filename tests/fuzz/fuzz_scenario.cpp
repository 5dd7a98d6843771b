// Scenario loading: any bytes as a scenario file of the scenario folder, loaded into a world.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "display/screen_defs.h"
#include "world/dataload.h"
#include "world/game_setup.h"
#include "world/scenario.h"
#include "world/unit_types.h"
#include "fuzz_support.h"
#include "nation/news.h"
#include "world/game_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("SCENARIOQV/Fuzz.Scenario", data, size);
    GameOptions options{};
    int32_t terrainCount = 0;
    auto world = std::make_unique<World>();
    world->allocateForMap();
    fuzz::aimLoader(*world, options, terrainCount);
    loadScenario(*world, "Fuzz", size > 0 ? data[0] & 7 : 0, size % 2 == 0, 0, 0);
    gLoaderTargets = LoaderTargets{};
    releaseScenarioTables();
    releaseScreenDefs();   // a data file may carry screen rows too
    clearNewsTemplates();
    resetGameSetup(world->setup, options, false);
    world->freeTypeTables();
    return 0;
}
