// Tests of the bundled game folder and the world generator: the rules files load through the
// real dispatcher into sound tables, the bundled scenarios load and pass the start-of-game
// validation without a single log line, and one seed always gives the same files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "core/app_window.h"
#include "world/dataload.h"
#include "world/game_setup.h"
#include "world/localized_texts.h"
#include "core/log.h"
#include "world/map_file.h"
#include "world/scenario.h"
#include "game/session.h"
#include "world/world.h"
#include "sim/world_validation.h"
#include "sim/executor.h"
#include "world/unit_record.h"
#include "world/units_by_owner.h"
#include "military/carried_strike.h"
#include "military/editor_units.h"
#include "military/facility_stage.h"
#include "military/unit_spawn.h"
#include "military/unit_stages.h"
#include "military/unit_types.h"
#include "military/facilities.h"
#include <utility>
#include <vector>
#include "military/hex_path.h"
#include "military/order_types.h"
#include "military/unit_schedule.h"
#include "core/record_text.h"
#include "core/textdb.h"
#include "world/unit_types.h"
#include "nation/news.h"
#include "world/region.h"
#include "nation/research.h"
#include "nation/research_queue.h"
#include "nation/technology_tree.h"
#include "world/commands.h"
#include <cmath>
#include "platform/files.h"
#include "platform/floatmode.h"
#include "screens/game_app.h"
#include "screens/unit_build.h"
#include "screens/unit_figures.h"
#include "screens/unit_presentation.h"
#include "world/game_options.h"
#include "tools/interface_art.h"
#include "tools/world_generator.h"

namespace {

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
    void TearDown() override { gLoaderTargets = LoaderTargets{}; }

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
        EXPECT_EQ((terrain_[k].terrainFlags & 0x1) != 0, worldgen::isWater(uint8_t(k)));
        // Water carries ships, land foot soldiers (0 = impassable); aircraft fly over all.
        EXPECT_EQ(terrain_[k].moveCost[worldgen::isWater(uint8_t(k)) ? 10 : 0] > 0, true);
        EXPECT_GT(terrain_[k].moveCost[12], 0);
        EXPECT_EQ(terrain_[k].atlasRight - terrain_[k].atlasLeft, 32);
    }

    // Settlement sizes: all present and on the map, thresholds rising from 21701 to 21709.
    for (int n = kUnitTypeSmallestSettlement; n <= kUnitTypeCapital; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(recordText(units_[n].name), nullptr);
        EXPECT_TRUE(units_[n].flags & 0x1);
        EXPECT_TRUE(units_[n].flags2 & 0x40);
        if (n > kUnitTypeCityFirst && n < kUnitTypeCityEnd) {
            EXPECT_GT(units_[n].sizeThreshold, units_[n - 1].sizeThreshold);
        }
    }
    for (int n : {kUnitTypeRoad, kUnitTypeFeatureA, kUnitTypeFeatureB, 21800, 6001})
        EXPECT_NE(recordText(units_[n].name), nullptr) << n;
    EXPECT_TRUE(units_[21800].flags & 0x10);   // a key structure
}

// The class lists are read by a type's class byte, which for what moves is its movement
// class: the unit names, the design list's headers and the class tips name each bundled
// moving type for what it is (a fighter wing is no frigate, a destroyer no transport).
TEST_F(BundledRules, EveryBundledMovingTypeIsNamedForItsClass)
{
    ASSERT_EQ(openDataFile(".INI", "AllLoad"), S_OK);
    ASSERT_EQ(openDataFile(".INI", "Variables", true, nullptr, kSecLocalize), S_OK);
    const struct {
        int type;
        const char *name, *upper, *shortName, *abbr;
    } cases[] = {
        {100, "Infantry", "INFANTRY", "Infantry", "Inf."},                          // on foot
        {110, "Motorised Infantry", "MOTORISED INFANTRY", "Mot. Inf.", "Mot."},     // wheeled
        {200, "Armour", "ARMOUR", "Armour", "Arm."},                                // tracked
        {420, "Warship", "WARSHIP", "Warships", "Wsh."},                            // a ship
        {430, "Warship", "WARSHIP", "Warships", "Wsh."},                            // a submarine
        {300, "Aircraft", "AIRCRAFT", "Aircraft", "Acft."},                         // by air
        {630, "Missile", "MISSILE", "Missiles", "Msl."},                            // rocket
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.type);
        const int cls = units_[k.type].classByte;
        EXPECT_STREQ(LOCALIZED(milclass, cls), k.name);
        EXPECT_STREQ(LOCALIZED(milclassu, cls), k.upper);
        EXPECT_STREQ(LOCALIZED(milclassshort, cls), k.shortName);
        EXPECT_STREQ(LOCALIZED(milclassabbr, cls), k.abbr);
    }
    // Every class has words of its own in each class list: the design pages' class buttons and
    // their tips tell each class from every other.
    for (const TextHandle* list : {gLocalizedTexts.milclass, gLocalizedTexts.milclassu, gLocalizedTexts.milclassshort,
                                   gLocalizedTexts.milclassabbr}) {
        std::set<std::string> words;
        for (int cls = 0; cls < 22; ++cls) {
            const char* word = localizedText(list, 22, cls);
            ASSERT_NE(word, nullptr) << cls;
            EXPECT_TRUE(words.insert(word).second) << "class " << cls << " shares \"" << word << "\"";
        }
    }
}

// The unit details show a type's class and kind by word and by picture, and its own picture:
// each bundled type's class picture carries its class's abbreviation (a ship no transport, a
// missile no destroyer, a fighter no frigate), its kind is what it is (a missile no
// settlement, an installation a facility), and the unit picture it names shows what it is (a
// missile a missile, the field headquarters a headquarters, neither a settlement).
TEST_F(BundledRules, EveryBundledTypeShowsItsOwnClassKindAndPicture)
{
    namespace art = interface_art;
    ASSERT_EQ(openDataFile(".INI", "AllLoad"), S_OK);
    ASSERT_EQ(openDataFile(".INI", "Variables", true, nullptr, kSecLocalize), S_OK);
    // Each class picture carries its class's abbreviation, its dot left off.
    for (int cls = 0; cls < 22; ++cls) {
        std::string abbreviation = LOCALIZED(milclassabbr, cls);
        if (!abbreviation.empty() && abbreviation.back() == '.')
            abbreviation.pop_back();
        EXPECT_EQ(art::kClassPictureLabels[cls], abbreviation) << "class " << cls;
    }
    using G = art::UnitGlyph;
    const struct {
        int type;
        const char *classPicture, *kind, *kindPicture;
        G picture;
    } cases[] = {
        {100, "Inf", "Infantry", "Inf", G::Infantry},             {110, "Mot", "Infantry", "Inf", G::Infantry},
        {200, "Arm", "Armour", "Arm", G::Armour},                 {620, "Arm", "Armour", "Arm", G::Armour},
        {300, "Acft", "Aircraft", "Air", G::Aircraft},            {400, "Wsh", "Surface ships", "Shp", G::Ship},
        {410, "Wsh", "Submarines", "Sub", G::Submarine},          {600, "Msl", "Missiles", "Msl", G::Missile},
        {630, "Msl", "Missiles", "Msl", G::Missile},              {6001, "Inf", "Infantry", "Inf", G::Headquarters},
        {21700, "Stl", "Facility", "Fac", G::Settlement},         {21710, "Stl", "Facility", "Fac", G::Settlement},
        {21800, "Inst", "Facility", "Fac", G::Government},        {21801, "Inst", "Facility", "Fac", G::Airfield},
        {21802, "Inst", "Facility", "Fac", G::Port},              {21230, "Inst", "Facility", "Fac", G::Government},
        {21901, "Inst", "Link", "Lnk", G::Link},                  {21903, "Inst", "Link", "Lnk", G::Link},
    };
    for (const auto& k : cases) {
        const UnitType& t = units_[k.type];
        SCOPED_TRACE(recordText(t.name));
        ASSERT_LT(t.classByte, 22);
        EXPECT_STREQ(art::kClassPictureLabels[t.classByte], k.classPicture);
        const int kind = unitTypeKind(t);
        ASSERT_GE(kind, 0);
        EXPECT_STREQ(LOCALIZED(miltype, kind), k.kind);
        EXPECT_STREQ(art::kKindPictureLabels[kind], k.kindPicture);
        art::UnitGlyph shown{};
        ASSERT_TRUE(art::pictureGlyph(units_.get(), kUnitTypeSlots, t.col3, shown));
        EXPECT_EQ(int(shown), int(k.picture));
    }
    // Every bundled type has a kind the details name.
    for (int n = 1; n < kUnitTypeSlots; ++n)
        if (units_[n].name != 0) {
            EXPECT_GE(unitTypeKind(units_[n]), 0) << recordText(units_[n].name);
        }
}

