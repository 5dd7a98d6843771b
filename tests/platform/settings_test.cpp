// The settings store: where its file lives, round trips, defaults and damaged files.
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include "tests/temp_path.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a temporary folder of its own, reached either through XDG_CONFIG_HOME or by a
// file path given to the store. Values set on one store go to disk with save and come back through
// load into another; damaged files are written by hand and only loaded. The fixture puts the
// environment variable back afterwards, since it is shared by the whole process.
class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const char* configHome = std::getenv("XDG_CONFIG_HOME");
        // Copied, because a later setenv may invalidate what getenv returned. The optional keeps
        // an unset variable apart from an empty one, so TearDown can restore either.
        previousConfigHome_ = configHome ? std::optional<std::string>(configHome) : std::nullopt;
        root_ = makeTempFolder("dunmark-settings");
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override {
        if (previousConfigHome_)
            setenv("XDG_CONFIG_HOME", previousConfigHome_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        // With an error code, a failed removal doesn't throw out of TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path root_;
    std::optional<std::string> previousConfigHome_;
};

TEST_F(SettingsFolder, KeyBecomesFileUnderConfigHome) {
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    // Backslashes in the key separate folders: the leading "Software" is dropped, and the last
    // part becomes the file name with ".ini" added.
    const plat::SettingsStore store("Software\\Ravelstone\\Dunmark QV");
    EXPECT_EQ(store.file(), root_ / "Ravelstone" / "Dunmark QV.ini");
    // Nothing here creates the "Ravelstone" folder, so save has to.
    ASSERT_TRUE(store.save());
    EXPECT_TRUE(fs::is_regular_file(store.file()));
}

TEST_F(SettingsFolder, RoundTripKeepsValuesAndDefaultsWhereNoneFit) {
    const fs::path file = root_ / "sub" / "settings.ini";
    plat::SettingsStore out("Software\\Test", file);
    // The backslash, quotes, equals sign and line break could each be taken for syntax in a file
    // of name=type:value lines.
    out.setString("Player Name", "Ann \\ \"the\" = Bold\nsecond line");
    out.setString("Odd=Name", "x");
    out.setString("Empty", "");
    out.setString("Long", "0123456789");
    out.setNumber("Gamerezx", 1024);
    out.setNumber("Max", 0xFFFFFFFFu);
    ASSERT_TRUE(out.save());

    // A second store, so the values can only come from the file.
    plat::SettingsStore in("Software\\Test", file);
    ASSERT_TRUE(in.load());
    std::string text = "default";
    uint32_t number = 7;
    // Asked for in lower case though stored as "Player Name": names match regardless of case.
    EXPECT_TRUE(in.getString("player name", text, 260));
    EXPECT_EQ(text, "Ann \\ \"the\" = Bold\nsecond line");
    EXPECT_TRUE(in.getString("Odd=Name", text, 260));
    EXPECT_EQ(text, "x");
    EXPECT_TRUE(in.getString("Empty", text, 1));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(in.getNumber("Gamerezx", number));
    EXPECT_EQ(number, 1024u);
    EXPECT_TRUE(in.getNumber("Max", number));
    EXPECT_EQ(number, 0xFFFFFFFFu);

    // Missing, of the other type, or too long for the caller's room: the default stays.
    text = "default";
    number = 7;
    EXPECT_FALSE(in.getString("Missing", text, 260));
    EXPECT_FALSE(in.getString("Gamerezx", text, 260));
    EXPECT_FALSE(in.getNumber("Player Name", number));
    // The room includes a terminating zero: ten characters fail with 10 and fit with 11, just as
    // the empty string above needs 1.
    EXPECT_FALSE(in.getString("Long", text, 10));
    EXPECT_EQ(text, "default");
    EXPECT_EQ(number, 7u);
    EXPECT_TRUE(in.getString("Long", text, 11));
    EXPECT_EQ(text, "0123456789");
}

TEST_F(SettingsFolder, DamagedLinesAreSkippedGoodOnesKept) {
    const fs::path file = root_ / "damaged.ini";
    // Load reports false for such a file yet keeps its good lines. 4294967296 is one more than a
    // uint32_t holds, and "12x" is refused whole instead of being read as 12.
    std::ofstream(file) << "Good=n:5\n"
                           "no separator\n"
                           "Neg=n:-1\n"
                           "Big=n:4294967296\n"
                           "Junk=n:12x\n"
                           "Kind=q:1\n"
                           "Escape=s:bad\\q\n"
                           "Text=s:fine\n";
    plat::SettingsStore store("Software\\Test", file);
    EXPECT_FALSE(store.load());
    uint32_t number = 1;
    std::string text;
    EXPECT_TRUE(store.getNumber("Good", number));
    EXPECT_EQ(number, 5u);
    EXPECT_TRUE(store.getString("Text", text, 64));
    EXPECT_EQ(text, "fine");
    for (const char* name : {"Neg", "Big", "Junk", "Kind"}) EXPECT_FALSE(store.getNumber(name, number)) << name;
    EXPECT_FALSE(store.getString("Escape", text, 64));
    EXPECT_TRUE(plat::SettingsStore("Software\\Test", root_ / "none.ini").load());   // no file: empty store

    // A good line at the head of a file far larger than any settings file: nothing is taken.
    const fs::path huge = root_ / "huge.ini";
    std::ofstream(huge) << "Good=n:5\n";
    // Growing the file to 64 MiB leaves its valid first line in place, so only the size can make
    // load refuse it.
    fs::resize_file(huge, 64u << 20);   // sparse: no disk used
    plat::SettingsStore hugeStore("Software\\Test", huge);
    EXPECT_FALSE(hugeStore.load());
    EXPECT_FALSE(hugeStore.getNumber("Good", number));
}

} // namespace
