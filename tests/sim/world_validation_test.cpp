// The start-of-game validation: region defaults, region letters, map region numbers,
// coastal water and bad units.
#include "sim/world_validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "world/scenario.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "nation/hex_maps.h"
#include "world/region.h"
#include "world/technology.h"
#include "nation/world_market.h"
#include "platform/floatmode.h"
#include "screens/game_app.h"
#include "world/game_options.h"
#include "tests/temp_path.h"

namespace fs = std::filesystem;

namespace {

// Builds small worlds in memory, runs validateWorldAtStart on them and compares the regions,
// hexes, units and type tables, and often the session log, with worked-out results. Tests that use
// regions add them first and rebuild the region index, because the results are stored under
// indices while the input uses region numbers. The second argument of the validation separates a
// new game (true), whose map numbers are converted, from a resumed one (false), whose bytes stay.
// The log, the application mode and the scenario tables are globals, so the fixture sets them up
// and puts them back around each test.
constexpr uint8_t kLand = 0, kWater = 1;

// Each test gets its own world, a log in its own temporary folder and a 6 by 5 map of water.
// Regions and units belong to the world, so the pointers and references the helpers return must
// not be used after TearDown resets it.
class Validation : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::forceFloatMode();
        root_ = makeTempFolder("dunmark-validation");
        ASSERT_FALSE(root_.empty());
        std::snprintf(gAppWindow.logFileName, sizeof gAppWindow.logFileName, "%s", (root_ / "session.log").c_str());
        gAppWindow.logEnabled = 1;
        gAppWindow.logStartFresh = 1;
        gGameApp.mode = kAppGameRunning;
        // The scenario tables outlive a world. Rows left by an earlier test would otherwise give
        // technologies or designs to this test's regions.
        releaseScenarioTables();

        world_ = std::make_unique<World>();
        world_->allocateForMap();
        // Hexes store only a terrain number; this flag on the type is what makes number 1 water.
        // The coastal test depends on it.
        world_->terrainTypes[kWater].terrainFlags = 0x1;
        setMap(6, 5, false);
    }
    // The log is closed before its folder is deleted, since some platforms refuse to delete an
    // open file. The error code overload keeps a failed deletion from throwing out of the
    // teardown.
    void TearDown() override
    {
        world_.reset();
        releaseScenarioTables();
        closeLogFile(gAppWindow);
        gAppWindow.logEnabled = 0;
        gAppWindow.logFileName[0] = '\0';
        gGameApp.mode = kAppMenus;
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Starts the map afresh: every hex is replaced by a water hex with default fields, and the
    // header flags are assigned, not merged. Hex pointers taken before the call are invalid
    // afterwards, so land has to be placed after it.
    void setMap(int width, int height, bool wraps)
    {
        world_->header.width = width;
        world_->header.height = height;
        world_->header.hexCount = width * height;
        world_->header.flags = wraps ? kMapWrapsEastWest : 0;
        world_->hexes.assign(size_t(width) * height, Hex{});
        for (Hex& hex : world_->hexes)
            hex.terrain = kWater;
    }
    // Takes the region number, not the index. A caller that adds regions must call
    // rebuildRegionIndex before it relies on the index field, as the tests below do.
    Region* addRegion(int id, const char* name, uint32_t status = kRegionComputer)
    {
        Region* region = world_->obtainRegion(id);
        region->status = status;
        region->regionname = newRecordText(name);
        return region;
    }
    // The world's storage takes ownership first, and the stored pointer is then linked into the
    // unit list, so the reference stays good even when validation unlinks the unit. A position of
    // 0 stands for a unit not yet placed. Ids count up from 1 with the number of stored units.
    CUnitList& addUnit(int16_t type, const char* name, uint32_t position = 0)
    {
        auto unit = std::make_unique<CUnitList>();
        unit->unitType = type;
        unit->name = newRecordText(name);
        unit->position = position;
        unit->id = uint32_t(world_->storedUnitCount() + 1);
        CUnitList* stored = world_->storeUnit(std::move(unit));
        CLListItem::addtail(world_->units, stored);
        return *stored;
    }
    // Fills an existing slot of the unit type table, so the number must lie inside the table.
    // Fields not set here keep their values, and tests add what they need through the returned
    // reference.
    UnitType& defineType(int number, const char* name, uint32_t flags, uint8_t kind)
    {
        UnitType& type = world_->unitTypes[number];
        type.name = newRecordText(name);
        type.col13 = 10;
        type.flags = flags;
        type.extra9 = kind;
        return type;
    }
    // Closes the log first so that everything written has reached the file before it is read.
    // Binary mode returns the bytes as they were written, which matters for the searches that
    // include the line end.
    std::string logText()
    {
        closeLogFile(gAppWindow);
        std::ifstream in(root_ / "session.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path root_;
    std::unique_ptr<World> world_;
    GameOptions options_{};
};

// A letter's bit is its distance from '@': A is bit 1 and C is bit 3, so "AC" gives 2 + 8 = 0xA,
// and '_' reaches the last bit, 31. A star anywhere before the stop gives all bits. A text that
// sets no bit, like an absent or empty one, gives 1, which is the bit of '@' alone.
TEST(RegionLetters, MaskFromLetters)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"*", 0xFFFFFFFFu}, {"B*", 0xFFFFFFFFu}, {"AC", 0xAu}, {"", 1u}, {nullptr, 1u},
        {"B1C", 0x4u},      // stops at the first character below '@'
        {"@_", 0x80000001u},
        {"ab", 1u},         // bits 33 and 34 lie past the word: ignored
    };
    for (const auto& [text, mask] : cases)
        EXPECT_EQ(regionLetterMask(text), mask) << (text ? text : "(none)");
}