TEST_F(BundledRules, OptionsAndLocalisedListsLoad)
{
    ASSERT_EQ(openDataFile(".INI", "Options", false, nullptr, kSecOptions), S_OK);
    EXPECT_EQ(options_.popupalpha, 200);
    ASSERT_EQ(openDataFile(".INI", "Variables", true, nullptr, kSecLocalize), S_OK);
    EXPECT_STREQ(LOCALIZED(monthsinyearl, 0), "January");
    EXPECT_STREQ(LOCALIZED(monthsinyearsh, 11), "Dec");
    EXPECT_STREQ(LOCALIZED(gamespeed, 6), "Fastest");
    EXPECT_STREQ(LOCALIZED(products, 10), "Services");
    EXPECT_STREQ(LOCALIZED(govtype, 5), "Union");
    EXPECT_STREQ(LOCALIZED(localadditions, 4), "Autosave");
    // The two leave notices take the slot number and the player's name, in that order.
    EXPECT_STREQ(LOCALIZED(localphrases, 1), "Player %d (%s) has left the game.");
    EXPECT_STREQ(LOCALIZED(localphrases, 87), "Player %d (%s) left: the session has ended.");
    EXPECT_STREQ(LOCALIZED(localwords, 0), "Re: ");
    EXPECT_STREQ(LOCALIZED(localwords, 32), "No games found");   // the empty host list
    // The lists that news and e-mail arguments, chat notices and the politics read: each has
    // every entry the code may index.
    const struct {
        const char* key;
        const TextHandle* list;
        int used;
    } lists[] = {
        {"products", gLocalizedTexts.products, 11},          {"govtype", gLocalizedTexts.govtype, 6},
        {"defcons", gLocalizedTexts.defcons, 5},            {"milclass", gLocalizedTexts.milclass, 22},
        {"religions", gLocalizedTexts.religions, 12},       {"techcategory", gLocalizedTexts.techcategory, 7},
        {"payfrequency", gLocalizedTexts.payfrequency, 5},  {"milbranch", gLocalizedTexts.milbranch, 4},
        {"weather", gLocalizedTexts.weather, 16},           {"diprel", gLocalizedTexts.diprel, 4},
        {"emailcategory", gLocalizedTexts.emailcategory, 8}, {"publicopinion", gLocalizedTexts.publicopinion, 5},
        {"tradeitems", gLocalizedTexts.tradeitems, 13},     {"yesnocap", gLocalizedTexts.yesnocap, 2},
        {"offon", gLocalizedTexts.offon, 2},                {"wmstatus", gLocalizedTexts.wmstatus, 2},
        {"defdesigns", gLocalizedTexts.defdesigns, 4},      {"deffab", gLocalizedTexts.deffab, 4},
        {"defres", gLocalizedTexts.defres, 4},              {"defdep", gLocalizedTexts.defdep, 4},
        {"gamespeed", gLocalizedTexts.gamespeed, 7},        {"monthsinyearl", gLocalizedTexts.monthsinyearl, 12},
        {"monthsinyearsh", gLocalizedTexts.monthsinyearsh, 12}, {"polpartyleft", gLocalizedTexts.polpartyleft, 6},
        {"polpartycenter", gLocalizedTexts.polpartycenter, 6}, {"polpartyright", gLocalizedTexts.polpartyright, 6},
        {"polpartyother", gLocalizedTexts.polpartyother, 6}, {"localphrases", gLocalizedTexts.localphrases, 65},
        {"localadditions", gLocalizedTexts.localadditions, 5},
    };
    for (const auto& l : lists)
        for (int i = 0; i < l.used; ++i) {
            const char* text = localizedText(l.list, l.used, i);
            EXPECT_TRUE(text != nullptr && text[0] != '\0') << l.key << " " << i;
        }
}

