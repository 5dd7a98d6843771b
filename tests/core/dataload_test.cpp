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

#include "core/dataload.h"
#include "core/record_text.h"
#include "core/schema.h"
#include "core/textdb.h"
#include "core/game_setup.h"
#include "core/world.h"
#include "core/unit_types.h"
#include "display/hotkeys.h"
#include "display/screen_defs.h"
#include "platform/files.h"
#include "screens/game_options.h"

namespace {

// A game folder in a temporary place with the type tables and options bound.
class DataLoad : public ::testing::Test {
protected:
    // openDataFile takes no tables as arguments: it fills whatever gLoaderTargets points at. The
    // tables and options therefore have to exist before they are bound in the last step.
    void SetUp() override
    {
        // Floats written as "%f" read back to the same bits only when rounding to nearest;
        // tests run before this one may have left the simulation's truncating mode set.
        std::fesetround(FE_TONEAREST);
        // The process number and the test name keep tests that run at the same time out of each
        // other's folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("dataload_test_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The loader looks for its files in the INI folder below the game folder, so writeIni
        // needs it to exist.
        std::filesystem::create_directories(folder_ / "INI");
        plat::setGameFolder(folder_);
        units_ = std::make_unique<UnitType[]>(kUnitTypeSlots);
        terrain_ = std::make_unique<TerrainType[]>(kTerrainTypeSlots);
        options_.setDefaults();
        gLoaderTargets = LoaderTargets{units_.get(), terrain_.get(), &terrainCount_, &options_, nullptr};
    }
    // Unbinds the targets while the tables are still alive; the members are freed only after this
    // returns.
    void TearDown() override
    {
        gLoaderTargets = LoaderTargets{};
        std::filesystem::remove_all(folder_);
    }

    // Binary mode keeps the line ends and zero bytes of the text exactly as the test spells them.
    void writeIni(const std::string& name, const std::string& text)
    {
        std::ofstream(folder_ / "INI" / (name + ".CSV"), std::ios::binary) << text;
    }
    // Each call overwrites the same T.CSV, but the tables are not reset: what an earlier load in
    // the same test stored stays unless a new row replaces it.
    HRESULT load(const std::string& text)
    {
        writeIni("T", text);
        return openDataFile(".CSV", "T");
    }

    std::filesystem::path folder_;
    std::unique_ptr<UnitType[]> units_;
    std::unique_ptr<TerrainType[]> terrain_;
    int32_t terrainCount_ = 0;
    GameOptions options_{};
};

// Gives a handle without text a visible stand-by string, so a string check on it fails with
// readable output.
const char* text(TextHandle h)
{
    const char* t = recordText(h);
    return t != nullptr ? t : "<none>";
}

// Values a UNITS column holds (most hold one).
int unitsColumnValues(int column)
{
    // A wrong count here would shift every column after it. The 107 columns come to 132 values, 25
    // more than one each.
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
    std::string row = std::to_string(type);
    // Fields are placed by counting values, not columns: for column 22 the value is the 23rd after
    // the type number, because column 21 takes two.
    for (int c = 1; c <= 107; ++c)
        for (int k = 0; k < unitsColumnValues(c); ++k)
            row += ", " + (c == column && k == 0 ? value : std::string("0"));
    return row + "\r\n";
}

} // namespace

TEST_F(DataLoad, UnitTypeNumbersOutsideTheTableAreRefused)
{
    // Type numbers run from 1 to 21999; 0, 22000 and -5 are skipped without failing the load, and
    // the rows after them still count.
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
    EXPECT_EQ(units_[0].name, 0u);
    // Would be filled if the sign of -5 were lost.
    EXPECT_EQ(units_[5].name, 0u);
    // Rows after the END header belong to no section and are ignored.
    EXPECT_EQ(units_[18].name, 0u);
}

TEST_F(DataLoad, UnitsColumnsLandAtTheirOffsets)
{
    // Offset and width give the bytes of the record to look at; expect is their raw bit pattern,
    // so a float is listed by its bits: 2.5 is 0x40200000.
    struct Case { int column; const char* value; size_t offset; size_t width; uint32_t expect; };
    // Column order is not record order: column 26 lies at offset 52 and column 25 at 56. Flag
    // columns do not map straight to bits either: column 38 is bit 0, but column 47 is bit 10 and
    // column 65 is bit 31, so some bits have no column of their own.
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
        {38, "1", 144, 4, 0x1},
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
    // Every case reuses type 40; as a row replaces the whole record, nothing of the case before is
    // left to match by accident.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        ASSERT_EQ(load("&&UNITS\t0, \r\n" + unitsRow(40, c.column, c.value)), S_OK);
        uint32_t got = 0;
        // Copies only the field's own bytes into a zeroed number, so a narrow field compares as
        // its plain value on a little-endian machine.
        std::memcpy(&got, reinterpret_cast<const uint8_t*>(&units_[40]) + c.offset, c.width);
        EXPECT_EQ(got, c.expect);
    }
    // Text columns 1 and 12, and a short row: later columns stay 0.
    ASSERT_EQ(load("&&UNITS\t0, \r\n41, Rifles, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ABC\r\n"), S_OK);
    EXPECT_STREQ(text(units_[41].name), "Rifles");
    EXPECT_STREQ(text(units_[41].allowedRegions), "ABC");
    EXPECT_EQ(units_[41].col13, 0);
    EXPECT_EQ(units_[41].flags, 0u);
}

