// Tests of the bundled game folder and the world generator: the rules files load through the
// real dispatcher into sound tables, and one seed always gives the same world.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/dataload.h"
#include "core/localized_texts.h"
#include "core/map_file.h"
#include "core/world.h"
#include "core/record_text.h"
#include "core/textdb.h"
#include "core/unit_types.h"
#include "platform/files.h"
#include "screens/game_options.h"
#include "tools/world_generator.h"

namespace {

// Runs the bundled rules files through openDataFile and the world generator through its public
// calls, and checks the results for sound values. The fixture owns the unit, terrain and option
// tables and binds them to the global gLoaderTargets, so a load fills members that the test then
// reads directly. The generator tests need no fixture: they compare whole hex arrays byte for
// byte, or check a generated world's regions. The last one ties both sides together by loading the
// map file and generating the same world again.
class BundledRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::setGameFolder(DUNMARK_DATA_DIR);
        setTextDbLanguage("LOCALEN");
        units_ = std::make_unique<UnitType[]>(kUnitTypeSlots);
        terrain_ = std::make_unique<TerrainType[]>(kTerrainTypeSlots);
        options_.setDefaults();
        gLoaderTargets = LoaderTargets{units_.get(), terrain_.get(), &terrainCount_, &options_, nullptr};
    }
    // Drops the raw pointers before the tables they point into are freed with the fixture, so a
    // later load cannot write through them.
    void TearDown() override { gLoaderTargets = LoaderTargets{}; }

    // Indexed directly by unit type number; make_unique zeroes the slots, so a type that no row
    // named has no name text.
    std::unique_ptr<UnitType[]> units_;
    std::unique_ptr<TerrainType[]> terrain_;
    int32_t terrainCount_ = 0;
    GameOptions options_{};
};

TEST_F(BundledRules, TerrainAndUnitTablesLoadFromTheRulesInclude)
{
    ASSERT_EQ(openDataFile(".INI", "AllLoad"), S_OK);

    // Every terrain the generator paints exists, water exactly where the generator puts it,
    // and every land terrain can be crossed on foot.
    ASSERT_EQ(terrainCount_, worldgen::kJungle + 1);
    for (int k = 0; k < terrainCount_; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NE(recordText(terrain_[k].name), nullptr);
        // Row k of the table is terrain k of the generator, so the two must agree in both
        // directions: bit 0x1 set on water and clear on land.
        EXPECT_EQ((terrain_[k].terrainFlags & 0x1) != 0, worldgen::isWater(uint8_t(k)));
        if (!worldgen::isWater(uint8_t(k))) {
            EXPECT_LT(terrain_[k].moveCost[0], 999);
        }
        EXPECT_EQ(terrain_[k].atlasRight - terrain_[k].atlasLeft, 32);
    }

    // Settlement sizes: all present and on the map, thresholds rising from 21701 to 21709.
    for (int n = kUnitTypeSmallestSettlement; n <= kUnitTypeCapital; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(recordText(units_[n].name), nullptr);
        EXPECT_TRUE(units_[n].flags & 0x1);
        EXPECT_TRUE(units_[n].flags2 & 0x40);
        // The first city type is left out because its neighbour n - 1 lies outside the rising run;
        // kUnitTypeCityEnd is exclusive.
        if (n > kUnitTypeCityFirst && n < kUnitTypeCityEnd) {
            EXPECT_GT(units_[n].sizeThreshold, units_[n - 1].sizeThreshold);
        }
    }
    for (int n : {kUnitTypeRoad, kUnitTypeFeatureA, kUnitTypeFeatureB, 21800, 6001})
        EXPECT_NE(recordText(units_[n].name), nullptr) << n;
    EXPECT_TRUE(units_[21800].flags & 0x10);   // a key structure
}

TEST_F(BundledRules, OptionsAndLocalisedListsLoad)
{
    ASSERT_EQ(openDataFile(".INI", "Options", false, nullptr, kSecOptions), S_OK);
    EXPECT_EQ(options_.popupalpha, 200);
    ASSERT_EQ(openDataFile(".INI", "Variables", true, nullptr, kSecLocalize), S_OK);
    // Entries from the start and from deep inside the lists are checked, since a lost or extra row
    // would shift the ones after it.
    EXPECT_STREQ(LOCALIZED(monthsinyearl, 0), "January");
    EXPECT_STREQ(LOCALIZED(monthsinyearsh, 11), "Dec");
    EXPECT_STREQ(LOCALIZED(gamespeed, 6), "Fastest");
    EXPECT_STREQ(LOCALIZED(products, 10), "Services");
    EXPECT_STREQ(LOCALIZED(govtype, 5), "Union");
    EXPECT_STREQ(LOCALIZED(localadditions, 4), "Autosave");
    EXPECT_STREQ(LOCALIZED(localphrases, 87), "%s left: the session has ended.");
}