// Loads a bundled scenario the way a game or the map editor starts one, with the session log
// captured: any line in it is a problem the data gives the loader or the validation.
class BundledGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::forceFloatMode();
        folder_ = std::filesystem::temp_directory_path() / ("bundled_game_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::snprintf(gAppWindow.logFileName, sizeof gAppWindow.logFileName, "%s",
                      (folder_ / "session.log").c_str());
        gAppWindow.logEnabled = 1;
        gAppWindow.logStartFresh = 1;
        plat::setGameFolder(DUNMARK_DATA_DIR);
        setTextDbLanguage("LOCALEN");
        options_.setDefaults();
        gLoaderTargets = LoaderTargets{nullptr, nullptr, nullptr, &options_, nullptr};
        world_ = std::make_unique<World>();
        world_->allocateForMap();
    }
    void TearDown() override
    {
        clearNewsTemplates();
        releaseScenarioTables();
        resetGameSetup(world_->setup, options_, false);
        world_.reset();
        gLoaderTargets = LoaderTargets{};
        gGameApp.mode = kAppMenus;
        closeLogFile(gAppWindow);
        gAppWindow.logEnabled = 0;
        gAppWindow.logFileName[0] = '\0';
        std::filesystem::remove_all(folder_);
    }
    // The bundled scenario started as a new game is: loaded with its word lists, regions' texts and
    // region groups, and validated.
    ::testing::AssertionResult startedAsANewGame()
    {
        gGameApp.mode = kAppGameRunning;
        World& world = *world_;
        if (openDataFile(".INI", "Variables", true, nullptr, kSecLocalize) != S_OK)
            return ::testing::AssertionFailure() << "the word lists do not load";
        if (loadScenario(world, "Sixteen Realms", 3, false, 0, 0) != S_OK)
            return ::testing::AssertionFailure() << "the scenario does not load";
        if (openDataFile(".CSV", "LocalText", true) != S_OK)
            return ::testing::AssertionFailure() << "the regions' texts do not load";
        mergeRegionGroups(world);
        if (validateWorldAtStart(world, true, options_) != S_OK)
            return ::testing::AssertionFailure() << "the world does not validate";
        return ::testing::AssertionSuccess();
    }
    std::string sessionLog()
    {
        closeLogFile(gAppWindow);
        std::ifstream in(folder_ / "session.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder_;
    GameOptions options_{};
    std::unique_ptr<World> world_;
};

TEST_F(BundledGame, TheScenarioStartsAsANewGameWithoutALogLine)
{
    gGameApp.mode = kAppGameRunning;
    World& world = *world_;
    ASSERT_EQ(openDataFile(".INI", "Variables", true, nullptr, kSecLocalize), S_OK);
    ASSERT_EQ(loadScenario(world, "Sixteen Realms", 3, false, 0, 0), S_OK);
    ASSERT_EQ(openDataFile(".CSV", "LocalText", true), S_OK);
    mergeRegionGroups(world);
    ASSERT_EQ(validateWorldAtStart(world, true, options_), S_OK);
    EXPECT_EQ(sessionLog(), "");

    ASSERT_EQ(world.header.width, 256);
    ASSERT_EQ(world.hexes.size(), 256u * 128u);
    ASSERT_EQ(world.state.highestRegionIndex, 16u);
    EXPECT_EQ(world.scenarioEvents.count, 6);
    EXPECT_GT(world.region(0)->gdpc, 0.0f);
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        const Region& r = *world.region(i);
        EXPECT_EQ(r.index, i);
        EXPECT_EQ(r.status, kRegionComputer);
        EXPECT_STREQ(regionText(r.id, 0), recordText(r.regionname));
        EXPECT_GT(r.refpopulation, 1.0e6f);                 // millions in the file
        EXPECT_GT(r.gdp, 0.0f);
        EXPECT_EQ(r.worldavail, 0x2u);                      // letter "A" as a mask
        EXPECT_GT(r.products[0].regionProducts[0], 0.0f);
        EXPECT_GT(r.work.socialQuality[3], 0.0f);   // the services start at the scenario's quality
        // The forces are charged from the first day: their pay and upkeep and the military
        // budget stand before any day has run.
        EXPECT_GT(r.unitCosts[0], 0.0f);
        EXPECT_GT(r.unitCosts[1], 0.0f);
        EXPECT_GT(r.work.militaryBudget, r.simulated.preparednessCost);
        // The capital stands on an urban supply source that the map gives to this region.
        const Hex& capital = world.hexes[size_t(r.simulated.capitaly) * 256 + size_t(r.simulated.capitalx)];
        EXPECT_EQ(capital.owner, i);
        EXPECT_EQ(capital.terrainType(), worldgen::kUrban);
        EXPECT_TRUE(capital.terrain & 0x20);
    }
}

// Every type the game builds, keeps or carries has its worth and its weight: the field forces
// both, the missiles and the installations their weight (the settlements and the plain road,
// which no one builds, keeps or carries, neither), the road layers their worth (their upkeep a
// kilometre). A unit's record shows them: its whole value is more than its crew's share of it.
TEST_F(BundledGame, EveryTypeTheGameBuildsKeepsOrCarriesHasItsWorthAndWeight)
{
    World& world = *world_;
    ASSERT_TRUE(startedAsANewGame());
    ASSERT_NE(world.region(1), nullptr);
    const Region& region = *world.region(1);
    int forces = 0;
    for (size_t id = 1; id < world.unitTypes.size(); ++id) {
        const UnitType& t = world.unitTypes[id];
        if (t.name == 0 || (t.flags2 & 0x40) || id == size_t(kUnitTypeRoad))
            continue;
        SCOPED_TRACE(recordText(t.name));
        if (id == size_t(kUnitTypeFeatureA) || id == size_t(kUnitTypeFeatureB)) {
            EXPECT_GT(typeValueMillions(t), 0.0f);
            continue;
        }
        EXPECT_GT(typeWeightPerItem(t), 0.0f);
        if (t.flags & kTypeFacility)
            continue;
        ++forces;
        float whole = 0.0f;
        ASSERT_TRUE(unitStatistic(world, 449, 0, t, nullptr, &region, whole));
        EXPECT_GT(whole, 0.1f * float(typeManpowerPerItem(t)) * region.gdpc);
    }
    EXPECT_GE(forces, 17);
}

// A unit is built at its type's standard size, which the world's rules give by category: in
// the bundled rules that is the full count of every type a region builds, as the scenario's
// units of the type have.
TEST_F(BundledGame, UnitsAreBuiltAtTheirTypesFullCount)
{
    World& world = *world_;
    ASSERT_TRUE(startedAsANewGame());
    int offered = 0;
    for (int branch = 0; branch < 3; ++branch)
        offered += int(buildableTypes(world, 1, branch, 0).size());
    EXPECT_GE(offered, 6);
    for (size_t id = 1; id < world.unitTypes.size(); ++id) {
        const UnitType& t = world.unitTypes[id];
        if (t.name == 0 || (t.flags & (kTypeFacility | kTypeMissile)) || typeDefaultFullCount(t) == 0)
            continue;
        SCOPED_TRACE(recordText(t.name));
        EXPECT_EQ(standardSizeOf(world, t), float(typeDefaultFullCount(t)));
    }
}

// A base that builds units stands where its hex has its base (slot 6), in whose slots units
// are built: a dockyard on a coast where no town stands is the hex's base itself.
TEST_F(BundledGame, EveryBaseThatBuildsUnitsStandsWhereItsHexHasItsBase)
{
    World& world = *world_;
    ASSERT_TRUE(startedAsANewGame());
    int bases = 0;
    for (int r = 1; r <= 16; ++r)
        for (CUnitList* u : unitsOwnedBy(world, r)) {
            if (!baseBuildsFor(world, *u, 0, true) && !baseBuildsFor(world, *u, 1, true) && !baseBuildsFor(world, *u, 2, true))
                continue;
            ++bases;
            Hex& hex = *world.hexAt(packedHexX(u->position), packedHexY(u->position));
            EXPECT_NE(hexFacilityInSlot(world, hex, kBaseSlot, true), nullptr)
                << recordText(world.unitTypes[size_t(u->unitType)].name) << " of region " << r;
        }
    EXPECT_GE(bases, 31);   // an airfield in every region, a dockyard in every region with a coast
}

