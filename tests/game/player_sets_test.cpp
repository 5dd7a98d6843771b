// Player settings: saved and read back whole; a file of the game folder with only some
// options changes only those; names that would leave the folder are refused and change
// nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/player_sets.h"
#include "platform/files.h"
#include "tests/temp_path.h"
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

} // namespace
