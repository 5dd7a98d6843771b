// The forces file (.OOF): any bytes read through the data sections of the map folder into a
// small world with its map, unit types and one unit; the units the rows make are freed with
// the world, the screens and widgets they make with the screen definitions.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/textdb.h"
#include "display/screen_defs.h"
#include "fuzz_support.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/scenario.h"
#include "world/unit_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::gameFolder();
    GameOptions options{};
    int32_t terrainCount = 0;
    auto world = fuzz::smallWorld();
    fuzz::aimLoader(*world, options, terrainCount);
    TextDbReader reader;
    initTextTokenizer(reader, std::string_view(reinterpret_cast<const char*>(data), size));
    reader.folder = "MAPS\\";
    readDataSections(reader, 0);
    gLoaderTargets = LoaderTargets{};
    releaseScenarioTables();
    releaseScreenDefs();   // a data file may carry screen rows too
    return 0;
}