// Every region of the bundled game has a group: the continent its capital stands on, which
// the scenario names; regions whose capitals share land share it. The scenario names the race's
// goal as the generator chooses it.
TEST_F(BundledGame, EveryRegionsGroupIsTheNamedContinentOfItsCapital)
{
    World& world = *world_;
    ASSERT_TRUE(startedAsANewGame());
    const worldgen::World g = worldgen::generate(worldgen::bundledParams());
    const std::vector<int> mass = worldgen::landMasses(g);
    ASSERT_EQ(world.state.highestRegionIndex, 16u);
    auto massOf = [&](const Region& r) { return mass[size_t(g.hexIndex(r.simulated.capitalx, r.simulated.capitaly))]; };
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        const Region& r = *world.region(i);
        ASSERT_GE(r.continentnum, 1);
        ASSERT_LT(r.continentnum, kContinentCount);
        const char* name = recordText(scenarioTables().continents[r.continentnum].name);
        EXPECT_TRUE(name != nullptr && *name != '\0');
        for (int j = 1; j < i; ++j)
            EXPECT_EQ(massOf(r) == massOf(*world.region(j)), r.continentnum == world.region(j)->continentnum) << j;
    }
    EXPECT_EQ(std::make_pair(int(world.setup.victoryHexX), int(world.setup.victoryHexY)), worldgen::raceGoalHex(g));
}

// The editor's "Default units" with the bundled rules: a placed land unit gets the
// settlement 21003, a placed unit of a harbour type the harbour 21006, a sea hex linked to
// a second region the link marker 21902; the industry and water bases are in the rules too.
TEST_F(BundledGame, TheEditorsDefaultUnitsPlaceTheBundledBases)
{
    gGameApp.mode = kAppMapEditor;
    World& world = *world_;
    ASSERT_EQ(loadScenario(world, "Gaiaworld - No Units", 3, true, 0, 0), S_OK);
    mergeRegionGroups(world);
    ASSERT_EQ(validateWorldAtStart(world, false, options_), S_OK);
    for (int id : {21002, 21003, 21004, 21006, 21902}) {
        const UnitType* t = unitTypeById(world, id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_TRUE(t->flags & kTypeFacility) << id;
    }
    // Two owned land hexes and one unowned sea hex.
    const int width = world.header.width;
    auto land = [&](size_t i) {
        const Hex& h = world.hexes[i];
        return h.owner != 0 && h.terrainType() < world.terrainTypes.size() &&
               world.terrainTypes[h.terrainType()].moveCost[0] != 0 && h.units == 0;
    };
    auto sea = [&](size_t i) {
        const Hex& h = world.hexes[i];
        return h.terrainType() < world.terrainTypes.size() && world.terrainTypes[h.terrainType()].moveCost[0] == 0 &&
               !(h.flags & 0x40);
    };
    std::vector<size_t> lands;
    size_t water = 0;
    for (size_t i = size_t(width) + 1; i < world.hexes.size() && (lands.size() < 2 || water == 0); ++i) {
        if (lands.size() < 2 && land(i) && (lands.empty() || i > lands[0] + 4))
            lands.push_back(i);
        else if (water == 0 && sea(i))
            water = i;
    }
    ASSERT_EQ(lands.size(), 2u);
    ASSERT_NE(water, 0u);
    auto at = [&](size_t i) { return packHex(int(i % size_t(width)), int(i / size_t(width))); };
    int landType = 0, harbourType = 0;
    for (size_t id = 1; id < world.unitTypes.size() && (landType == 0 || harbourType == 0); ++id) {
        const UnitType* t = unitTypeById(world, int(id));
        if (!t || (t->flags & kTypeMissile) || id == 21003 || id == 21006 || id == 21902)
            continue;
        if (harbourType == 0 && (t->flags & 0x10))
            harbourType = int(id);
        else if (landType == 0 && !(t->flags & (0x50 | kTypeFacility)) && t->classByte == 0)
            landType = int(id);
    }
    ASSERT_NE(landType, 0);
    ASSERT_NE(harbourType, 0);
    const int owner = world.hexes[lands[0]].owner;
    ASSERT_NE(world.region(0), nullptr);
    ASSERT_NE(world.region(owner), nullptr) << owner;
    for (const auto& [hex, type] : {std::pair{lands[0], landType}, std::pair{lands[1], harbourType}}) {
        CUnitList* u = spawnUnits(world, owner, type, 1, at(hex), 0, 0, nullptr, 0);
        ASSERT_NE(u, nullptr) << type;
        u->stateFlags |= kUnitPlaced;
        // As a forces row without a slot places them: a structure made in the game is of the
        // structures' kind, which takes no default unit.
        u->kind = 0;
    }
    world.hexes[water].featureSlots = 0x01;
    world.hexes[water].secondRegion = uint8_t(owner);

    placeDefaultHexUnits(world);

    auto typesOn = [&](size_t i) {
        std::vector<int> out;
        for (const CUnitList* u = world.unitFromHandle(world.hexes[i].units); u; u = u->nextInHex)
            out.push_back(u->unitType);
        return out;
    };
    EXPECT_EQ(typesOn(lands[0]), (std::vector<int>{landType, 21003}));
    EXPECT_EQ(typesOn(lands[1]), (std::vector<int>{harbourType, 21006}));
    EXPECT_EQ(typesOn(water), std::vector<int>{21902});
}

TEST_F(BundledGame, TheEditorsWorldLoadsWithoutALogLine)
{
    gGameApp.mode = kAppMapEditor;
    ASSERT_EQ(loadScenario(*world_, "Gaiaworld - No Units", 3, true, 0, 0), S_OK);
    ASSERT_EQ(validateWorldAtStart(*world_, false, options_), S_OK);
    EXPECT_EQ(sessionLog(), "");
    EXPECT_EQ(world_->hexes.size(), 256u * 128u);
    EXPECT_EQ(world_->units.first, nullptr);
    EXPECT_EQ(world_->scenarioEvents.count, 0);
    EXPECT_NE(world_->findRegionById(16), nullptr);
}

// The industry of the bundled rules makes goods: each industry type has its row of outputs, its
// own product the largest, and may still be placed in every town where the computer players
// order industry, until the town gives as much of its product as its resources allow (two
// facilities of a product it has no resource of). Every type on the map is named as an
// installation or a settlement. Every region names the faiths of its people and what its
// industry uses of the other products.
TEST_F(BundledGame, TheIndustryMakesGoodsInTheTownsAndTheRegionsHaveTheirFaiths)
{
    World& world = *world_;
    ASSERT_TRUE(startedAsANewGame());
    std::vector<uint32_t> towns;   // the industry bases: the settlements below the capitals
    for (CLListItem* item = world.units.first; item; item = item->next) {
        const auto* u = static_cast<const CUnitList*>(item);
        const UnitType* t = unitTypeById(world, u->unitType);
        if (t && (t->flags2 & 0x1000) && (t->flags2 & 0x20))
            towns.push_back(u->position);
    }
    ASSERT_GT(towns.size(), 16u);
    for (const worldgen::IndustryOutput& o : worldgen::kIndustryOutputs) {
        SCOPED_TRACE(o.type);
        const UnitType* t = unitTypeById(world, o.type);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->flags2 & 0x1);
        const float* made = typeProductTable(world, *t);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(std::max_element(made, made + kProductCount) - made, o.product);
        for (const uint32_t at : towns)
            EXPECT_EQ(placeFacility(world, *world.hexAt(packedHexX(at), packedHexY(at)), false, 0, o.type, 1.0f, true,
                                    false, false), 1)
                << packedHexX(at) << "," << packedHexY(at);
    }
    // Two factories fill a town's room for manufactures; a farm still fits beside them.
    Hex& town = *world.hexAt(packedHexX(towns[0]), packedHexY(towns[0]));
    for (int i = 0; i < 2; ++i) {
        CUnitList* factory = spawnUnits(world, town.owner, 21050, 1, towns[0], 0, 0, nullptr, 0);
        ASSERT_NE(factory, nullptr);
        factory->stateFlags |= kUnitPlaced;
    }
    EXPECT_EQ(placeFacility(world, town, false, 0, 21050, 1.0f, true, false, false), 0);
    EXPECT_EQ(placeFacility(world, town, false, 0, 21010, 1.0f, true, false, false), 1);

    for (size_t id = 1; id < world.unitTypes.size(); ++id) {
        const UnitType& t = world.unitTypes[id];
        if (t.name != 0 && (t.flags & kTypeFacility)) {
            EXPECT_STREQ(LOCALIZED(milclass, t.classByte), (t.flags2 & 0x40) ? "Settlement" : "Installation") << id;
        }
    }
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        const Region& r = *world.region(i);
        EXPECT_NEAR(std::accumulate(std::begin(r.religions), std::end(r.religions), 0.0f), 1.0f, 1e-5f);
        EXPECT_GE(std::count_if(std::begin(r.religions), std::end(r.religions), [](float f) { return f > 0.0f; }), 4);
        EXPECT_GT(r.products[8].inputShares[3], 0.0f);   // manufactures take ore
    }
}