TEST_F(DataLoad, TerrainRowsTheAtlasRuleAndThe257thRow)
{
    // The first row is complete, to check the columns; the short rows after it serve only to fill
    // the table.
    std::string file = "&&TERRAIN\t0, \r\n";
    file += "Plains, 1, 2, 3, 4, 5, 6, ";
    for (int k = 0; k < 16; ++k)
        file += "1, ";
    file += "1, 1, 1, 1, 10, 11, 12, 1, 0, 1, 0, 0, 0, 64, 128, 32, 32\r\n";
    // With the full row this makes 257 rows for 256 slots. T255 gets the last slot, and T256 is
    // dropped rather than written past the table.
    for (int k = 1; k < 257; ++k)
        file += "T" + std::to_string(k) + "\r\n";
    file += "&&TERRAINTEXT\t0, \r\nGrassland\r\nHills\r\n";
    ASSERT_EQ(load(file), S_OK);
    EXPECT_EQ(terrainCount_, 256);
    // TERRAINTEXT rows rename the terrains in order from slot 0, so Plains and T1 change and the
    // rest keep their names.
    EXPECT_STREQ(text(terrain_[0].name), "Grassland");
    EXPECT_STREQ(text(terrain_[1].name), "Hills");
    EXPECT_STREQ(text(terrain_[255].name), "T255");
    // The six flag columns 1, 0, 1, 0, 0, 0 set bits 0 and 2, which is 0x5.
    EXPECT_EQ(terrain_[0].terrainFlags, 0x5u);
    EXPECT_EQ(terrain_[0].atlasLeft, 64);
    EXPECT_EQ(terrain_[0].atlasTop, 128);
    // The row ends in left, top, width and height, while the table keeps edges: 64 + 32 = 96 and
    // 128 + 32 = 160.
    EXPECT_EQ(terrain_[0].atlasRight, 96);
    EXPECT_EQ(terrain_[0].atlasBottom, 160);
}

TEST(ForceRows, OwnerCodeAndOldTypeNumbers)
{
    // The last two decimal digits are the region index and the hundreds go to the second byte, so
    // 342 splits into 42 and 3, and 7 into 7 and 0.
    EXPECT_EQ(forceOwnerFromCode(342).regionIndex, 42);
    EXPECT_EQ(forceOwnerFromCode(342).secondByte, 3);
    EXPECT_EQ(forceOwnerFromCode(7).regionIndex, 7);
    EXPECT_EQ(forceOwnerFromCode(7).secondByte, 0);
    // The number moves down by 1000 here, but stays as it is with 0 as the second argument, with
    // the lower number 20999, or in the kSecOof section.
    EXPECT_EQ(forceRowUnitType(kSecOob, 3, 21500), 20500);
    EXPECT_EQ(forceRowUnitType(kSecOob, 0, 21500), 21500);
    EXPECT_EQ(forceRowUnitType(kSecOob, 3, 20999), 20999);
    EXPECT_EQ(forceRowUnitType(kSecOof, 3, 21500), 21500);
}