// Sets two regions against each other. Velmark has no gdp per head and leaves many settings at
// zero, so it shows the defaults; Ostra brings its own gdp per head, loyalty and efficiency, which
// must survive. Values given to Velmark, such as its tax rate 1, show that defaults fill only what
// is unset.
TEST_F(Validation, RegionStartingEconomyAndMissingGdpPerHead)
{
    WorldMarket& market = *worldMarketOf(*world_);
    market.gdpcReference = 3000.0f;
    WorldMarketProduct& grain = market.products[0];
    grain.wmbasecost = 2.0f;
    grain.wmfullcost = 10.0f;
    grain.wmmargin = 0.5f;
    grain.wmprodperpersonmin = 1.0f;
    grain.wmprodperpersonmax = 3.0f;
    Region* velmark = addRegion(5, "Velmark");
    velmark->refpopulation = 2.0f;
    velmark->products[0].regionProducts[0] = 100.0f;   // starting stock; no use rate: 5
    velmark->simulated.products[0].salesSetting = 0.0f;
    velmark->work.socialQuality[0] = 0.3f;
    velmark->simulated.taxRates[1] = 0.2f;
    velmark->worldintegrity = 0.9f;
    velmark->creditrating = 0.5f;
    // The same influence kind, 3, sits in slot 0 here and in slot 2 for Ostra, so the match must
    // be made by kind and not by slot.
    velmark->influence[0] = 3;
    velmark->influenceval[0] = 0.5f;
    velmark->treasury = 100.0f;
    replaceRecordText(velmark->worldavail, "AC");
    replaceRecordText(velmark->armsavail, "*");
    Region* ostra = addRegion(7, "Ostra");
    ostra->gdpc = 50.0f;
    ostra->loyalty = 0.5f;
    ostra->prodefficiency = 0.9f;
    ostra->refpopulation = 1.0f;
    ostra->influence[2] = 3;
    ostra->influenceval[2] = -0.8f;
    ostra->worldintegrity = 0.3f;
    world_->rebuildRegionIndex();
    // With every bit set beforehand, the expectations show exactly which bits validation clears
    // and that it leaves the others alone.
    options_.flags3 = 0xFFFFFFFFu;
    world_->setup.head.ruleFlags = 0xFFFFFFFFu;

    ASSERT_EQ(validateWorldAtStart(*world_, true, options_), S_OK);

    EXPECT_EQ(options_.flags3, 0xFFFFFFFFu & ~(0x8u | 0x10u | 0x20u | 0x8000000u));
    EXPECT_EQ(world_->setup.head.ruleFlags, ~0x40u);
    // The reference population is entered in millions, so 2.0 becomes 2,000,000. Times the
    // market's 3000 per head that makes a gdp of 6e9, and the treasury gains 2 percent of it,
    // 1.2e8, on top of its own 100.
    EXPECT_FLOAT_EQ(velmark->refpopulation, 2e6f);
    EXPECT_FLOAT_EQ(velmark->gdpc, 3000.0f);
    EXPECT_FLOAT_EQ(velmark->gdp, 6e9f);
    EXPECT_FLOAT_EQ(velmark->treasury, 100.0f + 1.2e8f);
    EXPECT_FLOAT_EQ(velmark->loyalty, 1.0f);
    EXPECT_FLOAT_EQ(velmark->prodefficiency, 0.8f);
    // This field held a text handle before validation and holds a letter mask afterwards, so it
    // must not be read as text from here on. Ostra's field was never given letters and ends as 1.
    EXPECT_EQ(velmark->worldavail, 0xAu);
    EXPECT_EQ(velmark->armsavail, 0xFFFFFFFFu);
    EXPECT_EQ(ostra->armsavail, 1u);
    EXPECT_FLOAT_EQ(ostra->gdpc, 50.0f);
    EXPECT_FLOAT_EQ(ostra->loyalty, 0.5f);
    EXPECT_FLOAT_EQ(ostra->prodefficiency, 0.9f);
    EXPECT_EQ(velmark->index, 1);
    EXPECT_TRUE(velmark->simulated.relations[ostra->index].flags & kRelationWarOnIncursion);
    EXPECT_FALSE(velmark->simulated.relations[velmark->index].flags & kRelationWarOnIncursion);
    EXPECT_EQ(velmark->simulated.flags & 0xFA0u, 0x800u);   // the new-game bits stay in the policy word
    EXPECT_EQ(velmark->simulated.policyFlags, 0x1A0u);
    // The comparison covers the whole block byte for byte, so a default written to one copy and
    // not to the other fails here even if no line above names the field.
    EXPECT_EQ(std::memcmp(&velmark->immediate, &velmark->simulated, sizeof(RegionBlock)), 0);
    EXPECT_EQ(world_->region(0)->status, kRegionWorld);

    // Products: the stock grows from the production per person and one seventh of every
    // region's stock goes to the world entity; unset policies take the market's figures.
    const float velmarkGrain = 100.0f + 4.0f * 2e6f * 5.0f / 730.0f;
    // The 4 equals the per-person minimum of 1 plus the maximum of 3, and 730 is twice 365.
    // Velmark comes to about 54,894 and Ostra to 27,397, so the world entity gets about 11,756.
    // Velmark's expected stock is not lowered by its seventh: the share is added to the world's
    // stock, not moved.
    const float ostraGrain = 4.0f * 1e6f * 5.0f / 730.0f;
    EXPECT_NEAR(velmark->products[0].stock, velmarkGrain, 1.0f);
    EXPECT_NEAR(world_->region(0)->products[0].stock, (velmarkGrain + ostraGrain) / 7.0f, 1.0f);
    const ProductPolicy& policy = velmark->simulated.products[0];
    EXPECT_FLOAT_EQ(policy.priceSetting, 1.0f);
    EXPECT_FLOAT_EQ(policy.purchaseOrderPriceLimit, 20.0f);
    EXPECT_FLOAT_EQ(policy.importPriceLimit, 6.0f);
    EXPECT_FLOAT_EQ(policy.salesSetting, 5.0f);
    EXPECT_FLOAT_EQ(policy.policyShareBase, 0.8f);
    EXPECT_FLOAT_EQ(velmark->products[0].domesticPrice, 2.0f);
    EXPECT_FLOAT_EQ(velmark->products[0].salesSettingCopy, 5.0f);

    // Social values, spending and revenue rates.
    EXPECT_FLOAT_EQ(velmark->work.socialQuality[0], 0.3f);
    EXPECT_FLOAT_EQ(velmark->work.socialQuality[1], 0.8f);
    EXPECT_FLOAT_EQ(velmark->simulated.socialSpending[0], 0.3f);
    EXPECT_FLOAT_EQ(velmark->simulated.socialSpending[1], 0.8f);
    EXPECT_FLOAT_EQ(velmark->simulated.taxRates[0], 0.325f);
    EXPECT_FLOAT_EQ(velmark->simulated.taxRates[1], 0.2f);
    EXPECT_FLOAT_EQ(velmark->simulated.taxRates[6], 0.04f);
    EXPECT_FLOAT_EQ(velmark->simulated.milspendsalary, 1.0f);
    EXPECT_FLOAT_EQ(velmark->simulated.researchSpending[2], 1.0f);
    // The two words differ only in the top bit, 0x80000000. The units test below expects the same
    // pair in a unit's simulated and view orders.
    EXPECT_EQ(velmark->simulated.unitSettings[0], 0x80021145u);
    EXPECT_EQ(velmark->simulated.unitSettings[1], 0x21145u);

    // Standing: the treaty integrity and the diplomatic rating start 0.2 above the world
    // integrity (at most 1), and the credit limit follows from them.
    EXPECT_FLOAT_EQ(velmark->treatyintegrity, 1.0f);
    EXPECT_FLOAT_EQ(ostra->treatyintegrity, 0.5f);
    EXPECT_FLOAT_EQ(velmark->diplomaticRating, 1.0f);
    EXPECT_FLOAT_EQ(ostra->diplomaticRating, 0.5f);
    EXPECT_FLOAT_EQ(velmark->creditLimit(), 0.5f * 0.9f * 6e9f * 0.005f * 2.0f);   // no debt: 27 M

    // Shared influence kind 3: 0.5 x -0.8 moves the attitudes; Ostra's low integrity adds
    // grievance; the regard of -0.27 opens only the first passage set.
    EXPECT_FLOAT_EQ(velmark->regard[ostra->index], -0.4f * 0.6666667f);
    EXPECT_FLOAT_EQ(velmark->trust[ostra->index], -0.2f);
    EXPECT_FLOAT_EQ(velmark->grievance[ostra->index], 0.05f + 0.4f);
    EXPECT_TRUE(velmark->work.passage[0].has(ostra->index));
    EXPECT_FALSE(velmark->work.passage[1].has(ostra->index));
    for (const RegionSet& set : velmark->work.passage)
        EXPECT_TRUE(set.has(velmark->index) && set.has(0));

    const std::string log = logText();
    EXPECT_NE(log.find("DKLOG: Region (Velmark / 5) has no gdp/c entry!\n"), std::string::npos);
    EXPECT_EQ(log.find("Ostra"), std::string::npos);
}