// The build lists offer only the designs a region has: at the start of the bundled scenario
// every region has the design of each kind of unit it fields (it can build more of them) and
// offers land, air and sea units and missiles to build; the designs it lacks all wait for
// research (a technology the region does not know), but for the victory unit, the race's one
// headquarters a region, which the game gives and no region builds. Each missile has a launcher.
TEST_F(BundledGame, TheBuildListsOfferTheDesignsEachRegionFieldsAndEachMissileHasALauncher)
{
    gGameApp.mode = kAppGameRunning;
    World& world = *world_;
    ASSERT_TRUE(startedAsANewGame());
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        const CUnitList& u = *static_cast<CUnitList*>(item);
        const UnitType* t = unitTypeById(world, u.unitType);
        if (t != nullptr && !(u.stateFlags & kUnitRemoved) && !(t->flags & kTypeFacility)) {
            EXPECT_TRUE(regionHasType(world, *t, u.owner)) << recordText(t->name) << " of region " << int(u.owner);
        }
    }
    auto knowsAll = [&](const UnitType& t, int r) {
        for (uint16_t tech : t.prerequisiteTechs)
            if (tech != 0 && tech < world.technologies.size() && world.technologies[tech].level != 0 &&
                !world.technologies[tech].knownBy.has(unsigned(r)))
                return false;
        return true;
    };
    // Each missile's basing mask names a kind of platform that some launcher of the rules
    // serves: the missiles board their launchers and base at their silos.
    for (size_t id = 1; id < world.unitTypes.size(); ++id) {
        const UnitType& missile = world.unitTypes[id];
        if (missile.name == 0 || !(missile.flags & kTypeMissile))
            continue;
        bool launched = false;
        for (const UnitType& t : world.unitTypes)
            launched |= t.name != 0 && !(t.flags & kTypeMissile) && (typePlatforms(t) & typeBasingMask(missile)) != 0;
        EXPECT_TRUE(launched) << recordText(missile.name);
    }
    for (int r = 1; r <= 16; ++r) {
        SCOPED_TRACE(r);
        const int level = int(std::trunc(world.region(r)->techlevel));
        for (int branch = 0; branch < 3; ++branch)
            EXPECT_FALSE(buildableTypes(world, r, branch, 0).empty()) << "branch " << branch;
        EXPECT_FALSE(missileDesignGroups(world, r, -1, true).entries.empty());
        for (size_t id = 1; id < world.unitTypes.size(); ++id) {
            const UnitType& t = world.unitTypes[id];
            constexpr size_t kVictoryUnit = 6001;
            if (id != kVictoryUnit && canFieldUnitType(world, t, -1, level, r, false, -1, false, 0) &&
                !regionHasType(world, t, r)) {
                EXPECT_FALSE(knowsAll(t, r)) << recordText(t.name);
            }
        }
    }
}

// A missile bought for a silo (one that waits in its region's stock to be based) goes aboard
// a silo of its region, one missile a pass, and not aboard the region's other facilities, which
// take no missiles in; from the silo it is launched at an enemy unit in reach.
TEST_F(BundledGame, AMissileWaitingInStockGoesAboardItsRegionsSiloAndIsLaunchedFromIt)
{
    gGameApp.mode = kAppGameRunning;
    World& world = *world_;
    ASSERT_TRUE(startedAsANewGame());
    constexpr int kSilo = 21230, kTacticalMissile = 600, kRifleBrigade = 100;
    constexpr int kRegion = 1, kEnemy = 2;
    const UnitType* siloType = unitTypeById(world, kSilo);
    ASSERT_NE(siloType, nullptr);
    EXPECT_EQ(typeBaseRole(*siloType), 2);   // a launch facility

    Region& region = *world.region(kRegion);
    const int x = region.simulated.capitalx, y = region.simulated.capitaly;
    const uint32_t capital = packHex(x, y);
    world.hexAt(x, y)->supplyLevel = 3;   // the capital's supply, as the first day's hex pass gives it
    // The region's facilities the game starts with, and a silo on its capital's hex.
    std::vector<CUnitList*> others;
    for (CUnitList* u : unitsOwnedBy(world, kRegion))
        if ((u->stateFlags & kUnitPlaced) && !(u->stateFlags & kUnitRemoved))
            others.push_back(u);
    ASSERT_FALSE(others.empty());
    CUnitList* silo = spawnUnits(world, kRegion, kSilo, 1, capital, 0, 1, nullptr, 1);
    ASSERT_NE(silo, nullptr);
    ASSERT_TRUE(silo->stateFlags & kUnitPlaced);
    CUnitList* stock = spawnUnits(world, kRegion, kTacticalMissile, 3, 0, 1, 1, nullptr, 0);
    ASSERT_NE(stock, nullptr);
    stock->simOrder.orderFlags |= 0x10000000u;   // waits to be based, as a missile bought does
    stock->simOrder.level = 255;
    stock->viewOrder = stock->simOrder;
    const int group = stockGroupOf(world.unitTypes[kTacticalMissile]);
    region.baseStockInReserve[group] = 3;

    for (CUnitList* other : others) {
        facilityHangarPass(world, *other, 2);
        EXPECT_EQ(other->nextCarried, nullptr) << recordText(world.unitTypes[other->unitType].name);
    }
    EXPECT_EQ(stock->itemCount, 3.0f);
    facilityHangarPass(world, *silo, 2);
    facilityHangarPass(world, *silo, 2);
    int aboard = 0;
    CUnitList* missile = silo->nextCarried;
    for (CUnitList* c = silo->nextCarried; c != nullptr; c = c->nextCarried) {
        EXPECT_EQ(c->unitType, kTacticalMissile);
        aboard += int(c->itemCount);
    }
    EXPECT_EQ(aboard, 2);
    EXPECT_EQ(stock->itemCount, 1.0f);
    EXPECT_EQ(region.baseStockLoaded[group], 2);
    ASSERT_NE(missile, nullptr);

    // An enemy brigade beside the silo: the missile leaves at it.
    world.region(kRegion)->simulated.atWar.add(kEnemy);
    world.region(kEnemy)->simulated.atWar.add(kRegion);
    world.setup.head.ruleFlags &= ~kRuleFogOfWar;
    CUnitList* enemy = spawnUnits(world, kEnemy, kRifleBrigade, 1, packHex(x + 1, y), 0, 1, nullptr, 1);
    ASSERT_NE(enemy, nullptr);
    missile->simOrder.targetUnit = enemy->id;
    EXPECT_EQ(carriedUnitStrike(world, *missile, 1), 1);
    EXPECT_EQ(missile->itemCount, 0.0f);
    EXPECT_EQ(region.baseStockLoaded[group], 1);
}

