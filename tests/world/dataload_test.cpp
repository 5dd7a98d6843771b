// The record dispatcher: row refusals, the unit and terrain tables, the options file,
// screen and hot-key records, GUI translation, and malformed files.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "military/unit_types.h"
#include "world/dataload.h"
#include "world/user_files.h"
#include "core/calendar.h"
#include "core/record_text.h"
#include "world/scenario.h"
#include "core/schema.h"
#include "world/unit_record.h"
#include "core/textdb.h"
#include "world/game_setup.h"
#include "world/world.h"
#include "world/unit_types.h"
#include "display/hotkeys.h"
#include "military/order_types.h"
#include "military/training.h"
#include "military/unit_meshes.h"
#include "nation/cabinet.h"
#include "world/people.h"
#include "world/region.h"
#include "nation/scenario_events.h"
#include "nation/treaty_kinds.h"
#include "nation/world_market.h"
#include "display/screen_defs.h"
#include "platform/files.h"
#include "world/game_options.h"
#include "screens/menu_map.h"
#include "screens/tips.h"
#include "screens/tutorial.h"

namespace {

// A game folder in a temporary place with the type tables and options bound.
class DataLoad : public ::testing::Test {
protected:
    // Each test gets its own game folder, and the loader's global targets are pointed at tables
    // the fixture owns. The last target stays null here, so a test that loads world sections must
    // first set gLoaderTargets.world.
    void SetUp() override
    {
        // Floats written as "%f" read back to the same bits only when rounding to nearest;
        // tests run before this one may have left the simulation's truncating mode set.
        std::fesetround(FE_TONEAREST);
        // The process id and the test name together keep test processes running at the same time
        // from writing into one folder and reading each other's files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("dataload_test_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_ / "INI");
        plat::setGameFolder(folder_);
        // make_unique on an array value-initializes it, so the slots start zeroed. The tests rely
        // on this when they prove that a refused row left its slot untouched.
        units_ = std::make_unique<UnitType[]>(kUnitTypeSlots);
        terrain_ = std::make_unique<TerrainType[]>(kTerrainTypeSlots);
        options_.setDefaults();
        // These are raw pointers: the loader writes straight into the fixture's members and owns
        // none of them.
        gLoaderTargets = LoaderTargets{units_.get(), terrain_.get(), &terrainCount_, &options_, nullptr};
    }
    // The targets are cleared here because the fixture's members are destroyed after TearDown; the
    // global would otherwise point at freed tables when the next test starts.
    void TearDown() override
    {
        gLoaderTargets = LoaderTargets{};
        std::filesystem::remove_all(folder_);
    }

    // Binary mode keeps the \r\n endings and zero bytes of the test text as given. The stream is a
    // temporary, so it is flushed and closed at the end of the statement, before any loader opens
    // the file.
    void writeIni(const std::string& name, const std::string& text)
    {
        std::ofstream(folder_ / "INI" / (name + ".CSV"), std::ios::binary) << text;
    }
    // Every call overwrites the same T.CSV, but the bound tables are not reset between calls. What
    // one load put in a record stays there for the next unless a row replaces it.
    HRESULT load(const std::string& text)
    {
        writeIni("T", text);
        return openDataFile(".CSV", "T");
    }

