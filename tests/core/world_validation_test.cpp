// The start-of-game validation: region defaults, region letters, map region numbers,
// coastal water and bad units.
#include "core/world_validation.h"

#include <gtest/gtest.h>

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
#include "core/unit_record.h"
#include "core/world.h"
#include "nation/region.h"
#include "platform/floatmode.h"
#include "screens/game_app.h"
#include "screens/game_options.h"

namespace fs = std::filesystem;

namespace {

// Indices into terrainTypes. What makes kWater water is flag 0x1, set on its entry in SetUp; the
// entry for kLand is left as allocated.
constexpr uint8_t kLand = 0, kWater = 1;

// Gives a test a fresh world with a 6 by 5 map of water and a log file in its own folder. Tests
// add regions, units and land, call validateWorldAtStart, then look at the records and the log.
// The log settings and the application mode are globals, so TearDown has to put them back.
class Validation : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::forceFloatMode();
        // A writable array, because mkdtemp replaces the X letters in place with the name it
        // created.
        char pattern[] = "/tmp/dunmark-validation-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::snprintf(gAppWindow.logFileName, sizeof gAppWindow.logFileName, "%s", (root_ / "session.log").c_str());
        gAppWindow.logEnabled = 1;
        gAppWindow.logStartFresh = 1;
        gGameApp.mode = kAppGameRunning;

        world_ = std::make_unique<World>();
        // Comes before the terrain types are written and setMap fills in the header and hexes.
        world_->allocateForMap();
        world_->terrainTypes[kWater].terrainFlags = 0x1;
        setMap(6, 5, false);
    }
    void TearDown() override
    {
        world_.reset();
        // The log is closed before its name is cleared and its folder deleted.
        closeLogFile(gAppWindow);
        gAppWindow.logEnabled = 0;
        gAppWindow.logFileName[0] = '\0';
        gGameApp.mode = kAppMenus;
        std::error_code ec;
        // With an error code, a failed removal does not throw out of TearDown.
        fs::remove_all(root_, ec);
    }
    // Sizes and hexes are set together so that hexCount matches the vector. Assigning fresh hexes
    // also clears land and coastal bits left by an earlier case.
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
    // Returns the region with its map number only; tests that use its index call
    // rebuildRegionIndex after adding the last region.
    Region* addRegion(int id, const char* name, uint32_t status = kRegionComputer)
    {
        Region* region = world_->obtainRegion(id);
        region->status = status;
        region->regionname = newRecordText(name);
        return region;
    }
    // The world owns the unit and the list merely links it, so the returned reference stays usable
    // after validation unlinks the unit. Ids start at 1, from the count of units stored so far.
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
    void defineType(int number, const char* name, uint32_t flags, uint8_t kind)
    {
        UnitType& type = world_->unitTypes[number];
        type.name = newRecordText(name);
        type.col13 = 10;
        type.flags = flags;
        type.extra9 = kind;
    }
    // Closing the log first puts its pending lines in the file, so this is called after the last
    // validation of a test.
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

// A letter sets the bit of its distance from '@': "AC" is bits 1 and 3, 0xA, and '_' reaches bit
// 31. A '*' at any place sets the whole word. When no bit is set, as for an empty or null text,
// the result is 1.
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

// Velmark lacks its economic values and must get defaults; Ostra has them and must keep them,
// which also keeps it out of the log.
TEST_F(Validation, RegionStartingEconomyAndMissingGdpPerHead)
{
    const float reference = 3000.0f;
    // The reference GDP per head is a float at byte 4 of the market data, copied in as bytes.
    std::memcpy(world_->worldMarket() + 4, &reference, sizeof reference);
    Region* velmark = addRegion(5, "Velmark");
    velmark->refpopulation = 2.0f;
    velmark->treasury = 100.0f;
    replaceRecordText(velmark->worldavail, "AC");
    replaceRecordText(velmark->armsavail, "*");
    Region* ostra = addRegion(7, "Ostra");
    ostra->gdpc = 50.0f;
    ostra->loyalty = 0.5f;
    ostra->prodefficiency = 0.9f;
    ostra->refpopulation = 1.0f;
    world_->rebuildRegionIndex();
    // Starting from all ones makes the bits that validation clears stand out, here and in
    // ruleFlags.
    options_.flags3 = 0xFFFFFFFFu;
    world_->setup.head.ruleFlags = 0xFFFFFFFFu;

    ASSERT_EQ(validateWorldAtStart(*world_, true, options_), S_OK);

    EXPECT_EQ(options_.flags3, 0xFFFFFFFFu & ~(0x8u | 0x10u | 0x20u | 0x8000000u));
    EXPECT_EQ(world_->setup.head.ruleFlags, ~0x40u);
    // The population is entered in millions: 2.0 becomes 2e6. Times the reference 3000 that is a
    // GDP of 6e9, and 2 percent of it, 1.2e8, is added to the treasury.
    EXPECT_FLOAT_EQ(velmark->refpopulation, 2e6f);
    EXPECT_FLOAT_EQ(velmark->gdpc, 3000.0f);
    EXPECT_FLOAT_EQ(velmark->gdp, 6e9f);
    EXPECT_FLOAT_EQ(velmark->treasury, 100.0f + 1.2e8f);
    EXPECT_FLOAT_EQ(velmark->loyalty, 1.0f);
    EXPECT_FLOAT_EQ(velmark->prodefficiency, 0.8f);
    EXPECT_EQ(velmark->worldavail, 0xAu);
    EXPECT_EQ(velmark->armsavail, 0xFFFFFFFFu);
    EXPECT_EQ(ostra->armsavail, 1u);
    EXPECT_FLOAT_EQ(ostra->gdpc, 50.0f);
    EXPECT_FLOAT_EQ(ostra->loyalty, 0.5f);
    EXPECT_FLOAT_EQ(ostra->prodefficiency, 0.9f);
    EXPECT_EQ(velmark->index, 1);
    // The flag is set toward another region but not in a region's relation with itself.
    EXPECT_TRUE(velmark->simulated.relations[ostra->index].flags & kRelationWarOnIncursion);
    EXPECT_FALSE(velmark->simulated.relations[velmark->index].flags & kRelationWarOnIncursion);
    EXPECT_EQ(velmark->simulated.flags & 0xF00u, 0x800u);
    EXPECT_EQ(velmark->simulated.policyFlags, 0x1A0u);
    // The immediate block must equal the simulated one byte for byte, so defaults put into one
    // have to reach the other.
    EXPECT_EQ(std::memcmp(&velmark->immediate, &velmark->simulated, sizeof(RegionBlock)), 0);
    EXPECT_EQ(world_->region(0)->status, kRegionWorld);

    const std::string log = logText();
    EXPECT_NE(log.find("DKLOG: Region (Velmark / 5) has no gdp/c entry!\n"), std::string::npos);
    EXPECT_EQ(log.find("Ostra"), std::string::npos);
}