// The facilities a region may place in a game: the industry, the bases and the silo, the bridges
// and railways it lays from hex to hex; never a settlement (the map brings them and their people
// re-grade them, the capital city on the capital) nor the map's own road feature.
TEST_F(BundledGame, ARegionPlacesNoSettlementNorTheMapsRoad)
{
    gGameApp.mode = kAppGameRunning;
    World& world = *world_;
    ASSERT_TRUE(startedAsANewGame());
    for (int r = 1; r <= 16; ++r) {
        SCOPED_TRACE(r);
        for (int id : {21700, 21706, 21709, 21710, 21901})
            EXPECT_FALSE(mayPlaceType(world, world.unitTypes[size_t(id)], r)) << id;
        for (int id : {21903, 21904, 21003, 21025, 21230})
            EXPECT_TRUE(mayPlaceType(world, world.unitTypes[size_t(id)], r)) << id;
    }
}

// A missile waiting in its region's stock goes aboard a launcher of its region that has hangar
// room and is a platform kind the missile's row names, one a pass while there is room, and is
// launched from it at an enemy in reach: the land launcher takes the Tactical Missile, a frigate
// the Anti-Ship Missile but not the Tactical one; the kinds without hangar room take none, and a
// brigade that asks to board the land launcher stays on the ground.
TEST_F(BundledGame, AMissileInStockGoesAboardTheLaunchersItsRowNamesAndIsLaunchedFromThem)
{
    gGameApp.mode = kAppGameRunning;
    World& world = *world_;
    ASSERT_TRUE(startedAsANewGame());
    constexpr int kRocketArtillery = 620, kFrigate = 400, kArmour = 200, kFighters = 300, kRifles = 100;
    constexpr int kTactical = 600, kAntiShip = 610;
    // A region that starts with a frigate, at sea off its coast.
    CUnitList* ownFrigate = nullptr;
    for (int r = 1; r <= int(world.state.highestRegionIndex) && !ownFrigate; ++r)
        for (CUnitList* u : unitsOwnedBy(world, r))
            if (u->unitType == kFrigate && !(u->stateFlags & kUnitRemoved) && u->position != 0) {
                ownFrigate = u;
                break;
            }
    ASSERT_NE(ownFrigate, nullptr);
    const int regionId = ownFrigate->owner, enemyId = regionId == 1 ? 2 : 1;
    Region& region = *world.region(regionId);
    region.simulated.atWar.add(uint32_t(enemyId));
    world.region(enemyId)->simulated.atWar.add(uint32_t(regionId));
    world.setup.head.ruleFlags &= ~kRuleFogOfWar;
    const uint32_t capital = packHex(region.simulated.capitalx, region.simulated.capitaly);
    const uint32_t sea = ownFrigate->position;
    for (uint32_t h : {capital, sea})
        world.hexAt(packedHexX(h), packedHexY(h))->supplyLevel = 3;   // a supplied hex, as in port

    const struct {
        int launcher, missile;
        uint32_t hex;
        int aboard;      // of three waiting, after three passes
        int targetType;  // an enemy beside the launcher that the missile is launched at (0: none)
    } cases[] = {
        {kRocketArtillery, kTactical, capital, 3, kRifles},   // one a pass: a new brigade has 60 launchers
        {kFrigate, kAntiShip, sea, 3, kFrigate},              // one a pass, of four slots
        {kFrigate, kTactical, sea, 0, 0},
        {kArmour, kTactical, capital, 0, 0},
        {kFighters, kAntiShip, capital, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.launcher << " takes " << c.missile);
        CUnitList* launcher = spawnUnits(world, regionId, c.launcher, 1, c.hex, 0, 1, nullptr, 1);
        ASSERT_NE(launcher, nullptr);
        CUnitList* stock = spawnUnits(world, regionId, c.missile, 3, 0, 1, 1, nullptr, 0);
        ASSERT_NE(stock, nullptr);
        stock->simOrder.orderFlags |= 0x10000000u;   // waits to go aboard, as a missile bought does
        stock->simOrder.level = 255;
        stock->viewOrder = stock->simOrder;
        const UnitType& missileType = world.unitTypes[c.missile];
        const int group = stockGroupOf(missileType);
        const bool based = (typeBasingMask(missileType) & 0x10) != 0;
        int32_t* inReserve = based ? region.baseStockInReserve : region.stockInReserve;
        int32_t* loaded = based ? region.baseStockLoaded : region.stockLoaded;
        inReserve[group] += 3;
        const int loadedBefore = loaded[group];

        for (int pass = 0; pass < 3; ++pass) {
            UnitStepFrame frame(world, *launcher);
            frame.type = unitTypeById(world, launcher->unitType);
            frame.hex = world.hexAt(packedHexX(c.hex), packedHexY(c.hex));
            launcher->timerArrival = 0;
            cargoStage(frame);
        }
        int aboard = 0;
        for (CUnitList* r = launcher->nextCarried; r != nullptr; r = r->nextCarried) {
            EXPECT_EQ(r->unitType, c.missile);
            aboard += int(r->itemCount);
        }
        EXPECT_EQ(aboard, c.aboard);
        EXPECT_EQ(stock->itemCount, float(3 - c.aboard));
        EXPECT_EQ(loaded[group] - loadedBefore, c.aboard);

        if (c.launcher == kRocketArtillery) {
            CUnitList* rider = spawnUnits(world, regionId, kRifles, 1, c.hex, 0, 1, nullptr, 1);
            ASSERT_NE(rider, nullptr);
            rider->simOrder.orderFlags |= 0x10000000u;
            rider->simOrder.linkedUnit = launcher->id;
            UnitStepFrame frame(world, *rider);
            frame.type = unitTypeById(world, kRifles);
            boardingStage(frame);
            EXPECT_EQ(rider->carrier, nullptr);
        }
        if (c.targetType != 0) {
            const uint32_t beside = packHex(packedHexX(c.hex) + 1, packedHexY(c.hex));
            CUnitList* enemy = spawnUnits(world, enemyId, c.targetType, 1, beside, 0, 1, nullptr, 1);
            ASSERT_NE(enemy, nullptr);
            CUnitList* missile = launcher->nextCarried;
            ASSERT_NE(missile, nullptr);
            missile->simOrder.targetUnit = enemy->id;
            EXPECT_EQ(carriedUnitStrike(world, *missile, 1), 1);
            EXPECT_EQ(missile->itemCount, float(c.aboard - 1));
            EXPECT_EQ(loaded[group] - loadedBefore, c.aboard - 1);
        }
        // What is left in stock waits no longer, for the next launcher.
        stock->simOrder.orderFlags &= ~0x10000000u;
    }
}