    std::filesystem::path folder_;
    std::unique_ptr<UnitType[]> units_;
    std::unique_ptr<TerrainType[]> terrain_;
    // Written by the loader through the pointer in gLoaderTargets, not by the fixture.
    int32_t terrainCount_ = 0;
    GameOptions options_{};
};

const char* text(TextHandle h)
{
    // A handle without text becomes a visible marker, so a missing text fails a comparison with a
    // readable message instead of a null pointer.
    const char* t = recordText(h);
    return t != nullptr ? t : "<none>";
}

// Values a UNITS column holds (most hold one).
int unitsColumnValues(int column)
{
    // A column here is a logical one that may span several comma-separated values. The counts must
    // match the loader's, or every later value in a built row shifts. The extra values come to 3 +
    // 8 + 9 + 5 = 25, so the 107 columns take 132 values after the type number.
    switch (column) {
    case 21: case 22: case 104: return 2;
    case 35: return 9;
    case 36: case 37: case 107: return 4;
    case 106: return 6;
    default: return 1;
    }
}

// A UNITS row of 107 columns, all 0 but the first value of one.
std::string unitsRow(int type, int column, const std::string& value)
{
    // The type number is column 0 and the loop starts at column 1, the name. In a column of
    // several values just the first gets the test value: column 35 with "3" is written as 3
    // followed by eight zeros.
    std::string row = std::to_string(type);
    for (int c = 1; c <= 107; ++c)
        for (int k = 0; k < unitsColumnValues(c); ++k)
            row += ", " + (c == column && k == 0 ? value : std::string("0"));
    return row + "\r\n";
}

// The table has slots 0 to 21999, but type 0 is refused as well, so the accepted numbers are 1 to
// 21999.
TEST_F(DataLoad, UnitTypeNumbersOutsideTheTableAreRefused)
{
    // A refused row does not fail the file: the load still returns S_OK and the good rows after
    // the bad ones are taken. Reading ends at the END section, so the row for type 18 never
    // arrives.
    ASSERT_EQ(load("&&UNITS\t0, \r\n"
                   "0, Zero\r\n"
                   "22000, Big\r\n"
                   "-5, Negative\r\n"
                   "21999, Last\r\n"
                   "17, First, 3\r\n"
                   "17, Again\r\n"
                   "&&END\t0, \r\n"
                   "18, AfterEnd\r\n"),
              S_OK);
    EXPECT_STREQ(text(units_[21999].name), "Last");
    EXPECT_STREQ(text(units_[17].name), "Again");
    EXPECT_EQ(units_[17].unitCategory, 0);   // a repeated row replaces the whole record
    // Slot 5 is checked because a type of -5 must not land there with its sign dropped, and slot
    // 18 because its row follows the END section.
    EXPECT_EQ(units_[0].name, 0u);
    EXPECT_EQ(units_[5].name, 0u);
    EXPECT_EQ(units_[18].name, 0u);
}

// The defence rows: the four class masks, and each named facility type's class bits, Z, A and D
// (column 107) and defence mask (column 101); a type that is not in the table, or a row
// before its UNITS row, is refused, and a mask wider than a byte keeps its low byte.
TEST_F(DataLoad, DefenceRowsFillTheClassMasksAndTheTypesDefenceColumns)
{
    // The values after type 21801 are class bits 4, zone 0, area 3, point 4 and mask 10. Type
    // 21900 lies inside the table but has no UNITS row, and 22000 is one past the last slot, so
    // the two refusals come from different checks.
    ASSERT_EQ(load("&&UNITS\t0, \r\n"
                   "21801, Airfield\r\n"
                   "&&DEFCLASSES\t0, \r\n"
                   "0x1, 0x2, 0x104, 0x8\r\n"
                   "&&UNITDEFENCE\t0, \r\n"
                   "21801, 4, 0, 3, 4, 10\r\n"
                   "21900, 4, 0, 1, 1, 1\r\n"
                   "22000, 4, 0, 1, 1, 1\r\n"
                   "&&END\t0, \r\n"),
              S_OK);
    EXPECT_EQ(gDefenceClassMasks[0], 0x1);
    // The row gave 0x104 for this class; dropping everything above the low byte leaves 0x4.
    EXPECT_EQ(gDefenceClassMasks[2], 0x4);
    EXPECT_EQ(gDefenceClassMasks[3], 0x8);
    const UnitType& t = units_[21801];
    EXPECT_EQ(typeDefenceClassBits(t), kDefenceFacilityBit);
    EXPECT_EQ(typeDefenceZone(t), 0);
    EXPECT_EQ(typeDefenceArea(t), 3);
    EXPECT_EQ(typeDefencePoint(t), 4);
    EXPECT_EQ(typeDefenceMask(t), 10);
    // A refused defence row must not create the type as a side effect, so both its name and its
    // defence columns have to be empty.
    EXPECT_EQ(units_[21900].name, 0u);
    EXPECT_EQ(typeDefencePoint(units_[21900]), 0);
    // The class masks are a global outside gLoaderTargets, which TearDown does not reset. Without
    // this line they would carry over into later tests.
    std::fill(std::begin(gDefenceClassMasks), std::end(gDefenceClassMasks), uint8_t(0));
}

TEST_F(DataLoad, UnitsColumnsLandAtTheirOffsets)
{
    // Each case names a column, the text put there, and the byte offset, width and raw value
    // expected in the record. Reading raw bytes pins the record's layout as well as the parsing.
    struct Case { int column; const char* value; size_t offset; size_t width; uint32_t expect; };
    // Float columns are compared by their bits: "2.5" is 0x40200000 and "0.5" is 0x3F000000.
    // Columns 25 and 26 are stored in reverse order, at offsets 56 and 52. Flag columns do not map
    // to bits by a fixed difference: column 47 sets bit 10 while column 65 sets bit 31, so each
    // needs its own entry.
    const Case cases[] = {
        {2, "7", 4, 1, 7},
        {3, "513", 194, 2, 513},
        {6, "9", 5, 1, 9},
        {8, "13", 10, 1, 13},
        {13, "1000", 20, 2, 1000},
        {22, "6", 40, 2, 6},
        {26, "2.5", 52, 4, 0x40200000},
        {25, "2.5", 56, 4, 0x40200000},
        {35, "3", 100, 2, 3},
        {38, "1", 144, 4, 0x1001},   // a facility is also counted by whole items
        {47, "1", 144, 4, 0x400},
        {65, "1", 144, 4, 0x80000000},
        {66, "1", 148, 4, 0x1},
        {89, "1", 148, 4, 0x10000000},
        {92, "0.5", 156, 4, 0x3F000000},
        {102, "4", 169, 1, 4},
        {103, "77", 170, 2, 77},
        {104, "12", 176, 2, 12},
        {105, "0xABCD", 180, 4, 0xABCD},
        {106, "8", 184, 1, 8},
        {107, "5", 190, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // All cases reuse type 40. This works because a new row replaces the whole record, so the
        // value set by the previous case is gone before this one is checked.
        ASSERT_EQ(load("&&UNITS\t0, \r\n" + unitsRow(40, c.column, c.value)), S_OK);
        uint32_t got = 0;
        // The bytes are copied into a zeroed 32-bit value, so a one or two byte field compares
        // directly with the expected number on a little-endian machine.
        std::memcpy(&got, reinterpret_cast<const uint8_t*>(&units_[40]) + c.offset, c.width);
        EXPECT_EQ(got, c.expect);
    }
    // Text columns 1 and 12, and a short row: later columns stay 0.
    ASSERT_EQ(load("&&UNITS\t0, \r\n41, Rifles, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ABC\r\n"), S_OK);
    EXPECT_STREQ(text(units_[41].name), "Rifles");
    EXPECT_STREQ(text(units_[41].allowedRegions), "ABC");
    EXPECT_EQ(units_[41].col13, 0);
    // Column 10 holds 9 in this row. The flag is derived from that value being present; the row
    // has no flag columns at all.
    EXPECT_EQ(units_[41].flags, 0x200u);   // column 10, a deck capacity, sets 0x200
}

// Terrain rows carry no number of their own: a row's position in the section decides its slot, in
// the main section and in the text section alike.
TEST_F(DataLoad, TerrainRowsTheAtlasRuleAndThe257thRow)
{
    std::string file = "&&TERRAIN\t0, \r\n";
    file += "Plains, 1, 2, 3, 4, 5, 6, ";
    for (int k = 0; k < 16; ++k)
        file += "1, ";
    file += "1, 1, 1, 1, 10, 11, 12, 1, 0, 1, 0, 0, 0, 64, 128, 32, 32\r\n";
    // With the Plains row this makes 257 rows for 256 slots. T255 is the last one stored, and T256
    // must be dropped without raising the count or writing past the table.
    for (int k = 1; k < 257; ++k)
        file.append(1, 'T').append(std::to_string(k)).append("\r\n");
    // The text section renames slots 0 and 1 by position and leaves the others alone, which is why
    // slot 255 still reads T255.
    file += "&&TERRAINTEXT\t0, \r\nGrassland\r\nHills\r\n";
    ASSERT_EQ(load(file), S_OK);
    EXPECT_EQ(terrainCount_, 256);
    EXPECT_STREQ(text(terrain_[0].name), "Grassland");
    EXPECT_STREQ(text(terrain_[1].name), "Hills");
    EXPECT_STREQ(text(terrain_[255].name), "T255");
    // The 1, 0, 1, 0, 0, 0 just before the atlas numbers are flag columns: the first and third are
    // set, giving 0x1 + 0x4 = 0x5.
    EXPECT_EQ(terrain_[0].terrainFlags, 0x5u);
    // The row gives left, top, width and height, but the record stores edges: 64 + 32 = 96 for the
    // right and 128 + 32 = 160 for the bottom.
    EXPECT_EQ(terrain_[0].atlasLeft, 64);
    EXPECT_EQ(terrain_[0].atlasTop, 128);
    EXPECT_EQ(terrain_[0].atlasRight, 96);
    EXPECT_EQ(terrain_[0].atlasBottom, 160);
}

TEST(ForceRows, OwnerCodeAndOldTypeNumbers)
{
    // An owner code packs two numbers: 342 is 3 * 100 + 42, so the region is 42 and the second
    // byte 3. A small code such as 7 is just the region.
    EXPECT_EQ(forceOwnerFromCode(342).regionIndex, 42);
    EXPECT_EQ(forceOwnerFromCode(342).secondByte, 3);
    EXPECT_EQ(forceOwnerFromCode(7).regionIndex, 7);
    EXPECT_EQ(forceOwnerFromCode(7).secondByte, 0);
    // The shift down by 1000 needs all three conditions: an OOB section, a header above 0, and a
    // type number high enough. The next three lines break one condition each, and the number comes
    // back unchanged.
    EXPECT_EQ(forceRowUnitType(kSecOob, 3, 21500), 20500);
    EXPECT_EQ(forceRowUnitType(kSecOob, 0, 21500), 21500);
    EXPECT_EQ(forceRowUnitType(kSecOob, 3, 20999), 20999);
    EXPECT_EQ(forceRowUnitType(kSecOof, 3, 21500), 21500);
}

TEST_F(DataLoad, EmptyOptionsFileKeepsEveryDefault)
{
    // The braces zero the record before the defaults are set, so that memcmp does not trip over
    // bytes that setDefaults leaves alone.
    GameOptions defaults{};
    defaults.setDefaults();
    ASSERT_EQ(load("&&OPTIONS\t0, \r\n"), S_OK);
    EXPECT_EQ(std::memcmp(&options_, &defaults, sizeof defaults), 0);
    // The comparison above would still pass if the defaults themselves changed, since both sides
    // come from setDefaults. These literal values pin them.
    EXPECT_EQ(options_.flags0, 0x96FCE00Au);
    EXPECT_EQ(options_.flags1, 0x83600840u);
    EXPECT_EQ(options_.flags2, 0x0030DC2Eu);
    EXPECT_EQ(options_.flags3, 0x00560000u);
    EXPECT_EQ(options_.playercolor[1], 0xFF0064FFu);
    EXPECT_EQ(options_.playercolor[33], 0xFF0064FFu);
    EXPECT_EQ(options_.speedrateslices[6], 2000);
}

TEST_F(DataLoad, OptionsFileRoundTripAndKeysMissingFromIt)
{
    // The fields changed below cover the kinds of value the writer handles: packed flag words, a
    // colour near the end of its array, floats, and a negative integer.
    GameOptions changed{};
    changed.setDefaults();
    changed.flags0 = 0x12345678;
    changed.flags3 = 0x00560000 | 0x2;
    changed.playercolor[200] = 0x01020304;
    changed.zoomvalues[13] = 9.25f;
    // Values past six decimals, tiny and large ones come back equal, not cut short.
    changed.zoomvalues[0] = 1.1234567f;
    changed.zoomvalues[1] = 0.00012345678f;
    changed.zoomvalues[2] = 3.0e-8f;
    changed.zoomvalues[3] = -0.3333333f;
    changed.mapscrollspeed = 123456.79f;
    changed.gammalevel = 1.0e20f;
    changed.opvolume[4] = 0.7f;
    changed.usecurr[3] = 7;
    changed.opdifficulty = 4;
    changed.speedrateslices[0] = -1;
    ASSERT_EQ(writeOptionsIni(changed, "Opts", "INI\\"), S_OK);

    // The file is looked up with a backslash path relative to the game folder set in SetUp, the
    // same form the writer was given.
    auto file = plat::readFile("INI\\Opts.INI");
    ASSERT_TRUE(file.has_value());
    const std::string written(file->begin(), file->end());
    EXPECT_EQ(written.rfind("&&OPTIONS\t0, \r\n", 0), 0u);
    EXPECT_NE(written.find("opturnlength:\t1440, \r\n"), std::string::npos);
    // A value that six decimals express exactly is written in that form, as 6.000000. The others
    // get as many digits as they need to read back to the same float, in exponent form when very
    // small.
    EXPECT_NE(written.find("zoomvalues:\t1.1234567, 0.00012345678, 3e-08, -0.3333333, 6.000000, "), std::string::npos);
    // The file ends with a zero byte after its last line. The length 3 must be passed here, as a
    // string built from the bare literal would stop before that zero.
    EXPECT_EQ(written.substr(written.size() - 3), std::string("\r\n\0", 3));

    // Until now options_ holds the defaults from SetUp, so equality with the changed record proves
    // that every difference travelled through the file.
    ASSERT_EQ(openDataFile(".INI", "Opts"), S_OK);
    EXPECT_EQ(std::memcmp(&options_, &changed, sizeof changed), 0);

    // A file that names one key changes that key only; the loader clears its check bits.
    options_.setDefaults();
    // syncpause is one bit of the packed word flags3. Naming it must set that bit and leave its
    // neighbours, as well as all keys the file does not mention, at their defaults.
    ASSERT_EQ(load("&&OPTIONS\t0, \r\nopturnlength: 60\r\nsyncpause: 1\r\n"), S_OK);
    GameOptions expect{};
    expect.setDefaults();
    expect.opturnlength = 60;
    expect.flags3 |= optFlags3::syncpause;
    EXPECT_EQ(std::memcmp(&options_, &expect, sizeof expect), 0);
}

// The options a person plays with: the game folder's file gives the defaults and is never
// written; a change is kept in the person's own copy and read back at the next start; a
// record that was not read whole (reset to defaults) never replaces that copy.
TEST_F(DataLoad, OptionsRoundTripThroughThePersonsCopyOnly)
{
    // Both values are set explicitly in the game's file, so the test can tell a value read from
    // there from one read out of the person's copy.
    const std::string gameFile = "&&OPTIONS\t0, \r\npopupalpha:\t200, \r\noutlogdef:\t1, \r\n";
    std::ofstream(folder_ / "INI" / "Options.INI", std::ios::binary) << gameFile;
    const std::filesystem::path personal = personalOptionsFile("Options");
    // A copy left by an interrupted run would supply its own values to the first read. TearDown
    // deletes just the game folder, so the test removes this file itself, here and at the end.
    std::filesystem::remove(personal);

    GameOptions options{};
    // With no personal copy present, the values come from the game folder's file alone.
    ASSERT_EQ(readOptionsFiles(options, "Options"), S_OK);
    EXPECT_EQ(options.popupalpha, 200);
    EXPECT_NE(options.flags3 & optFlags3::outlogdef, 0u);
    options.popupalpha = 90;                      // the person changes an option
    options.flags3 &= ~optFlags3::outlogdef;
    ASSERT_EQ(writeOptionsFiles(options, "Options"), S_OK);
    EXPECT_TRUE(std::filesystem::exists(personal));

    // A fresh record is used so that the value 90 can only have come from disk, not from memory.
    GameOptions next{};
    ASSERT_EQ(readOptionsFiles(next, "Options"), S_OK);   // the next start
    EXPECT_EQ(next.popupalpha, 90);
    // The game's file says 1 and the person's copy says 0; the copy is applied over the game's
    // value, even when it switches something off.
    EXPECT_EQ(next.flags3 & optFlags3::outlogdef, 0u);

    // Reset to defaults (a failed start): nothing is written over the person's copy.
    const auto kept = plat::readFile(personal.string());
    // Setting the defaults also takes away the record's standing as one that was read, so the
    // write after it is refused. The record named never reaches the same refusal without having
    // been read at all.
    next.setDefaults();
    EXPECT_EQ(writeOptionsFiles(next, "Options"), E_FAIL);
    GameOptions never{};
    never.setDefaults();
    EXPECT_EQ(writeOptionsFiles(never, "Options"), E_FAIL);
    // The whole contents are compared, since a refused write must not have truncated or touched
    // the file either.
    EXPECT_EQ(plat::readFile(personal.string()), kept);
    // An empty copy counts as none: the game's defaults, and the record may be written.
    std::ofstream(personal, std::ios::trunc).flush();
    ASSERT_EQ(readOptionsFiles(next, "Options"), S_OK);
    EXPECT_EQ(next.popupalpha, 200);

    const auto game = plat::readFile("INI\\Options.INI");
    ASSERT_TRUE(game.has_value());
    EXPECT_EQ(std::string(game->begin(), game->end()), gameFile);
    std::filesystem::remove(personal);
}

TEST_F(DataLoad, OptionsWriteRefusesBadNamesAndFailedWrites)
{
    GameOptions o{};
    o.setDefaults();
    // Both separators are tried, the backslash and the slash: a name has to stay a plain file name
    // inside the folder passed beside it.
    EXPECT_EQ(writeOptionsIni(o, "..\\evil", "INI\\"), E_FAIL);
    EXPECT_EQ(writeOptionsIni(o, "a/b", "INI\\"), E_FAIL);
    // A folder where the file should go: the write fails and is reported.
    std::filesystem::create_directories(folder_ / "INI" / "Busy.INI");
    EXPECT_EQ(writeOptionsIni(o, "Busy", "INI\\"), E_FAIL);
}

TEST_F(DataLoad, HotkeyModifiersAreClampedAndKeyCodesChecked)
{
    // The two numbers after the key code are modifier indexes into the table. 7 is brought down to
    // 2 and -1 up to 0, so the first row lands in [2][0] instead of outside the array.
    ASSERT_EQ(load("&&HOTKEYS\t0, \r\n"
                   "0x41, 7, -1, 1572, 3, POPUP, 1, 2\r\n"
                   "0, 0, 0, 99\r\n"
                   "256, 0, 0, 98\r\n"),
              S_OK);
    EXPECT_EQ(gHotkeys[2][0][0x41].action, 1572);
    EXPECT_EQ(gHotkeys[2][0][0x41].value, 3);
    EXPECT_STREQ(text(gHotkeys[2][0][0x41].text), "POPUP");
    // The second row names key code 0 with action 99. The slot keeps action 0, so the row was
    // refused, not stored.
    EXPECT_EQ(gHotkeys[0][0][0].action, 0);
}

TEST_F(DataLoad, FileTextPairsAreReleasedWithTheLoaderTables)
{
    ScenarioStrings strings{};
    // The pairs live in a global table, so anything an earlier test loaded is released before
    // counting starts.
    releaseLoaderTables(strings);
    // The second round repeats the load after a release. If the release left the rows behind, the
    // count would come to 4 instead of 2.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(load("&&FILETEXT\t0, \r\nA.INI, First\r\nB.INI, Second\r\n"), S_OK);
        ASSERT_EQ(fileTextCount(), 2u);
        EXPECT_STREQ(text(fileTextAt(1)->second), "Second");
        releaseLoaderTables(strings);
        EXPECT_EQ(fileTextCount(), 0u);
    }
}

TEST_F(DataLoad, GuiTranslationAndTheBackquoteRule)
{
    // Translations are global as well; leftovers from another test could match the words used
    // here.
    releaseGuiTranslations();
    ASSERT_EQ(load("&&GUITRANS\t0, \r\nStart, Begin\r\nQuit, \"Leave the game\"\r\n"), S_OK);
    EXPECT_TRUE(guiTranslationsLoaded());
    TextHandle tip = newRecordText("Start");
    // The second argument is the text's length limit and the result is the limit to use
    // afterwards. A limit shorter than the translation grows to fit it, so 0 becomes 5 for
    // "Begin", while 40 stays 40 for the 14 characters of the quit text.
    EXPECT_EQ(translateText(tip, 0), 5u);
    EXPECT_STREQ(text(tip), "Begin");
    TextHandle quoted = newRecordText("Start`");
    // The backquote at the end marks a text that must not be translated: both the text and its
    // limit of 12 come back unchanged.
    EXPECT_EQ(translateText(quoted, 12), 12u);
    EXPECT_STREQ(text(quoted), "Start`");
    TextHandle quit = newRecordText("Quit");
    EXPECT_EQ(translateText(quit, 40), 40u);
    EXPECT_STREQ(text(quit), "Leave the game");
    // translateText takes the handle by reference and may put a new one in its place, so the
    // handles are freed through their current values, after the last use.
    for (TextHandle* h : {&tip, &quoted, &quit})
        freeRecordText(*h);

    // A widget's tooltips and, for a text widget, its text with the length limit.
    WidgetDef field{};
    field.type = 3;
    field.toolTip = newRecordText("Start");
    field.u.text.teText = newRecordText("Quit");
    field.u.text.teTextSel = newRecordText("Start");
    // The limit of 4 fits "Quit" but not its translation. It has to rise to 14, the length of
    // "Leave the game", or the field would be too short for its own text.
    field.u.text.teLen = 4;
    translateWidgetTexts(field);
    EXPECT_STREQ(text(field.toolTip), "Begin");
    EXPECT_STREQ(text(field.u.text.teText), "Leave the game");
    EXPECT_EQ(field.u.text.teLen, 14);
    EXPECT_STREQ(text(field.u.text.teTextSel), "Begin");
    WidgetDef kept{};
    // With this flag set the widget's texts are left as they are, although a translation for
    // "Start" is loaded.
    kept.obFlags = 0x80000000u;
    kept.toolTip = newRecordText("Start");
    translateWidgetTexts(kept);
    EXPECT_STREQ(text(kept.toolTip), "Start");
    for (TextHandle* h : {&field.toolTip, &field.u.text.teText, &field.u.text.teTextSel, &kept.toolTip})
        freeRecordText(*h);
    releaseGuiTranslations();
}

TEST_F(DataLoad, WidgetFieldsOfAnotherTypeAreNeitherReadNorWritten)
{
    releaseScreenDefs();
    // The header number is the widget's type, and it decides which member of the union u is in
    // use. The text key under type 6 is therefore ignored, and type 24 creates no widget, which
    // leaves two from three sections.
    ASSERT_EQ(load("&&HAPOB\t6, \r\nobName\t\"PIC\", \r\nteText\t\"no\", \r\nbitmapstyles\t4, 5, \r\n"
                   "&&HAPOB\t17, \r\nobName\t\"EDIT\", \r\nteText\t\"yes\", \r\nteEditFlags\t0x10, \r\n"
                   "&&HAPOB\t24, \r\nobName\t\"BAD\", \r\n"),
              S_OK);
    ASSERT_EQ(widgetDefCount(), 2u);
    WidgetDef& pic = *widgetDefAt(0);
    EXPECT_STREQ(text(pic.obName), "PIC");
    EXPECT_EQ(pic.u.picture.bitmapstyles[0], 4);
    EXPECT_EQ(pic.u.picture.bitmapstyles[1], 5);
    WidgetDef& edit = *widgetDefAt(1);
    EXPECT_STREQ(text(edit.u.text.teText), "yes");
    EXPECT_EQ(edit.u.text.teEditFlags, 0x10u);

    // The writer applies the same type rule as the reader. Writing the text key for a picture
    // would read picture bytes as a text handle.
    std::string out;
    SectionContext w;
    w.out = &out;
    w.section = kSecHapob;
    w.headerValue = 6;
    // This points into the loaded definitions without owning them, so the section has to be
    // written before releaseScreenDefs runs below.
    w.record = reinterpret_cast<uint8_t*>(&pic);
    w.recordSize = sizeof pic;
    ASSERT_EQ(writeSection(w), S_OK);
    EXPECT_NE(out.find("bitmapstyles\t4, 5, \r\n"), std::string::npos);
    EXPECT_EQ(out.find("teText"), std::string::npos);
    releaseScreenDefs();
}

TEST_F(DataLoad, MalformedFilesNeverCrashOrWriteOutsideARecord)
{
    std::string many = "&&UNITS\t0, \r\n50";
    for (int k = 0; k < 10000; ++k)
        many += ", 1";
    many += "\r\n";
    std::string garbage = "&&OPTIONS\t0, \r\n";
    // The bytes are fixed, not random, so a failure can be repeated. As 131 is odd, 256 successive
    // values of k give all 256 byte values, zero, line ends and '&' among them, and 4096 bytes
    // hold that cycle 16 times.
    for (int k = 0; k < 4096; ++k)
        garbage += char((k * 131 + 7) & 0xFF);
    // The last case passes its length because it contains a zero byte: without it the string would
    // end after the A. The 26 counts the text's 25 characters plus the literal's own closing zero.
    const std::string cases[] = {
        "&&UNITS",                                         // truncated header
        "&&",                                              // header at the very end
        "&&UNITS\r\n60, Name",                             // header with no number, no final line end
        "&&UNITS\t0, \r\n61, \"unclosed, 5, 6\r\n62, X\r\n", // missing closing quote
        "&&UNITS\t0, \r\n99999999999999999999, Big\r\n",   // huge type number
        "&&UNITS\t0, \r\n63, N, 99999999999999999999, 1e999\r\n",
        "&&OPTIONS\t0, \r\nplayercolor: 1, 2, 3\r\nspeedrateslices:",
        "&&NOSUCH\t1, \r\nx, y\r\n&&TERRAIN\t0, \r\nOK\r\n",
        many,
        garbage,
        std::string("&&UNITS\t0, \r\n64, A\0B, 3\r\n", 26),
    };
    // The returned status is not checked, since some of these files may count as failed. What
    // matters is that loading survives them and that the records checked below hold the right
    // values.
    for (const std::string& c : cases) {
        SCOPED_TRACE(c.substr(0, 40));
        load(c);
    }
    EXPECT_EQ(units_[50].unitCategory, 1);   // the extra columns were ignored
    // The unclosed quote in the row before this one ends with its line and does not swallow the
    // next row.
    EXPECT_STREQ(text(units_[62].name), "X");
    // The type number is good here and the huge number sits in column 2, a one-byte field, where
    // it reads back as 255.
    EXPECT_EQ(units_[63].unitCategory, 255);
    EXPECT_EQ(options_.playercolor[0], 1u);
}

TEST_F(DataLoad, ScenarioSetUpKeysFillTheGameSetup)
{
    auto world = std::make_unique<World>();
    gLoaderTargets.world = world.get();
    // Keys in this section need their colon: the last line, "difficulty 4", has none and is
    // ignored, so the first difficulty stays 3. Region sections have the opposite rule and take
    // keys without a colon.
    writeIni("S", "startymd: 1936, 9, 1\r\ndifficulty: 3, 1, 2\r\nfogofwar: 0\r\nnounits: 1\r\n"
                  "inclfile: AllLoad\r\nvictoryhex: -4, 7\r\ndifficulty 4\r\n");
    // The default flags go in before the load so that "fogofwar: 0" has a bit to clear; the check
    // then shows that the other default rules survive it.
    world->setup.head.ruleFlags = kDefaultRuleFlags;
    // The file has no section header, so the section its lines belong to is passed in as the last
    // argument.
    ASSERT_EQ(openDataFile(".CSV", "S", false, nullptr, kSecGmc), S_OK);
    const GameSetup& s = world->setup;
    EXPECT_EQ(s.startYear, 1936);
    EXPECT_EQ(s.startMonth, 9);
    EXPECT_EQ(s.startDay, 1);
    EXPECT_EQ(s.head.difficulty[0], 3);
    EXPECT_EQ(s.head.difficulty[2], 2);
    EXPECT_EQ(s.head.ruleFlags, kDefaultRuleFlags & ~kRuleFogOfWar);
    EXPECT_EQ(s.head.ruleFlags2, kRule2NoUnits);
    EXPECT_STREQ(text(s.inclfile), "AllLoad");
    EXPECT_EQ(s.victoryHexX, -4);
    EXPECT_EQ(s.victoryHexY, 7);
    // The text belongs to the setup record, and the test frees it while the world still exists.
    freeRecordText(world->setup.inclfile);
}

// The data-load fixture with a world whose per-map tables are allocated.
class WorldDataLoad : public DataLoad {
protected:
    // The base SetUp must run first: it assigns gLoaderTargets as a whole and would wipe out the
    // world pointer set at the end of this one.
    void SetUp() override
    {
        DataLoad::SetUp();
        world_ = std::make_unique<World>();
        world_->allocateForMap();
        gLoaderTargets.world = world_.get();
    }
    // These tables are global and would otherwise keep their rows for the next test. The base
    // TearDown comes last and clears the world pointer; nothing loads between the reset of the
    // world and that point.
    void TearDown() override
    {
        releaseScenarioTables();
        releaseTutorial();
        releaseOrderTypes();
        releaseCabinetTables();
        releaseTreatyKinds();
        releaseMenuMap();
        releaseTips();
        releaseTrainingLevels();
        releaseMeshRecords();
        world_.reset();
        DataLoad::TearDown();
    }