// Odd columns sit half a hex lower than even ones. The neighbours of (3, 2) beside it are
// therefore in rows 2 and 3, while those of (0, 3) are in rows 2 and 3 because an even column
// looks one row up. With wrapping, column 0 also touches column 5, which adds (5, 2) and (5, 3) in
// the second case.
TEST_F(Validation, CoastalWaterNextToLand)
{
    struct Case {
        bool wraps;
        std::set<std::pair<int, int>> land;
        std::set<std::pair<int, int>> coastal;
    };
    const Case cases[] = {
        // (0, 0) touches the land at (1, 0) but never counts; the lake-side ring of (3, 2).
        {false, {{1, 0}, {3, 2}}, {{2, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}, {3, 1}, {4, 2}, {2, 3}, {3, 3}, {4, 3}}},
        {true, {{0, 3}}, {{5, 2}, {0, 2}, {1, 2}, {5, 3}, {0, 4}, {1, 3}}},
        {false, {{0, 3}}, {{0, 2}, {1, 2}, {0, 4}, {1, 3}}},
    };
    for (const Case& c : cases) {
        // Rebuilding the map clears the coastal bits of the case before, which would otherwise
        // show up as false hits.
        setMap(6, 5, c.wraps);
        for (const auto& [x, y] : c.land)
            world_->hexAt(x, y)->terrain = kLand;
        validateWorldAtStart(*world_, false, options_);
        // Every hex is compared, so land and open water must have the bit clear, not just coastal
        // water have it set.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ((world_->hexAt(x, y)->unitBits & 0x20) != 0, c.coastal.count({x, y}) == 1)
                    << "wraps " << c.wraps << " hex " << x << "," << y;
    }
}