// Columns are staggered: land in odd column 3 at row 2 touches rows 2 and 3 of its side columns,
// land in even column 0 at row 3 touches rows 2 and 3. With wrapping, (0, 3) also reaches (5, 2)
// and (5, 3); without it those two drop out.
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
        setMap(6, 5, c.wraps);
        for (const auto& [x, y] : c.land)
            world_->hexAt(x, y)->terrain = kLand;
        // Passing false shows that coastal water is marked for a resumed game too.
        validateWorldAtStart(*world_, false, options_);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ((world_->hexAt(x, y)->unitBits & 0x20) != 0, c.coastal.count({x, y}) == 1)
                    << "wraps " << c.wraps << " hex " << x << "," << y;
    }
}

// On a new map a hex holds the low part of a region's number in owner and the hundreds in
// unitBits: 42 with 1 means 142. Validation replaces it by the region's index, here 2, turns an
// unknown number into 0 and clears the hundreds.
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

    // Taken before validation, since the first call overwrites the hex that the resumed case
    // needs.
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

// Runs the same four units in a running game and in the editor. Both flag the bad ones as removed,
// but only the editor also takes them off the unit list.
TEST_F(Validation, BadUnitsAreLoggedAndRemovedInTheEditor)
{
    Region* velmark = addRegion(5, "Velmark");
    world_->rebuildRegionIndex();
    // The capital is where the Rifles end up, as they have no position of their own.
    velmark->simulated.capitalx = 3;
    velmark->simulated.capitaly = 2;
    defineType(20, "Rifles", 0, 0);      // kept off the map: movement kind 0
    defineType(21, "Scouts", 0, 1);      // movement kind 1: no base without a unit to join
    defineType(22, "Fort", 0x1, 6);      // stands on the map

    for (const uint32_t mode : {kAppGameRunning, kAppMapEditor}) {
        gGameApp.mode = mode;
        // Type 500 is not defined, so validation resets it to 0, which is why the log names entry
        // #0.
        CUnitList& missingType = addUnit(500, "Lost Legion");
        missingType.owner = 5;
        CUnitList& fortAtNowhere = addUnit(22, "Old Fort");
        CUnitList& rifles = addUnit(20, "First Rifles");
        rifles.owner = 5;
        CUnitList& scouts = addUnit(21, "Hill Scouts");
        scouts.owner = 5;

        validateWorldAtStart(*world_, true, options_);

        EXPECT_EQ(missingType.unitType, 0);
        EXPECT_TRUE(missingType.stateFlags & kUnitRemoved);
        EXPECT_TRUE(fortAtNowhere.stateFlags & kUnitRemoved);
        EXPECT_EQ(rifles.position, packHex(3, 2));
        EXPECT_FALSE(rifles.stateFlags & kUnitRemoved);
        EXPECT_TRUE(scouts.stateFlags & kUnitRemoved);
        bool listed = false;
        // Compares addresses, since a unit can be flagged as removed and still be linked.
        for (CLListItem* item = world_->units.first; item; item = item->next)
            listed = listed || item == &missingType;
        EXPECT_EQ(listed, mode != kAppMapEditor) << mode;
        // Empties the list so that the second mode starts without the first mode's units; the
        // world still stores those.
        clearListHead(world_->units);
    }
    const std::string log = logText();
    EXPECT_NE(log.find("DKLOG: Unit (Lost Legion) has bad Units/Equipment Entry (#0)\n"), std::string::npos);
    EXPECT_NE(log.find("DKLOG: Unit (Old Fort) has bad Units/Equipment Entry (#22)\n"), std::string::npos);
    EXPECT_NE(log.find("DKLOG: Unit (Hill Scouts) has No Base in Region Velmark!\n"), std::string::npos);
    EXPECT_EQ(log.find("First Rifles"), std::string::npos);
}

} // namespace
