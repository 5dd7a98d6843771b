// Data sections through the dispatcher: any bytes read as a data file, with the type tables,
// the options and a world bound, then everything the sections filled released again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "world/dataload.h"
#include "world/game_setup.h"
#include "world/scenario.h"
#include "core/textdb.h"
#include "display/screen_defs.h"
#include "world/unit_types.h"
#include "fuzz_support.h"
#include "nation/news.h"
#include "world/game_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::gameFolder();
    GameOptions options{};
    int32_t terrainCount = 0;
    auto world = std::make_unique<World>();
    world->allocateForMap();
    fuzz::aimLoader(*world, options, terrainCount);
    TextDbReader reader;
    initTextTokenizer(reader, std::string_view(reinterpret_cast<const char*>(data), size));
    reader.folder = "INI\\";
    readDataSections(reader, 0);
    gLoaderTargets = LoaderTargets{};
    releaseScenarioTables();
    releaseScreenDefs();   // a data file may carry screen rows too
    clearNewsTemplates();
    releaseGuiTranslations();
    releaseRawProduction();
    resetGameSetup(world->setup, options, false);
    world->freeTypeTables();
    return 0;
}