// Fixes everything but the seed, so two worlds can differ only through it. 96 by 48 gives 4608
// hexes.
worldgen::Params smallWorld(uint32_t seed)
{
    worldgen::Params p;
    p.seed = seed;
    p.width = 96;
    p.height = 48;
    p.regions = 6;
    return p;
}

TEST(WorldGenerator, OneSeedGivesTheSameWorldAndAnotherSeedAnother)
{
    const worldgen::World a = worldgen::generate(smallWorld(11));
    const worldgen::World b = worldgen::generate(smallWorld(11));
    const worldgen::World c = worldgen::generate(smallWorld(12));
    ASSERT_EQ(a.hexes.size(), 96u * 48u);
    // memcmp looks at every byte of every Hex, so the generator must leave no byte of it unset or
    // dependent on the run.
    EXPECT_EQ(std::memcmp(a.hexes.data(), b.hexes.data(), a.hexes.size() * sizeof(Hex)), 0);
    EXPECT_EQ(a.hexTexts, b.hexTexts);
    EXPECT_EQ(worldgen::regionSections(a), worldgen::regionSections(b));
    EXPECT_NE(std::memcmp(a.hexes.data(), c.hexes.data(), a.hexes.size() * sizeof(Hex)), 0);
}

TEST(WorldGenerator, CapitalsAreOwnedUrbanSupplySourcesWithPeopleAndNames)
{
    const worldgen::World w = worldgen::generate(smallWorld(3));
    // Stops here on a wrong count.
    ASSERT_EQ(w.regions.size(), 6u);
    EXPECT_EQ(w.hexes[0].owner, 0);   // (0, 0) stands for "none"
    for (const worldgen::RegionPlan& r : w.regions) {
        SCOPED_TRACE(r.number);
        const Hex& h = w.hexes[size_t(w.hexIndex(r.capitalX, r.capitalY))];
        EXPECT_EQ(h.terrainType(), worldgen::kUrban);
        EXPECT_TRUE(h.terrain & 0x20);
        EXPECT_TRUE(h.flags & 0x80);
        // The region number is split over two fields: a region 342 would be 42 in owner and 3 in
        // unitBits, as 42 + 100 * 3.
        EXPECT_EQ(h.owner + 100 * h.unitBits, r.number);
        EXPECT_GE(worldgen::decodePopulation(h.value), 600000u);
        EXPECT_FALSE(w.hexTexts[size_t(w.hexIndex(r.capitalX, r.capitalY))].empty());
        EXPECT_GT(r.landHexes, 0);
        EXPECT_GT(r.gdpc, 0.0f);
    }
    // Water is never owned; the population word survives its scale codes.
    for (const Hex& h : w.hexes) {
        if (worldgen::isWater(h.terrainType())) {
            EXPECT_EQ(h.owner, 0);
        }
    }
    // Large counts are stored coarsely, so the tolerance grows with them: 4 for 0 people, 44 for
    // 4000 and 30004 for 3000000.
    for (uint32_t people : {0u, 4000u, 65532u, 400000u, 3000000u})
        EXPECT_NEAR(double(worldgen::decodePopulation(worldgen::encodePopulation(people))), double(people),
                    double(people) * 0.01 + 4.0);
}

// Holds the map file and the generator in step: a change to the generator's output or to
// bundledParams fails here until the map is made again.
TEST(WorldGenerator, ReproducesTheCommittedMap)
{
    plat::setGameFolder(DUNMARK_DATA_DIR);
    World world;
    // Makes room for the map before loadMap fills the world.
    world.allocateForMap();
    ASSERT_EQ(loadMap(world, "SixteenRealms"), S_OK);
    const worldgen::World g = worldgen::generate(worldgen::bundledParams());
    ASSERT_EQ(world.header.width, 256);
    ASSERT_EQ(world.header.height, 128);
    EXPECT_EQ(world.header.flags & 0x2, 0x2u);   // wraps east-west
    // Must hold before the loop, which uses one index for both arrays; 256 by 128 gives 32768
    // hexes.
    ASSERT_EQ(world.hexes.size(), g.hexes.size());
    for (size_t i = 0; i < g.hexes.size(); ++i) {
        // Everything but the text slot, which holds a text of this run.
        ASSERT_EQ(std::memcmp(&world.hexes[i], &g.hexes[i], offsetof(Hex, text)), 0) << i;
        // A hex without a text gives null, which std::string must not be built from; it then has
        // to match an empty generated text.
        const char* text = recordText(world.hexes[i].text);
        ASSERT_EQ(std::string(text != nullptr ? text : ""), g.hexTexts[i]) << i;
    }
}

} // namespace