    // Owns the world that gLoaderTargets.world points to for the length of one test.
    std::unique_ptr<World> world_;
};

TEST_F(WorldDataLoad, CvpKeysReachTheirRegionFields)
{
    // The header number is the region's id. The first section for 42 creates the region and the
    // later one reopens it. 12900 and -1 name no valid region, so the keys below them go nowhere.
    ASSERT_EQ(load("&&CVP\t42, \r\n"
                   "govtype 4\r\n"
                   "flagnum -3\r\n"
                   "regionname \"Orland\"\r\n"
                   "politic 0.25\r\n"
                   "nonplayable 1\r\n"
                   "influence 1, 2, 3, 4\r\n"
                   "gdpc 1500.5\r\n"
                   "capitalx 12\r\n"
                   "capitaly -7\r\n"
                   "bwmmember yes\r\n"
                   "defcon 3\r\n"
                   "milspendresearch 0.5\r\n"
                   "religionstate 2\r\n"
                   "domsubsidyrating 0.75\r\n"
                   "govtype: 5\r\n"                 // a key spelled with a colon matches nothing
                   "&&CVP\t42, \r\n"
                   "treasury 99\r\n"
                   "&&CVP\t7, \r\n"
                   "regionname Other\r\n"
                   "&&CVP\t12900, \r\n"
                   "regionname TooBig\r\n"
                   "&&CVP\t-1, \r\n"
                   "regionname Negative\r\n"),
              S_OK);
    Region* r = world_->findRegionById(42);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->id, 42);
    // The file sets no status; a region made by its section starts out as a computer region.
    EXPECT_EQ(r->status, kRegionComputer);
    // The first line's 4 must survive two things: the later key with a colon, and the second
    // section for region 42, which adds to the region and does not reset it.
    EXPECT_EQ(r->govtype, 4);
    EXPECT_EQ(r->flagnum, -3);
    EXPECT_STREQ(text(r->regionname), "Orland");
    EXPECT_FLOAT_EQ(r->politic, 0.25f);
    EXPECT_EQ(r->scenarioFlags, kRegionNonPlayable);
    EXPECT_EQ(r->influence[3], 4);
    EXPECT_FLOAT_EQ(r->gdpc, 1500.5f);
    EXPECT_FLOAT_EQ(r->treasury, 99.0f);   // the second section filled the same region
    EXPECT_FLOAT_EQ(r->domsubsidyrating, 0.75f);
    // The keys of one section are spread over two places: from here on the values sit in the
    // region's simulated block, while those above are in the region itself.
    EXPECT_EQ(r->simulated.capitalx, 12);
    EXPECT_EQ(r->simulated.capitaly, -7);
    EXPECT_EQ(r->simulated.flags, kBlockWorldMarketMember);
    EXPECT_EQ(r->simulated.defcon, 3);
    EXPECT_FLOAT_EQ(r->simulated.researchSpending[0], 0.5f);
    EXPECT_EQ(r->simulated.categoryBytes[kReligionStateEntry], 2);
    EXPECT_STREQ(text(world_->findRegionById(7)->regionname), "Other");
    EXPECT_EQ(world_->findRegionById(12900), nullptr);
    EXPECT_EQ(world_->regionSlotCount(), 3);   // region 0, 42 and 7
    EXPECT_EQ(world_->region(0)->status, kRegionWorld);
}