// The map stores a region number as a low byte plus a hundreds count in unitBits: 42 with a count
// of 1 is region 142, which has index 2. A number that matches no region becomes 0, and the
// hundreds are cleared once used. The hex with owner 3 and no hundreds becomes index 1.
TEST_F(Validation, MapRegionNumbersBecomeIndices)
{
    addRegion(3, "Tessaly");
    Region* harrow = addRegion(142, "Harrow");
    world_->rebuildRegionIndex();
    ASSERT_EQ(harrow->index, 2);
    Hex* hex = world_->hexAt(2, 2);
    hex->terrain = kLand;
    hex->owner = 42;
    hex->secondRegion = 3;   // shares the hundreds byte: 103, not a region
    hex->unitBits = 1;
    Hex* low = world_->hexAt(4, 1);
    low->terrain = kLand;
    low->owner = 3;

    // Keeps the bytes as they were before conversion, for the resumed run below. Converting twice
    // would be wrong, because an index such as 2 would then be looked up as region number 2.
    Hex resumed = *hex;
    validateWorldAtStart(*world_, true, options_);
    EXPECT_EQ(hex->owner, 2);
    EXPECT_EQ(hex->secondRegion, 0);
    EXPECT_EQ(hex->unitBits, 0);
    EXPECT_EQ(low->owner, 1);

    // A resumed game keeps the bytes as they stand.
    *hex = resumed;
    validateWorldAtStart(*world_, false, options_);
    EXPECT_EQ(hex->owner, 42);
    EXPECT_EQ(hex->unitBits, 1);
}