TEST_F(DataLoad, EmptyOptionsFileKeepsEveryDefault)
{
    // memcmp also compares any gaps between fields, so both objects start from {} before
    // setDefaults.
    GameOptions defaults{};
    defaults.setDefaults();
    ASSERT_EQ(load("&&OPTIONS\t0, \r\n"), S_OK);
    EXPECT_EQ(std::memcmp(&options_, &defaults, sizeof defaults), 0);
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
    // Touches flag words, a colour, a float, arrays at their first and later entries, and a
    // negative number. 9.25 has an exact binary form, so a text round trip can return the same
    // bits.
    GameOptions changed{};
    changed.setDefaults();
    changed.flags0 = 0x12345678;
    // Keeps the default bits of this word and adds one.
    changed.flags3 = 0x00560000 | 0x2;
    changed.playercolor[200] = 0x01020304;
    changed.zoomvalues[13] = 9.25f;
    changed.usecurr[3] = 7;
    changed.opdifficulty = 4;
    changed.speedrateslices[0] = -1;
    ASSERT_EQ(writeOptionsIni(changed, "Opts"), S_OK);

    auto file = plat::readFile("INI\\Opts.INI");
    ASSERT_TRUE(file.has_value());
    const std::string written(file->begin(), file->end());
    // rfind from position 0 can match only at the very start, so this tests the file's first line.
    EXPECT_EQ(written.rfind("&&OPTIONS\t0, \r\n", 0), 0u);
    EXPECT_NE(written.find("opturnlength:\t1440, \r\n"), std::string::npos);
    // The file ends in one zero byte after the last line end. The length 3 is needed because a
    // plain literal would stop before that zero.
    EXPECT_EQ(written.substr(written.size() - 3), std::string("\r\n\0", 3));

    // options_ still holds the defaults here, so every changed value has to come from the file.
    ASSERT_EQ(openDataFile(".INI", "Opts"), S_OK);
    EXPECT_EQ(std::memcmp(&options_, &changed, sizeof changed), 0);

    // A file that names one key changes that key only; the loader clears its check bits.
    options_.setDefaults();
    ASSERT_EQ(load("&&OPTIONS\t0, \r\nopturnlength: 60\r\nsyncpause: 1\r\n"), S_OK);
    GameOptions expect{};
    expect.setDefaults();
    expect.opturnlength = 60;
    // syncpause is one bit of a shared word, so the other default bits of flags3 must survive the
    // load.
    expect.flags3 |= optFlags3::syncpause;
    EXPECT_EQ(std::memcmp(&options_, &expect, sizeof expect), 0);
}

TEST_F(DataLoad, OptionsWriteRefusesBadNamesAndFailedWrites)
{
    GameOptions o{};
    o.setDefaults();
    // A name must be a plain file name: either kind of folder separator is refused.
    EXPECT_EQ(writeOptionsIni(o, "..\\evil"), E_FAIL);
    EXPECT_EQ(writeOptionsIni(o, "a/b"), E_FAIL);
    // A folder where the file should go: the write fails and is reported.
    std::filesystem::create_directories(folder_ / "INI" / "Busy.INI");
    EXPECT_EQ(writeOptionsIni(o, "Busy"), E_FAIL);
}

TEST_F(DataLoad, HotkeyModifiersAreClampedAndKeyCodesChecked)
{
    // The second and third fields choose the first two indexes of gHotkeys. 7 is cut to 2 and -1
    // raised to 0, so the row lands in gHotkeys[2][0].
    ASSERT_EQ(load("&&HOTKEYS\t0, \r\n"
                   "0x41, 7, -1, 1572, 3, POPUP, 1, 2\r\n"
                   "0, 0, 0, 99\r\n"
                   "256, 0, 0, 98\r\n"),
              S_OK);
    EXPECT_EQ(gHotkeys[2][0][0x41].action, 1572);
    EXPECT_EQ(gHotkeys[2][0][0x41].value, 3);
    EXPECT_STREQ(text(gHotkeys[2][0][0x41].text), "POPUP");
    // The row with key code 0 carried action 99; it is dropped, not stored in slot 0.
    EXPECT_EQ(gHotkeys[0][0][0].action, 0);
}

TEST_F(DataLoad, GuiTranslationAndTheBackquoteRule)
{
    // The translation table outlives a test, so it is emptied here and again at the end.
    releaseGuiTranslations();
    ASSERT_EQ(load("&&GUITRANS\t0, \r\nStart, Begin\r\nQuit, \"Leave the game\"\r\n"), S_OK);
    EXPECT_TRUE(guiTranslationsLoaded());
    TextHandle tip = newRecordText("Start");
    // With 0 passed in, the result is the length of the new text, 5 for "Begin". The non-zero
    // values 12 and 40 below come back as they were, even though "Leave the game" has 14
    // characters.
    EXPECT_EQ(translateText(tip, 0), 5u);
    EXPECT_STREQ(text(tip), "Begin");
    // A closing backquote keeps a text from being translated, and the mark itself stays in it.
    TextHandle quoted = newRecordText("Start`");
    EXPECT_EQ(translateText(quoted, 12), 12u);
    EXPECT_STREQ(text(quoted), "Start`");
    TextHandle quit = newRecordText("Quit");
    EXPECT_EQ(translateText(quit, 40), 40u);
    EXPECT_STREQ(text(quit), "Leave the game");
    // The test made these texts and has to free each one, translated or not.
    for (TextHandle* h : {&tip, &quoted, &quit})
        freeRecordText(*h);
    releaseGuiTranslations();
}