TEST_F(WorldDataLoad, UnitRowsCreateUnitsInTheWorld)
{
    // Header 342 is an owner code, region 42 with second byte 3. The type 22500 under header 0
    // shows that the shift by 1000 is not applied there: lowered to 21500 it would have fitted the
    // table.
    ASSERT_EQ(load("&&OOB\t342, \r\n"
                   "21500, 10, 20, \"Port Vale\", 4, 1, 7, \"First Guards\", 9, 0.5, 0.25, 3, 12, 14, 0.1, 90\r\n"
                   "0, 1, 1\r\n"                      // type 0 makes no unit
                   "-5, 1, 1\r\n"
                   "30000, 1, 1\r\n"
                   "&&OOF\t5, \r\n"
                   "21500, 3, 4, , 1, 0, 0, , 6\r\n"
                   "&&OOB\t0, \r\n"
                   "22500, 1, 1\r\n"),              // above the table under header 0
              S_OK);
    ASSERT_EQ(world_->units.count, 2);
    const CUnitList* first = static_cast<const CUnitList*>(world_->units.first);
    const CUnitList* second = static_cast<const CUnitList*>(world_->units.last);
    EXPECT_EQ(first->unitType, 20500);          // older type numbers under an OOB header above 0
    EXPECT_EQ(first->owner, 42);
    EXPECT_EQ(first->rest[20], 3);               // the owner code's second byte
    // The two coordinates share one word, the second in the upper 16 bits: 20 * 65536 + 10 =
    // 1310730.
    EXPECT_EQ(first->position, (20u << 16) | 10u);
    EXPECT_EQ(first->serial, 7);
    EXPECT_STREQ(text(first->name), "First Guards");
    EXPECT_FLOAT_EQ(first->experience, 0.5f);
    EXPECT_FLOAT_EQ(first->condition, 0.25f);
    EXPECT_EQ(first->id, 1u);                     // region 0's counter, raised once per unit
    // Four rows were refused between and after the two units, yet the ids are 1 and 2: a refused
    // row uses up no id.
    EXPECT_EQ(second->id, 2u);
    EXPECT_EQ(second->unitType, 21500);           // OOF keeps the number
    EXPECT_EQ(second->owner, 5);
    // Empty columns still count. The 6 is the ninth value of its row, behind two empty ones, and
    // skipping those would have put it in the wrong field.
    EXPECT_EQ(second->kind, 6);
    EXPECT_EQ(world_->region(0)->commandCounter, 2u);
}