// Runs the same four units through a running game and through the map editor. In both, bad units
// are flagged as removed; only the editor also takes them off the unit list. The rifles are the
// counterexample: they have no position either, but are moved to the capital and kept.
TEST_F(Validation, BadUnitsAreLoggedAndRemovedInTheEditor)
{
    Region* velmark = addRegion(5, "Velmark");
    world_->rebuildRegionIndex();
    velmark->simulated.capitalx = 3;
    velmark->simulated.capitaly = 2;
    defineType(20, "Rifles", 0, 0);      // kept off the map: movement kind 0
    defineType(21, "Scouts", 0, 1);      // movement kind 1: no base without a unit to join
    defineType(22, "Fort", 0x1, 6);      // stands on the map

    for (const uint32_t mode : {kAppGameRunning, kAppMapEditor}) {
        gGameApp.mode = mode;
        CUnitList& missingType = addUnit(500, "Lost Legion");
        missingType.owner = 5;
        CUnitList& fortAtNowhere = addUnit(22, "Old Fort");
        CUnitList& rifles = addUnit(20, "First Rifles");
        rifles.owner = 5;
        CUnitList& scouts = addUnit(21, "Hill Scouts");
        scouts.owner = 5;

        validateWorldAtStart(*world_, true, options_);

        // The type is reset to 0 before the message is written, so the log below shows #0 for this
        // unit and not the 500 it was created with.
        EXPECT_EQ(missingType.unitType, 0);
        EXPECT_TRUE(missingType.stateFlags & kUnitRemoved);
        EXPECT_TRUE(fortAtNowhere.stateFlags & kUnitRemoved);
        EXPECT_EQ(rifles.position, packHex(3, 2));
        EXPECT_FALSE(rifles.stateFlags & kUnitRemoved);
        EXPECT_TRUE(scouts.stateFlags & kUnitRemoved);
        bool listed = false;
        for (CLListItem* item = world_->units.first; item; item = item->next)
            listed = listed || item == &missingType;
        EXPECT_EQ(listed, mode != kAppMapEditor) << mode;
        // Empties the list between the two modes; otherwise the units of the first round would be
        // validated again in the second.
        clearListHead(world_->units);
    }
    const std::string log = logText();
    EXPECT_NE(log.find("DKLOG: Unit (Lost Legion) has bad Units/Equipment Entry (#0)\n"), std::string::npos);
    EXPECT_NE(log.find("DKLOG: Unit (Old Fort) has bad Units/Equipment Entry (#22)\n"), std::string::npos);
    EXPECT_NE(log.find("DKLOG: Unit (Hill Scouts) has No Base in Region Velmark!\n"), std::string::npos);
    EXPECT_EQ(log.find("First Rifles"), std::string::npos);
}