// The bundled tree: at least 40 technologies whose prerequisites come from earlier eras, and
// designs that rest on them; a region that researches for a year finishes part of it.
TEST_F(BundledGame, TheTechnologyTreeGivesAYearOfResearch)
{
    gGameApp.mode = kAppGameRunning;
    World& world = *world_;
    ASSERT_EQ(loadScenario(world, "Sixteen Realms", 3, false, 0, 0), S_OK);
    mergeRegionGroups(world);
    ASSERT_EQ(validateWorldAtStart(world, true, options_), S_OK);
    ASSERT_NE(world.region(1), nullptr);
    int real = 0;
    for (size_t t = 1; t < world.technologies.size(); ++t) {
        const Technology& tech = world.technologies[t];
        if (tech.level == 0)
            continue;
        ++real;
        EXPECT_GT(tech.cost, 0.0f) << t;
        for (const int16_t p : tech.prerequisites) {
            if (p == 0)
                continue;
            ASSERT_LT(size_t(p), world.technologies.size());
            EXPECT_LT(world.technologies[size_t(p)].era, tech.era) << t;
        }
    }
    EXPECT_GE(real, 40);
    int designs = 0;
    for (const UnitType& type : world.unitTypes)
        if (type.name != 0 && type.prerequisiteTechs[0] != 0 && type.col13 > 0) {
            ++designs;
            EXPECT_NE(world.technologies[type.prerequisiteTechs[0]].level, 0);
        }
    EXPECT_GE(designs, 4);

    // Region 1 researches a tank design with everything it needs for 365 days.
    Region& r = *world.region(1);
    world.state.localRegion = 0;
    queueResearchWithPrerequisites(world, 1, 210, kResearchDesign);
    world.state.minuteCounter += 1000;
    drainDueCommands(world);
    int queued = 0, before = 0, after = 0;
    for (CLListItem* i = world.researchLists[1].first; i; i = i->next, ++queued) {}
    for (const Technology& tech : world.technologies)
        before += tech.level != 0 && tech.knownBy.has(1);
    for (int day = 0; day < 365; ++day) {
        r.resetDailyTallies();
        regionResearchPass(world, r);
    }
    for (const Technology& tech : world.technologies)
        after += tech.level != 0 && tech.knownBy.has(1);
    EXPECT_GE(queued, 3);
    EXPECT_GE(after - before, 3) << "known before " << before;
    EXPECT_TRUE(knowsDesign(world, 210, 1));
    EXPECT_LT(after, real) << "a year does not finish the tree";
    EXPECT_TRUE(std::isfinite(r.treasury));
    clearCommandQueue(world);
}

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
    EXPECT_EQ(std::memcmp(a.hexes.data(), b.hexes.data(), a.hexes.size() * sizeof(Hex)), 0);
    EXPECT_EQ(a.hexTexts, b.hexTexts);
    EXPECT_EQ(worldgen::regionSections(a), worldgen::regionSections(b));
    EXPECT_NE(std::memcmp(a.hexes.data(), c.hexes.data(), a.hexes.size() * sizeof(Hex)), 0);
}