TEST_F(WorldDataLoad, SectionRowsFillTheirRecordsAndRefuseBadIndexes)
{
    // Order matters in this file: the two regions come first because the sections that fill
    // regions refuse ids that do not exist yet, such as 41 and 44. Most sections pair a good row
    // with one that has a bad index, frequently the first number past the end, and the text
    // sections follow the ones whose names they replace.
    ASSERT_EQ(load("&&CVP\t42, \r\nregionname A\r\n"
                   "&&CVP\t43, \r\nregionname B\r\n"
                   "&&GROUPING\t42, \r\n43, 44, 0, 45\r\n"
                   "&&GROUPING\t999, \r\n43\r\n"
                   "&&REGIONINCL\t0, \r\n43, 42\r\n13000, 1\r\n"
                   "&&CONTINENTS\t0, \r\n3, Northland, 4, 5\r\n16, Beyond\r\n0, Zero\r\n"
                   "&&WMDATA\t0, \r\nprimerate 0.05\r\nbattstrdefault 1, 2, 3\r\n"
                   "&&WMPRODDATA\t2, \r\nwmfullcost 7.5\r\nproducefrom 1, 2\r\nbwmterrain 1\r\n"
                   "&&WMPRODDATA\t11, \r\nwmfullcost 8\r\n"
                   "&&ORDERS\t0, \r\n5, Move, 3, 1, 1, 0, 0, 0x80000000, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12\r\n256, Bad\r\n"
                   "&&ORDERSTEXT\t0, \r\n5, Advance\r\n"
                   "&&CABPRIORITIES\t2, \r\n4, 0, 1.5, 2, 3, 9\r\n32, 0\r\n"
                   "&&CABPRIORITIES\t6, \r\n4, 1\r\n"
                   "&&CABPRIORITIESTEXT\t2, \r\n4, Budget, Keep it\r\n"
                   "&&CABCONCERNS\t1, \r\n31, Crime, 0.5\r\n0, Nothing\r\n"
                   "&&RTREATIES\t0, \r\n3, 4, 0.5\r\n128, 1\r\n"
                   "&&RTREATIESTEXT\t0, \r\n3, Pact\r\n"
                   "&&WTREATIES\t0, \r\n127, 1, 2.5\r\n"
                   "&&WMVOTES\t0, \r\n0\r\n-1\r\n"
                   "&&WMVOTESTEXT\t0, \r\n0, Tariffs, Raise them\r\n"
                   "&&PEOPLE\t0, \r\nAda, Marsh, 1, 1961, 2, 0.77, 0.45, 0, 0, 0, 0.7\r\nBo, Lund\r\n"
                   "&&TRAINING\t0, \r\n11, 1, 2\r\n12, 1\r\n"
                   "&&TRAININGTEXT\t0, \r\n11, Elite\r\n"
                   "&&TTR\t0, \r\n9, 2, 1, 1940, 3, 4, 1, 2, 0.05, 0.1, 250, 1, 2, 3, 4, 1, 0, 1\r\n1024, 1\r\n"
                   "&&TTRTEXT\t0, \r\n9, Radar, Sees far\r\n"
                   "&&MENUMAP\t0, \r\n7, 2, MAP_ROW, 1572, 3, 0x10\r\n"
                   "&&MENUMAPTEXT\t0, \r\n7, Attack\r\n"
                   "&&TIPOFDAY\t0, \r\n\"Tip one\", Title, 0, 0, 0, 0, 4, 2\r\n"
                   "&&REGIONTEXT\t0, \r\n42, Orland, Orlanders, Orlandish\r\n42, , Orlandians\r\n12900, X\r\n"
                   "&&REGIONTECHS\t42, \r\n9\r\n10\r\n"
                   "&&REGIONUNITDESIGNS\t43, \r\n21000\r\n"
                   "&&REGIONTECHS\t12900, \r\n9\r\n"
                   "&&REGIONPRODUCTS\t42, \r\n3, 1, 2, 3\r\n8, 5, 0, 0, 0, 0.1, 0, 0.3\r\n11, 1\r\n"
                   "&&REGIONPRODUCTS\t41, \r\n3, 1\r\n"
                   "&&REGIONSOCIALS\t42, \r\n7, 0.8\r\n8, 1\r\n"
                   "&&REGIONRELIGIONS\t42, \r\n11, 0.3\r\n12, 1\r\n"
                   "&&REGIONSCEN\t0, \r\n43, 0x10, 2, 3, 5\r\n44, 0x10\r\n"
                   "&&TECHEFFECTSTEXT\t0, \r\n255, Industry\r\n256, X\r\n"
                   "&&TUTORIALTEXT\t0, \r\n511, Welcome, Click here\r\n512, X\r\n"
                   "&&TUTORIAL\t3, \r\n99, 0, 1, 2, 3, 40, 5, 6, 7, 8, 9, 100, 110\r\n"
                   "&&TUTORIAL\t30, \r\n1, 2\r\n"
                   "&&CVPREL\t42, \r\n43, -1, 0.1, -0.2, 0.3\r\n0, 1\r\n"
                   "&&CVPREL\t44, \r\n43, 1\r\n"
                   "&&PICNUMS\t0, \r\n12, 128, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 7, 0, a.dds, b.dds\r\n1024, 128\r\n"),
              S_OK);
    // Looked up after the load, since it is the load that creates these regions.
    Region* a = world_->findRegionById(42);
    Region* b = world_->findRegionById(43);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->groupMembers[0], 43);
    EXPECT_EQ(a->groupMembers[1], 44);
    EXPECT_EQ(a->groupMembers[2], 0);            // the row stops at its first 0
    // The row "43, 42" marks 43 as included and puts 42 in its group, so one row shows up both
    // here and in includedRegions below.
    EXPECT_EQ(b->groupMembers[0], 42);           // REGIONINCL fills the named region's list
    const ScenarioTables& t = scenarioTables();
    ASSERT_EQ(t.includedRegions.size(), size_t(kRegionIds));
    EXPECT_EQ(t.includedRegions[43], 1);
    EXPECT_STREQ(text(t.continents[3].name), "Northland");
    EXPECT_EQ(t.continents[3].labelY, 5);
    EXPECT_EQ(t.continents[0].name, 0u);
    // The world hands out its market as a plain block, which is read here through the WorldMarket
    // layout.
    const WorldMarket& m = *reinterpret_cast<const WorldMarket*>(world_->worldMarket());
    EXPECT_FLOAT_EQ(m.primerate, 0.05f);
    EXPECT_FLOAT_EQ(m.battstrdefault[2], 3.0f);
    EXPECT_FLOAT_EQ(m.products[2].wmfullcost, 7.5f);
    EXPECT_FLOAT_EQ(m.products[2].producefrom[1], 2.0f);
    EXPECT_EQ(m.products[2].bwmterrain, 1u);
    // The main section named this order "Move"; the text section replaces the name and leaves the
    // flags and relations checked below as they were.
    EXPECT_STREQ(text(gOrderTypes[5].name), "Advance");
    EXPECT_EQ(gOrderTypes[5].requirementFlags, 0x80000000u);
    EXPECT_EQ(gOrderTypes[5].relations[11], 12);
    EXPECT_EQ(gCabinetPriorities[2][4].mask, 1u << 4);   // 0 becomes the entry's own bit
    // The row's values after the entry number are 0, 1.5, 2, 3 and 9. The 3 is a bit number and is
    // stored as 1 << 3 = 8, just as the mask of entry 4 is stored as 1 << 4 = 16.
    EXPECT_EQ(gCabinetPriorities[2][4].bit, 1u << 3);    // a bit number becomes its mask
    EXPECT_STREQ(text(gCabinetPriorities[2][4].description), "Keep it");
    EXPECT_STREQ(text(gCabinetConcerns[1][31].name), "Crime");
    EXPECT_EQ(gRegionalTreatyKinds[3].linkedKind, 4);
    EXPECT_EQ(gRegionalTreatyKinds[3].present, 1);
    EXPECT_STREQ(text(gRegionalTreatyKinds[3].name), "Pact");
    EXPECT_FLOAT_EQ(gWorldTreatyKinds[127].weight, 2.5f);
    EXPECT_EQ(gWorldVoteKinds[0].flags, 1u);
    EXPECT_STREQ(text(gWorldVoteKinds[0].description), "Raise them");
    const PersonRecord* p0 = reinterpret_cast<const PersonRecord*>(world_->person(0));
    const PersonRecord* p1 = reinterpret_cast<const PersonRecord*>(world_->person(1));
    EXPECT_STREQ(formatPersonName(world_->person(0), false), "Ada Marsh");
    EXPECT_EQ(p0->birthYear, 1961);
    EXPECT_EQ(p0->party, 2);
    EXPECT_FLOAT_EQ(p0->charisma, 0.45f);
    EXPECT_FLOAT_EQ(p0->values[3], 0.7f);
    // People rows carry no number: the second row becomes person 1 by its position, although it
    // gives nothing but a name.
    EXPECT_EQ(p1->number, 1u);
    EXPECT_STREQ(text(gTrainingLevels[11].name), "Elite");
    // With 1024 slots the last valid number is 1023, which is why the row numbered 1024 is
    // refused.
    ASSERT_EQ(world_->technologies.size(), 1024u);
    const Technology& tech = world_->technologies[9];
    EXPECT_EQ(tech.level, 2);
    EXPECT_EQ(tech.number, 1940);
    EXPECT_EQ(tech.prerequisites[1], 4);
    EXPECT_FLOAT_EQ(tech.effectValues[0], 0.05f);
    EXPECT_FLOAT_EQ(tech.cost, 250.0f);
    EXPECT_EQ(tech.flags, 0x5u);   // flag columns 11 and 13 set, 14 and 15 absent
    EXPECT_STREQ(text(tech.description), "Sees far");
    EXPECT_STREQ(text(gMenuMap[7].name), "Attack");
    EXPECT_EQ(gMenuMap[7].action, 1572);
    EXPECT_STREQ(text(gTips[0].text), "Tip one");
    EXPECT_EQ(gTips[0].subTab, 2);
    EXPECT_STREQ(regionText(42, 0), "Orland");
    // Two rows name region 42. The second has an empty first text and no third, so it changes just
    // the middle one.
    EXPECT_STREQ(regionText(42, 1), "Orlandians");   // only non-empty texts replace
    EXPECT_STREQ(regionText(42, 2), "Orlandish");
    ASSERT_EQ(t.regionTechs.size(), 2u);
    EXPECT_EQ(t.regionTechs[1].regionId, 42);
    EXPECT_EQ(t.regionTechs[1].item, 10);
    ASSERT_EQ(t.regionUnitDesigns.size(), 1u);
    EXPECT_EQ(t.regionUnitDesigns[0].item, 21000);
    EXPECT_FLOAT_EQ(a->products[3].regionProducts[2], 3.0f);
    EXPECT_FLOAT_EQ(a->products[3].inputShares[0], 0.0f);   // a row of three columns names no inputs
    EXPECT_FLOAT_EQ(a->products[8].regionProducts[0], 5.0f);
    // After the product number 8 the row reads 5, 0, 0 for regionProducts and then 0, 0.1, 0, 0.3
    // for the input shares, so the shares at 1 and 3 are 0.1 and 0.3.
    EXPECT_FLOAT_EQ(a->products[8].inputShares[1], 0.1f);   // then what one unit takes of each product
    EXPECT_FLOAT_EQ(a->products[8].inputShares[3], 0.3f);
    EXPECT_FLOAT_EQ(a->work.socialQuality[7], 0.8f);
    EXPECT_FLOAT_EQ(a->religions[11], 0.3f);
    EXPECT_EQ(b->scenarioFlags, kRegionInScenario);
    EXPECT_EQ(b->musictrack, 5);
    EXPECT_STREQ(text(t.techEffectTexts[255]), "Industry");
    EXPECT_STREQ(text(gTutorialTexts[511].body), "Click here");
    ASSERT_EQ(gTutorialLists[3].count, 1);        // tutorial 3's list
    const TutorialStep* step = static_cast<const TutorialStep*>(gTutorialLists[3].first);
    EXPECT_EQ(step->step, 3);
    // The row is 99, 0, 1, 2, 3, 40 and so on. With the 99 left out, values[0] is 0 and the 40
    // falls on values[4].
    EXPECT_EQ(step->values[4], 40);              // the first value was skipped
    EXPECT_EQ(step->values[11], 110);
    ASSERT_EQ(t.relations.size(), 1u);          // other region 0 is refused
    EXPECT_EQ(t.relations[0].ownerId, 42);
    EXPECT_EQ(t.relations[0].treatyKind, -1);
    EXPECT_FLOAT_EQ(t.relations[0].grievance, 0.3f);
    EXPECT_EQ(gMeshRecords[12].partFlags[0], kMeshPartPresent);
    EXPECT_EQ(gMeshRecords[12].subsets[0], kMeshAllSubsets);
    EXPECT_EQ(gMeshRecords[12].meshes[0], 7);
    EXPECT_STREQ(text(gMeshRecords[12].textures[1]), "GRAPHICS\\MESHES\\b.dds.DDS");   // the texture file it names
    EXPECT_FLOAT_EQ(gMeshRecords[12].scale, 1.0f);
}

