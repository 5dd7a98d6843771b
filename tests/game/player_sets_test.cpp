// Player settings: saved and read back whole; a file of the game folder with only some
// options changes only those; names that would leave the folder are refused and change
// nothing. A player set, the person's options file and the tutorials' file each read their
// own sections only: a computer players' table in one (or in a file it includes) is left
// alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ai/ai_tables.h"
#include "game/player_sets.h"
#include "platform/files.h"
#include "screens/tutorial.h"
#include "tests/temp_path.h"
#include "world/dataload.h"
#include "world/game_options.h"

namespace {

class PlayerSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = makeTempFolder("dunmark-playersets");
        ASSERT_FALSE(root_.empty());
        previousGame_ = plat::gameFolder();
        std::filesystem::create_directories(root_ / "game" / "INI" / "PlayerSet");
        plat::setGameFolder(root_ / "game");
        const char* config = std::getenv("XDG_CONFIG_HOME");
        previousConfig_ = config != nullptr ? config : "";
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    }
    void TearDown() override
    {
        setenv("XDG_CONFIG_HOME", previousConfig_.c_str(), 1);
        plat::setGameFolder(previousGame_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path root_, previousGame_;
    std::string previousConfig_;
};

TEST_F(PlayerSets, SavedSettingsComeBackAndAGameFolderSetChangesOnlyWhatItNames)
{
    GameOptions saved;
    saved.setDefaults();
    saved.flags1 ^= optFlags1::ovshowgrid;
    saved.autosaveturns = 7;
    ASSERT_EQ(savePlayerSet(saved, "Evening"), S_OK);
    EXPECT_TRUE(std::filesystem::exists(root_ / "config" / "Ravelstone" / "Dunmark QV" / "PlayerSet" / "Evening.INI"));
    GameOptions read;
    read.setDefaults();
    ASSERT_EQ(loadPlayerSet(read, "Evening"), S_OK);
    EXPECT_EQ(read.flags1, saved.flags1);
    EXPECT_EQ(read.autosaveturns, 7);

    std::ofstream(root_ / "game" / "INI" / "PlayerSet" / "Quiet.INI", std::ios::binary)
        << "&&OPTIONS\t0, \r\nautosaveturns:\t30, \r\n";
    ASSERT_EQ(loadPlayerSet(read, "Quiet"), S_OK);
    EXPECT_EQ(read.autosaveturns, 30);
    EXPECT_EQ(read.flags1, saved.flags1);   // not named in the file: kept
}

TEST_F(PlayerSets, NamesOutsideTheFolderAndMissingSetsChangeNothing)
{
    GameOptions options;
    options.setDefaults();
    const GameOptions before = options;
    for (const char* name : {"", "../Options", "a/b", "a\\b", "..", "tab\there"}) {
        EXPECT_EQ(savePlayerSet(options, name), E_FAIL) << name;
        EXPECT_EQ(loadPlayerSet(options, name), E_FAIL) << name;
    }
    EXPECT_EQ(loadPlayerSet(options, "Nobody"), E_FAIL);
    EXPECT_EQ(std::memcmp(&options, &before, sizeof options), 0);
    EXPECT_FALSE(std::filesystem::exists(root_ / "config" / "Ravelstone" / "Dunmark QV" / "Options.INI"));
}

// Each file with a computer players' weighting row and an include of a file that holds
// another, then its own section: the own value is read, the table stays as it was.
TEST_F(PlayerSets, PersonalFilesReadOnlyTheirOwnSections)
{
    const std::string foreign = "&&UNITWEIGHTING\t0, \r\n9.50, 9.50, 9.50, \r\n#include Evil.CSV INI\\ 0\r\n";
    std::ofstream(root_ / "game" / "INI" / "Evil.CSV", std::ios::binary) << "&&UNITWEIGHTING\t0, \r\n7.25, 7.25, \r\n";
    const std::filesystem::path personal = root_ / "config" / "Ravelstone" / "Dunmark QV";
    std::filesystem::create_directories(personal / "PlayerSet");
    std::filesystem::create_directories(root_ / "game" / "INI" / "Tutorials");
    struct Case {
        const char* what;
        std::filesystem::path file;
        std::string own;                        // the file's own section
        std::function<bool()> readsOwnValue;   // reads the file; true when its own value came in
    };
    const Case cases[] = {
        {"a player set", personal / "PlayerSet" / "Foreign.INI", "&&OPTIONS\t0, \r\nautosaveturns:\t41, \r\n",
         [] {
             GameOptions options;
             options.setDefaults();
             return loadPlayerSet(options, "Foreign") == S_OK && options.autosaveturns == 41;
         }},
        {"the person's options", personal / "Options.INI", "&&OPTIONS\t0, \r\nautosaveturns:\t42, \r\n",
         [] {
             GameOptions options;
             return readOptionsFiles(options, "Options") == S_OK && options.autosaveturns == 42;
         }},
        {"the tutorials", root_ / "game" / "INI" / "Tutorials" / "Tutorials.INI",
         "&&TUTORIAL\t3, \r\n0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1916, 0, 0, 0\r\n",
         [] {
             loadTutorials();
             const bool read = tutorialExists(3);
             releaseTutorial();
             return read;
         }},
    };
    for (const Case& c : cases) {
        std::ofstream(c.file, std::ios::binary) << foreign << c.own;
        WeightingRow before[kWeightingRows];
        std::memcpy(before, gUnitWeighting, sizeof before);
        EXPECT_TRUE(c.readsOwnValue()) << c.what;
        EXPECT_EQ(std::memcmp(before, gUnitWeighting, sizeof before), 0) << c.what;
    }
}

} // namespace
