// Bundled files with bytes changed at random (seeded): the map reader, the data-file reader
// and the scenario loader refuse or read past what is wrong and never crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "world/dataload.h"
#include "world/game_setup.h"
#include "world/map_file.h"
#include "world/scenario.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "tests/file_bytes.h"
#include "nation/news.h"
#include "platform/files.h"
#include "world/game_options.h"

namespace fs = std::filesystem;

namespace {

// A copy of the bytes with a few changes: a byte set to one the readers treat specially or
// to any value, a 32-bit word set to an edge value, a run of bytes removed, or the end cut.
// Changes fall inside the first `focus` bytes half of the time.
std::vector<uint8_t> mutate(const std::vector<uint8_t>& original, std::mt19937& random, size_t focus)
{
    static const uint8_t specials[] = {'0', '9', '-', ',', '"', '\r', '\n', '&', '\t', ':', 0, 0xFF};
    static const uint32_t words[] = {0, 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x10000u, 2048u};
    std::vector<uint8_t> bytes = original;
    const int changes = 1 + int(random() % 8);
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        const size_t span = (random() % 2 == 0) ? std::min(focus, bytes.size()) : bytes.size();
        const size_t at = random() % span;
        switch (random() % 5) {
        case 0:
            bytes[at] = specials[random() % std::size(specials)];
            break;
        case 1:
            bytes[at] = uint8_t(random());
            break;
        case 2:
            if (at + 4 <= bytes.size()) {
                const uint32_t w = words[random() % std::size(words)];
                std::memcpy(bytes.data() + at, &w, 4);
            }
            break;
        case 3:
            bytes.erase(bytes.begin() + std::ptrdiff_t(at),
                        bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), at + 1 + random() % 64)));
            break;
        default:
            if (random() % 4 == 0)
                bytes.resize(at);
            break;
        }
    }
    return bytes;
}

class MutatedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::fesetround(FE_TONEAREST);
        folder_ = fs::temp_directory_path() / ("mutated_files_test_" + std::to_string(::getpid()));
        for (const char* sub : {"INI", "MAPS", "SCENARIOQV"})
            fs::create_directories(folder_ / sub);
        plat::setGameFolder(folder_);
    }
    void TearDown() override
    {
        gLoaderTargets = LoaderTargets{};
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    fs::path folder_;
};

TEST_F(MutatedFiles, MapImagesNeverCrashTheReader)
{
    const std::vector<uint8_t> original = readBytes(fs::path(DUNMARK_DATA_DIR) / "MAPS" / "SixteenRealms.MAPX");
    ASSERT_GT(original.size(), size_t(kMapBlockOffset));
    auto world = std::make_unique<World>();
    ASSERT_EQ(loadMap(*world, "FUZZ", original.data(), original.size()), S_OK);
    std::mt19937 random(1931);
    for (int round = 0; round < 60; ++round) {
        const std::vector<uint8_t> image = mutate(original, random, 400);
        const HRESULT result = loadMap(*world, "FUZZ", image.data(), image.size());
        if (result == S_OK) {
            EXPECT_EQ(world->hexes.size(), size_t(world->header.width) * size_t(world->header.height)) << round;
        }
    }
    world->freeHexes();
}

TEST_F(MutatedFiles, DataFilesAndScenariosNeverCrashTheLoader)
{
    const std::vector<uint8_t> units = readBytes(fs::path(DUNMARK_DATA_DIR) / "INI" / "UNITS.CSV");
    const std::vector<uint8_t> scenario = readBytes(fs::path(DUNMARK_DATA_DIR) / "SCENARIOQV" / "Sixteen Realms.Scenario");
    ASSERT_FALSE(units.empty());
    ASSERT_FALSE(scenario.empty());
    GameOptions options{};
    options.setDefaults();
    auto world = std::make_unique<World>();
    world->allocateForMap();
    auto unitTypes = std::make_unique<UnitType[]>(kUnitTypeSlots);
    auto terrain = std::make_unique<TerrainType[]>(kTerrainTypeSlots);
    int32_t terrainCount = 0;
    gLoaderTargets = LoaderTargets{unitTypes.get(), terrain.get(), &terrainCount, &options, world.get()};
    std::mt19937 random(2024);
    for (int round = 0; round < 40; ++round) {
        writeBytes(folder_ / "INI" / "UNITS.CSV", mutate(units, random, units.size()));
        openDataFile(".CSV", "UNITS");   // a file cut to nothing is refused, anything else read
        writeBytes(folder_ / "SCENARIOQV" / "Sixteen Realms.Scenario", mutate(scenario, random, scenario.size()));
        loadScenario(*world, "Sixteen Realms", 0, true, 0, 0);
        releaseScenarioTables();
    }
    // The files as bundled still load afterwards.
    writeBytes(folder_ / "INI" / "UNITS.CSV", units);
    EXPECT_EQ(openDataFile(".CSV", "UNITS"), S_OK);
    writeBytes(folder_ / "SCENARIOQV" / "Sixteen Realms.Scenario", scenario);
    EXPECT_EQ(loadScenario(*world, "Sixteen Realms", 0, true, 0, 0), S_OK);
    releaseScenarioTables();
    clearNewsTemplates();
    resetGameSetup(world->setup, options, false);
    world->freeHexes();
}

} // namespace