TEST_F(WorldDataLoad, MalformedRowsOfTheScenarioSectionsAreSkipped)
{
    // The region's own section comes first, as relations are refused for an unknown region. The
    // list then gets ten rows more than it may hold.
    std::string manyRelations = "&&CVP\t5, \r\n&&CVPREL\t5, \r\n";
    for (size_t k = 0; k < kMaxScenarioListRows + 10; ++k)
        manyRelations += "6, 0\r\n";
    // The last case is cut to 20 characters, which keeps its zero byte and ends right after the 9,
    // so the row also lacks its line end.
    const std::string cases[] = {
        "&&OOB\t12900, \r\n1, 2, 3\r\n",                        // owner code beyond the region numbers
        "&&OOB\t-7, \r\n1\r\n",
        "&&OOF\t0, \r\n\"5\", , , , , , , \"unclosed\r\n",
        "&&OOF\t0, \r\n70000, 1\r\n",
        "&&GROUPING\t-1, \r\n1, 2\r\n&&GROUPING\t0, \r\n99999, -4, 13000, 7\r\n",
        "&&WMPRODDATA\t-1, \r\nwmfullcost 1\r\n",
        "&&CABCONCERNS\t-2, \r\n1, X\r\n",
        "&&REGIONTEXT\t0, \r\n-1, X\r\n\r\n",
        "&&TUTORIAL\t0, \r\n1\r\n",
        std::string("&&PEOPLE\t0, \r\n").append(20, ',').append("\r\n"),
        "&&REGIONTECHS\t70000, \r\n5\r\n",
        manyRelations,
        std::string("&&TTR\t0, \r\n5, \0\x01\x02, 9\r\n", 20),
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c.substr(0, 40));
        load(c);
    }
    // The ten rows past the limit are dropped and the ones already stored stay.
    EXPECT_EQ(scenarioTables().relations.size(), kMaxScenarioListRows);
    // The row was 99999, -4, 13000, 7. Unlike a 0, which ends a group row, an invalid number is
    // passed over, so 7 takes the first place.
    EXPECT_EQ(world_->region(0)->groupMembers[0], 7);   // bad numbers in a group row are skipped
    // Header 70000 must be refused before it is narrowed: cut to 16 bits it would become 4464 and
    // look like an ordinary region number.
    EXPECT_EQ(scenarioTables().regionTechs.size(), 0u);
    EXPECT_EQ(world_->units.count, 0);   // owner codes that name no region number make no unit
}