TEST_F(DataLoad, WidgetFieldsOfAnotherTypeAreNeitherReadNorWritten)
{
    // Definitions are global and counted from 0; without this, indexes 0 and 1 below could belong
    // to another test.
    releaseScreenDefs();
    // The number in the header is the widget type and decides which fields count: teText means
    // nothing for type 6 and is skipped there, while type 17 takes it. Type 24 makes no widget at
    // all, so the count is 2.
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

    std::string out;
    SectionContext w;
    // Sets up by hand what the writer needs: where the text goes, the section, the record's bytes,
    // and the widget type in headerValue, which selects the fields to write.
    w.out = &out;
    w.section = kSecHapob;
    w.headerValue = 6;
    w.record = reinterpret_cast<uint8_t*>(&pic);
    w.recordSize = sizeof pic;
    ASSERT_EQ(writeSection(w), S_OK);
    EXPECT_NE(out.find("bitmapstyles\t4, 5, \r\n"), std::string::npos);
    // The input gave this picture a teText; it must not come back out.
    EXPECT_EQ(out.find("teText"), std::string::npos);
    releaseScreenDefs();
}

TEST_F(DataLoad, MalformedFilesNeverCrashOrWriteOutsideARecord)
{
    // One row with 10000 values, far more than the 132 that a unit record takes.
    std::string many = "&&UNITS\t0, \r\n50";
    for (int k = 0; k < 10000; ++k)
        many += ", 1";
    many += "\r\n";
    // 131 is odd, so each run of 256 steps gives every byte value once; the 4096 bytes hold 16
    // such runs, with zeros, quotes and line ends among them. The pattern is the same on every
    // run.
    std::string garbage = "&&OPTIONS\t0, \r\n";
    for (int k = 0; k < 4096; ++k)
        garbage += char((k * 131 + 7) & 0xFF);
    // Each file breaks one rule of the format. The last one states its length because the zero
    // byte after A would otherwise end the string there.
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
    for (const std::string& c : cases) {
        SCOPED_TRACE(c.substr(0, 40));
        // The result is left unchecked on purpose: a malformed file may load or fail, and only its
        // effect on the tables counts.
        load(c);
    }
    EXPECT_EQ(units_[50].unitCategory, 1);   // the extra columns were ignored
    // The unclosed quote in row 61 ends with its line, so the next row is read as usual.
    EXPECT_STREQ(text(units_[62].name), "X");
    // The 20-digit number ends as 255, the largest value of this one-byte field.
    EXPECT_EQ(units_[63].unitCategory, 255);
    // The three colours were stored from a file whose next key has no values, and the garbage
    // loaded later did not change them.
    EXPECT_EQ(options_.playercolor[0], 1u);
}

TEST_F(DataLoad, ScenarioSetUpKeysFillTheGameSetup)
{
    // SetUp binds no world, so this test adds its own; TearDown clears the pointer with the other
    // targets.
    auto world = std::make_unique<World>();
    gLoaderTargets.world = world.get();
    // The file has no section header, so the load below names the section itself. The last line
    // lacks its colon and must be ignored: difficulty[0] stays 3.
    writeIni("S", "startymd: 1936, 9, 1\r\ndifficulty: 3, 1, 2\r\nfogofwar: 0\r\nnounits: 1\r\n"
                  "inclfile: AllLoad\r\nvictoryhex: -4, 7\r\ndifficulty 4\r\n");
    // Starts from the default rules so that the check can show that fogofwar: 0 clears its own bit
    // and no other.
    world->setup.head.ruleFlags = kDefaultRuleFlags;
    ASSERT_EQ(openDataFile(".CSV", "S", false, nullptr, kSecGmc), S_OK);
    const GameSetup& s = world->setup;
    EXPECT_EQ(s.startYear, 1936);
    EXPECT_EQ(s.startMonth, 9);
    EXPECT_EQ(s.startDay, 1);
    EXPECT_EQ(s.head.difficulty[0], 3);
    EXPECT_EQ(s.head.difficulty[2], 2);
    // A key set to 0 clears its rule bit, while nounits: 1 sets one in the second flag word.
    EXPECT_EQ(s.head.ruleFlags, kDefaultRuleFlags & ~kRuleFogOfWar);
    EXPECT_EQ(s.head.ruleFlags2, kRule2NoUnits);
    EXPECT_STREQ(text(s.inclfile), "AllLoad");
    EXPECT_EQ(s.victoryHexX, -4);
    EXPECT_EQ(s.victoryHexY, 7);
    // The setup holds only a handle, so the text behind it is freed by hand.
    freeRecordText(world->setup.inclfile);
}