// Covers the separate ways a region comes to know something: by year and starting flag, from the
// scenario lists, as a prerequisite of a listed technology or a known design, and by matching
// letters. Technology 3 is reached only through technology 4, and technology 5 only through design
// 30.
TEST_F(Validation, TechnologiesAndDesignsFromYearAndScenarioLists)
{
    Region* velmark = addRegion(5, "Velmark");
    velmark->techlevel = 200.0f;   // known up to year byte 185
    replaceRecordText(velmark->worldavail, "AC");
    world_->rebuildRegionIndex();
    const unsigned r = velmark->index;

    world_->technologies.assign(6, Technology{});
    auto tech = [&](int n, uint8_t era, uint32_t flags, int16_t prerequisite) {
        Technology& t = world_->technologies[n];
        t.level = 1;
        t.era = era;
        t.flags = flags;
        t.prerequisites[0] = prerequisite;
    };
    tech(1, 185, 0x2, 0);   // old enough
    tech(2, 186, 0x2, 0);   // too new
    tech(3, 100, 0x0, 0);   // old, but not marked to start known
    tech(4, 190, 0x0, 3);   // from the scenario list, with its prerequisite
    tech(5, 190, 0x0, 0);   // rests under a known design

    defineType(30, "Lancer", 0, 0).prerequisiteTechs[0] = 5;
    // Velmark's "AC" is the mask 0xA. Letter C is bit 3, which is in it, so design 31 becomes
    // known; letter B is bit 2, which is not, so design 32 stays unknown although the rest of the
    // two records is alike.
    for (const auto& [number, letters] : {std::pair{31, "C"}, std::pair{32, "B"}}) {
        UnitType& type = defineType(number, "Militia", 0, 0);
        type.flags2 = 0x2000000;
        type.col6 = 180;
        replaceRecordText(type.allowedRegions, letters);
    }
    defineType(33, "Depot", 0x1, 6);

    ScenarioTables& tables = scenarioTables();
    // Each row is a region number and a technology. The table has six entries, so 99 is out of
    // range, and 0 is refused too; both are logged. The row for region 999, which is not in this
    // world, is passed over without a message.
    tables.regionTechs = {{5, 4}, {5, 0}, {5, 99}, {999, 2}};
    tables.regionUnitDesigns = {{5, 30}, {5, 22000}, {999, 31}};

    ASSERT_EQ(validateWorldAtStart(*world_, true, options_), S_OK);

    const bool knownTech[6] = {false, true, false, true, true, true};
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(world_->technologies[n].knownBy.has(r), knownTech[n]) << "technology " << n;
    const std::pair<int, bool> knownDesign[] = {{30, true}, {31, true}, {32, false}, {33, true}};
    // The set is packed eight regions to a byte: the index divided by 8 picks the byte and the
    // remainder picks the bit, so index 1 is bit 1 of byte 0.
    for (const auto& [number, known] : knownDesign)
        EXPECT_EQ(((world_->unitTypes[number].knownBy[r >> 3] >> (r & 7)) & 1) != 0, known) << "design " << number;

    const std::string log = logText();
    EXPECT_NE(log.find("DKLOG: Region 5: technology 0 is not in the technology table\n"), std::string::npos);
    EXPECT_NE(log.find("DKLOG: Region 5: technology 99 is not in the technology table\n"), std::string::npos);
    EXPECT_NE(log.find("DKLOG: Region 5: unit design 22000 is not in the unit-type table\n"), std::string::npos);
    EXPECT_EQ(log.find("999"), std::string::npos);
}