TEST_F(WorldDataLoad, ScenarioEventsAreQueuedByDueMinute)
{
    // Due minutes in the file count from the current minute, so a counter other than zero shows
    // the addition. The random id of 47 makes the spread checked below predictable.
    world_->state.minuteCounter = 1000;
    world_->setup.head.randomId = 47;
    ASSERT_EQ(load("&&SEVENTS\t0, \r\n"
                   "0x3840, 0x0, 0xF, 0, 3, 0, 0, 1, 0, 0, 1, 7, 0, 0, 0, 2.5\r\n"
                   "0xB40, 0x10, 0x1, 901\r\n"
                   "0, 0, 0x2, 5\r\n"),
              S_OK);
    ASSERT_EQ(world_->scenarioEvents.count, 3);
    std::vector<const ScenarioEvent*> events;
    // The list links its items through their base class, so the event is reached through payload()
    // and not by casting the link itself.
    for (const CLListItem* i = world_->scenarioEvents.first; i; i = i->next)
        events.push_back(static_cast<const ScenarioEvent*>(i->payload()));
    EXPECT_EQ(events[0]->dueMinute, 0u);                      // 0 stays 0: due at once
    // The row's second column, 0x10, is a spread of 16 minutes, of which the random id picks 47 %
    // 16 = 15. The event is due at 2880 + 1000 + 15 = 3895, before the first row's 14400 + 1000 =
    // 15400, so the queue runs in the reverse of the file's order.
    EXPECT_EQ(events[1]->dueMinute, 0xB40u + 1000u + 47u % 16u);
    EXPECT_EQ(events[1]->mainParameter, 901);
    EXPECT_EQ(events[2]->dueMinute, 0x3840u + 1000u);
    EXPECT_EQ(events[2]->kind, 0xFu);
    EXPECT_EQ(events[2]->subject, 3);
    // Counting the row's first value as column 0, the conditions start at column 6. The ones in
    // columns 7 and 10 become bits 1 and 4, so 0x2 + 0x10 = 0x12.
    EXPECT_EQ(events[2]->conditions, 0x12u);
    EXPECT_EQ(events[2]->p[0], 7);
    EXPECT_FLOAT_EQ(events[2]->q[0], 2.5f);
    clearList(world_->scenarioEvents);
}

TEST_F(DataLoad, LocalizedMonthNamesReachTheCalendar)
{
    // The long names give three entries, the last one empty, and the short names just two. Months
    // are numbered from 1 when asked for, so the first entry is month 1.
    ASSERT_EQ(load("&&LOCALIZE\t0, \r\n"
                   "monthsinyearl\t\"Frostmonth\", \"Thawmonth\", \"\", \r\n"
                   "monthsinyearsh\t\"Fro\", \"Tha\", \r\n"),
              S_OK);
    EXPECT_STREQ(monthName(1), "Frostmonth");
    EXPECT_STREQ(monthShortName(2), "Tha");
    EXPECT_STREQ(monthName(3), "March");   // an empty entry keeps the name it had
    const char* const english[12] = {"January", "February", "March", "April", "May", "June",
                                     "July", "August", "September", "October", "November", "December"};
    const char* const englishShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Month names are shared by the whole process and no fixture resets them, so the English ones
    // are put back for the tests that run later.
    setMonthNames(english, englishShort);
}

} // namespace