TEST(WorldGenerator, CapitalsAreOwnedUrbanSupplySourcesWithPeopleAndNames)
{
    const worldgen::World w = worldgen::generate(smallWorld(3));
    ASSERT_EQ(w.regions.size(), 6u);
    EXPECT_EQ(w.hexes[0].owner, 0);   // (0, 0) stands for "none"
    for (const worldgen::RegionPlan& r : w.regions) {
        SCOPED_TRACE(r.number);
        const Hex& h = w.hexes[size_t(w.hexIndex(r.capitalX, r.capitalY))];
        EXPECT_EQ(h.terrainType(), worldgen::kUrban);
        EXPECT_TRUE(h.terrain & 0x20);
        EXPECT_TRUE(h.flags & 0x80);
        EXPECT_EQ(h.owner + 100 * h.unitBits, r.number);
        EXPECT_GE(decodeHexPopulation(h.value), 600000u);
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
    for (uint32_t people : {0u, 4000u, 65532u, 400000u, 3000000u})
        EXPECT_NEAR(double(decodeHexPopulation(encodeHexPopulation(people))), double(people),
                    double(people) * 0.01 + 4.0);
}

// The goal of the headquarters race lies on the land that most capitals share, as far from
// the nearest of them as that land allows (of equals, the one nearest the farthest capital),
// never on a settlement; a world without capitals has none.
TEST(WorldGenerator, TheRaceGoalLiesOnTheLandMostCapitalsShareAwayFromEveryCapital)
{
    worldgen::World w;
    w.params.width = 10;
    w.params.height = 6;
    w.params.wrap = false;
    w.hexes.assign(60, Hex{});
    auto land = [&](int x, int y) { w.hexes[size_t(w.hexIndex(x, y))].terrain = worldgen::kPlains; };
    for (int x = 1; x <= 8; ++x)
        land(x, 2);   // a strip: capitals at both ends and a town near the middle
    land(3, 4), land(4, 4);   // an island with one capital
    EXPECT_EQ(worldgen::raceGoalHex(w), std::make_pair(0, 0));
    auto capital = [&](int x, int y) {
        w.regions.emplace_back();
        w.regions.back().capitalX = x, w.regions.back().capitalY = y;
        w.hexes[size_t(w.hexIndex(x, y))].flags |= 0x40;
    };
    capital(3, 4);
    capital(1, 2);
    capital(8, 2);
    // Midway: 4, 2 and 5, 2 are both 3 steps from the nearer end and 4 from the farther: the
    // first, unless it is a settlement.
    EXPECT_EQ(worldgen::raceGoalHex(w), std::make_pair(4, 2));
    w.hexes[size_t(w.hexIndex(4, 2))].flags |= 0x40;
    EXPECT_EQ(worldgen::raceGoalHex(w), std::make_pair(5, 2));
    // A third capital on the strip at 3, 2: the hex whose nearest capital is farthest (5, 2, two
    // steps), not the one beside that capital which keeps the farthest nearest (4, 2).
    w.hexes[size_t(w.hexIndex(4, 2))].flags &= uint8_t(~0x40);
    capital(3, 2);
    EXPECT_EQ(worldgen::raceGoalHex(w), std::make_pair(5, 2));
}

// The continents are the land masses that hold capitals, numbered 1..15 in the order of their
// first region, each with a name of its own; a region's continent is the one its capital stands
// on, and a sixteenth mass gets none.
TEST(WorldGenerator, TheContinentsAreTheLandMassesOfTheCapitals)
{
    worldgen::World w;
    w.params.width = 40;
    w.params.height = 6;
    w.params.wrap = false;
    w.params.seed = 5;
    w.hexes.assign(240, Hex{});
    auto land = [&](int x, int y) { w.hexes[size_t(w.hexIndex(x, y))].terrain = worldgen::kPlains; };
    auto capital = [&](int x, int y) {
        w.regions.emplace_back();
        w.regions.back().number = int(w.regions.size());
        w.regions.back().capitalX = x, w.regions.back().capitalY = y;
    };
    // Sixteen islands of one hex each, then a region whose capital shares the second island.
    for (int i = 0; i < 16; ++i)
        land(2 + 2 * i, 2);
    land(4, 3);
    for (int i = 0; i < 16; ++i)
        capital(2 + 2 * i, 2);
    capital(4, 3);
    const worldgen::Continents c = worldgen::continents(w);
    ASSERT_EQ(c.entries.size(), 15u);
    for (size_t i = 0; i < c.entries.size(); ++i) {
        EXPECT_EQ(c.entries[i].number, int(i) + 1);
        EXPECT_FALSE(c.entries[i].name.empty());
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(c.entries[i].name, c.entries[j].name);
        EXPECT_EQ(c.ofRegion[i], int(i) + 1);
    }
    EXPECT_EQ(c.entries[1].labelX, 4);
    EXPECT_EQ(c.ofRegion[15], 0);   // the sixteenth island
    EXPECT_EQ(c.ofRegion[16], 2);   // beside the second region's capital
}

// The bundled goal: no capital within thirty steps over land, and the nearest capital has
// others about as near, so that no region starts beside it or alone in the race.
TEST(WorldGenerator, TheBundledRaceGoalIsFarFromEveryCapital)
{
    const worldgen::World g = worldgen::generate(worldgen::bundledParams());
    const auto [gx, gy] = worldgen::raceGoalHex(g);
    const int goal = g.hexIndex(gx, gy);
    ASSERT_GT(goal, 0);
    EXPECT_FALSE(g.hexes[size_t(goal)].flags & 0x40);
    std::vector<int> steps;
    for (const worldgen::RegionPlan& rp : g.regions)
        if (const int s = worldgen::landSteps(g, g.hexIndex(rp.capitalX, rp.capitalY))[size_t(goal)]; s >= 0)
            steps.push_back(s);
    std::sort(steps.begin(), steps.end());
    ASSERT_GE(steps.size(), 3u);
    EXPECT_GE(steps[0], 30);
    EXPECT_LE(steps[2] - steps[0], 2);
}

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tool's files, written again into an empty folder, are the committed ones byte for byte.
TEST(WorldGenerator, WritesTheCommittedFilesAgain)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("worldgen_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    plat::setGameFolder(folder);
    ASSERT_TRUE(worldgen::writeWorldFiles(worldgen::generate(worldgen::bundledParams()), "Sixteen Realms",
                                          "SixteenRealms", true));
    for (const char* file : {"MAPS/SixteenRealms.MAPX", "SCENARIOQV/Sixteen Realms.Scenario",
                             "SCENARIOQV/Gaiaworld - No Units.Scenario", "INI/DEFENCE.CSV",
                             "Localize/LOCALEN/LocalText.CSV", "INI/UNITS.CSV", "INI/ORDERS.CSV", "INI/TTR.CSV"}) {
        SCOPED_TRACE(file);
        const std::string made = fileBytes(folder / file);
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(made == fileBytes(std::filesystem::path(DUNMARK_DATA_DIR) / file)) << "worldgen was changed: run it again, with --replace (" << file << ")";
    }
    plat::setGameFolder(DUNMARK_DATA_DIR);
    std::filesystem::remove_all(folder);
}

TEST(WorldGenerator, ReproducesTheCommittedMap)
{
    plat::setGameFolder(DUNMARK_DATA_DIR);
    World world;
    world.allocateForMap();
    ASSERT_EQ(loadMap(world, "SixteenRealms"), S_OK);
    const worldgen::World g = worldgen::generate(worldgen::bundledParams());
    ASSERT_EQ(world.header.width, 256);
    ASSERT_EQ(world.header.height, 128);
    EXPECT_EQ(world.header.flags & 0x2, 0x2u);   // wraps east-west
    ASSERT_EQ(world.hexes.size(), g.hexes.size());
    for (size_t i = 0; i < g.hexes.size(); ++i) {
        // Everything but the text slot, which holds a text of this run.
        ASSERT_EQ(std::memcmp(&world.hexes[i], &g.hexes[i], offsetof(Hex, text)), 0) << i;
        const char* text = recordText(world.hexes[i].text);
        ASSERT_EQ(std::string(text != nullptr ? text : ""), g.hexTexts[i]) << i;
    }
}

TEST_F(BundledGame, EveryRegionHasLandSeaAndAirUnitsThatTakeOrdersAndFindRoutes)
{
    gGameApp.mode = kAppGameRunning;
    World& world = *world_;
    ASSERT_TRUE(startedAsANewGame());
    EXPECT_EQ(sessionLog(), "");
    prepareHexSearch(world, hexSearchContext());
    ASSERT_GT(rebuildUnitSchedules(world), 16 * 6);
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        // Land (class group 0), air (1) and sea (2 and 3) units, all on the map.
        for (int category : {0, 1, 2, 3})
            EXPECT_GT(world.activeSchedules.arrays[i][category].count(), 1u) << category;
    }
    // The orders computer players give (a move, a large army's or a garrison's advance, a
    // carrier landing its troops) have a destination, and only destination bits that arrival
    // clears: a unit that got there is free for its next order. The landing also puts the
    // carried units ashore at the hex.
    for (int kind : {1, 34, 41}) {
        SCOPED_TRACE(kind);
        EXPECT_NE(gOrderTypes[kind].flags & 0x00FF0000u, 0u);
        EXPECT_EQ(gOrderTypes[kind].flags & 0x00FF0000u & ~0x00840000u, 0u);
    }
    EXPECT_TRUE(gOrderTypes[34].flags & 0x04000000u);
    // A land unit ordered to move three hexes away gets a route and a first step.
    CUnitList* rifles = nullptr;
    for (CLListItem* item = world.units.first; item && !rifles; item = item->next) {
        CUnitList* u = static_cast<CUnitList*>(item);
        if (u->unitType == worldgen::kRifles && u->owner == 1)
            rifles = u;
    }
    ASSERT_NE(rifles, nullptr);
    uint32_t target = 0;
    for (int d = 0; d < 6 && target == 0; ++d) {
        uint32_t h = rifles->position;
        for (int k = 0; k < 3; ++k)
            h = h ? neighbourHex(world, h, d) : 0;
        const Hex* hex = h ? world.hexAt(packedHexX(h), packedHexY(h)) : nullptr;
        if (hex && !worldgen::isWater(hex->terrainType()))
            target = h;
    }
    ASSERT_NE(target, 0u);
    GameCommand order{};
    order.type = 0x164;
    order.region = 1;
    order.a0 = rifles->id;
    order.a1 = 1;
    order.position = target;
    CommandData none;
    executeCommand(world, order, none, 1);
    ASSERT_NE(rifles->path, nullptr);
    EXPECT_EQ(rifles->simOrder.destHex, target);
    EXPECT_LT(hexPathDirectionAt(world, *rifles->path, rifles->position, false), 6);
    EXPECT_GT(rifles->moveRate, 0.0f);
}

} // namespace