// Puts units of one region through owner conversion, strength, numbering, placement and settlement
// sizing in a single run. The order of creation matters: serials are handed out along the unit
// list, and the rifles have to be placed before the odd legion can join them.
TEST_F(Validation, UnitsStartWithOwnersStrengthSerialsCountsAndSettlementSizes)
{
    addRegion(3, "Tessaly");
    Region* harrow = addRegion(142, "Harrow");
    world_->rebuildRegionIndex();
    harrow->simulated.capitalx = 3;
    harrow->simulated.capitaly = 2;
    // The counter holds the last serial used, not the next one. The first rifles therefore get 7
    // and the scouts 8, while the second rifles keep their own 3 without moving the counter.
    harrow->unitClassSerial[4] = 6;
    defineType(20, "Rifles", 0, 0).classByte = 4;   // numbered in class 4
    world_->unitTypes[20].unitCategory = 1;
    // Another category of the same class (its name carries the same class word): numbered on
    // in that class, not from 1 again.
    defineType(23, "Scouts", 0, 0).classByte = 4;
    world_->unitTypes[23].unitCategory = 2;
    UnitType& missile = defineType(21, "Rocket", 0x2, 0);
    missile.flags2 = 0x80000;
    defineType(22, "Odd Legion", 0, 0).classByte = 40;   // beyond the serial counters
    const float thresholds[] = {1.0f, 5.0f, 50.0f};
    // Types 21701 to 21703 get the thresholds 1, 5 and 50; the others, 21700 included, get one
    // that no population here can meet. The town's 6000 people count as 6, so 21702 is the last
    // size reached. The unit on the capital's hex becomes 21710 whatever its threshold.
    for (int n = 21700; n <= 21710; ++n)
        defineType(n, "Town", 0x1, 6).sizeThreshold = n > 21700 && n < 21704 ? thresholds[n - 21701] : 1e9f;
    world_->unitTypes[21700].flags2 = 0x40;
    world_->hexAt(4, 3)->value = encodeHexPopulation(6000);

    auto ownedBy142 = [&](CUnitList& unit) -> CUnitList& {
        unit.owner = 42;
        unit.rest[20] = 1;   // the hundreds of region number 142
        return unit;
    };
    CUnitList& rifles = ownedBy142(addUnit(20, "First Rifles"));
    rifles.experience = 0.3f;
    rifles.condition = 1.0f;
    rifles.condition2 = 0.5f;
    rifles.wear = 0.5f;
    const float items = 10.0f;
    // The item count lives as a float inside a raw byte array. Copying the bytes avoids an access
    // through a wrongly typed or misaligned pointer.
    std::memcpy(rifles.rest + 140, &items, sizeof items);
    CUnitList& reserve = ownedBy142(addUnit(20, "Second Rifles"));
    reserve.serial = 3;
    reserve.simOrder.statusBits = 1;
    CUnitList& scouts = ownedBy142(addUnit(23, "Scouts"));
    CUnitList& rocket = ownedBy142(addUnit(21, "Rocket Battery"));
    CUnitList& odd = ownedBy142(addUnit(22, "Odd Legion"));
    CUnitList& town = ownedBy142(addUnit(21700, "Ashby", packHex(4, 3)));
    CUnitList& capital = ownedBy142(addUnit(21700, "Harrowgate", packHex(3, 2)));

    ASSERT_EQ(validateWorldAtStart(*world_, true, options_), S_OK);

    EXPECT_EQ(rifles.owner, harrow->index);
    // Works out to 3.5 x 1.265, about 4.427; the effective strength is 51 percent of that, about
    // 2.258.
    const float strength = 0.5f * 10.0f * 0.7f * std::sqrt(2.0f * 0.8f);
    EXPECT_FLOAT_EQ(rifles.strength, strength);
    EXPECT_FLOAT_EQ(rifles.effectiveStrength, strength * 0.51f);
    EXPECT_EQ(rifles.serial, 7);
    EXPECT_EQ(reserve.serial, 3);
    EXPECT_EQ(scouts.serial, 8);
    EXPECT_EQ(harrow->unitClassSerial[4], 8);
    // Entry 2 stays 0 although the scouts are of category 2: serials are counted by class byte,
    // not by category.
    EXPECT_EQ(harrow->unitClassSerial[2], 0);
    // Without a position the first rifles go to the capital (the region has no land unit on
    // the map yet); the odd legion, also without one, joins them there in reserve.
    EXPECT_EQ(rifles.position, packHex(3, 2));
    EXPECT_EQ(rifles.simOrder.statusBits & 1, 0u);
    EXPECT_EQ(rifles.simOrder.optionFlags, 0x80021145u);
    EXPECT_EQ(rifles.viewOrder.settings, 0x21145u);
    EXPECT_EQ(odd.position, packHex(3, 2));
    EXPECT_EQ(odd.simOrder.statusBits & 1, 1u);
    EXPECT_EQ(harrow->unitsPerCategory[0], 1);       // the first rifles
    EXPECT_EQ(harrow->work.unitClassCounts[0], 3);   // the second rifles, the scouts and the odd legion
    // A missile aboard nothing waits in reserve, in its missile mode, and is not counted.
    EXPECT_EQ(rocket.simOrder.statusBits & 1, 1u);
    EXPECT_EQ(rocket.viewOrder.statusBits & 1, 1u);
    EXPECT_EQ(rocket.simOrder.optionFlags, 0x80021145u | 0x2000u);
    EXPECT_EQ(odd.serial, 0);
    // 6000 people meet the thresholds 1 and 5 (in thousands) but not 50.
    EXPECT_EQ(town.unitType, 21702);
    EXPECT_EQ(capital.unitType, 21710);
    for (const uint32_t word : town.scheduleWords)
        EXPECT_EQ(word, 0xFFFFFFFFu);

    const std::string log = logText();
    EXPECT_NE(log.find("DKLOG: Unit (Odd Legion) has class 40 beyond the serial counters\n"), std::string::npos);
}

} // namespace
