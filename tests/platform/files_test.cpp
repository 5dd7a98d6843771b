// Game-path resolution, plain file names, replacing writes and folder listing.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "tests/temp_game_folder.h"

namespace fs = std::filesystem;

namespace {

class GameFolder : public TempGameFolder {};

TEST_F(GameFolder, ResolvesGamePathsCaseInsensitivelyInsideTheFolder) {
    put("Sounds/Music/01.mp3");
    put("GRAPHICS/CURSORS.PNG");
    const struct {
        const char* gamePath;
        const char* expected;   // relative to the game folder; null: refused
    } cases[] = {
        {"SOUNDS\\MUSIC\\01.MP3", "Sounds/Music/01.mp3"},
        {"graphics/cursors.png", "GRAPHICS/CURSORS.PNG"},
        {".\\graphics\\\\Cursors.png", "GRAPHICS/CURSORS.PNG"},
        {"sounds\\NewFolder\\New.TXT", "Sounds/NewFolder/New.TXT"},   // not there yet: spelling kept
        {"GRAPHICS\\..\\sounds\\music", "Sounds/Music"},
        {"Missing\\..\\sounds", "Sounds"},
        {"..\\outside.txt", nullptr},
        {"Sounds\\..\\..\\outside.txt", nullptr},
        {"Sounds\\Music\\..\\..\\..\\etc\\passwd", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<fs::path> got = plat::resolvePath(c.gamePath);
        if (c.expected == nullptr) {
            EXPECT_FALSE(got.has_value()) << c.gamePath;
        } else {
            ASSERT_TRUE(got.has_value()) << c.gamePath;
            EXPECT_EQ(*got, root_ / c.expected) << c.gamePath;
        }
    }
    EXPECT_EQ(plat::resolvePath("/var/Some/Where"), fs::path("/var/Some/Where"));
    EXPECT_TRUE(plat::fileExists("sounds\\music\\01.MP3"));
    EXPECT_FALSE(plat::fileExists("sounds\\music"));
}

TEST(PlainFileName, AcceptsOnlyBareBoundedPrintableNames) {
    const struct {
        std::string name;
        bool plain;
    } cases[] = {
        {"Game 1.SAV", true},   {"", false},          {".", false},
        {"..", false},          {"a/b", false},       {"a\\b", false},
        {"bad\tname", false},   {std::string("nul\0x", 5), false}, {std::string(128, 'n'), true},
        {std::string(129, 'n'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::isPlainFileName(c.name), c.plain) << c.name;
}

TEST_F(GameFolder, ReplacingWriteSwapsWholeFileOrLeavesTheOldOne) {
    put("SAVE/game.sav", "old");
    const std::string head = "new ", tail = "data";
    const plat::ConstBuffer parts[] = {{head.data(), head.size()}, {nullptr, 99}, {tail.data(), tail.size()}};
    ASSERT_TRUE(plat::writeFileReplacing("save\\GAME.SAV", parts, 3));
    EXPECT_EQ(readText("SAVE/game.sav"), "new data");

    // The target is a folder, or its parent is a file: nothing may change, no temporary may remain.
    fs::create_directories(root_ / "SAVE/folder.sav");
    EXPECT_FALSE(plat::writeFileReplacing("SAVE\\folder.sav", parts, 1));
    std::string why;
    EXPECT_FALSE(plat::writeFileReplacing("SAVE\\game.sav\\inner", parts, 1, &why));
    EXPECT_EQ(why, "Not a directory");
    EXPECT_EQ(readText("SAVE/game.sav"), "new data");
    EXPECT_TRUE(fs::is_directory(root_ / "SAVE/folder.sav"));
    EXPECT_EQ(plat::listFolder("SAVE", "*", true), (std::vector<std::string>{"folder.sav", "game.sav"}));
}

// Two programs replacing one file at the same moment (copies of the game on one machine
// saving for all into a shared folder) each write through a temporary of their own: every
// write succeeds, and the file is one writer's whole.
TEST_F(GameFolder, ProgramsReplacingOneFileAtOnceEachSucceed) {
    const std::string mine(200000, 'p'), theirs(150000, 'c');
    const auto writeMany = [](const std::string& text) {
        const plat::ConstBuffer part{text.data(), text.size()};
        int failures = 0;
        for (int i = 0; i < 40; ++i) failures += plat::writeFileReplacing("Multi\\shared.sav", &part, 1) ? 0 : 1;
        return failures;
    };
    fs::create_directories(root_ / "Multi");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(writeMany(theirs) == 0 ? 0 : 1);
    EXPECT_EQ(writeMany(mine), 0);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program's writes failed";
    const std::string now = readText("Multi/shared.sav");
    EXPECT_TRUE(now == mine || now == theirs) << now.size();
    EXPECT_EQ(plat::listFolder("Multi", "*"), (std::vector<std::string>{"shared.sav"}));
}

// A writer killed while it wrote leaves "<file>.tmp<pid>-<n>" behind: the temporaries of
// processes that no longer run go; those of running ones (this one's) and other names stay.
TEST_F(GameFolder, TemporariesOfWritersThatNoLongerRunAreRemoved) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);   // its number names a writer that no longer runs
    const std::string dead = std::to_string(child), live = std::to_string(getpid());
    const std::vector<std::string> gone = {"a-QV.SAV.tmp" + dead + "-0", "b.SAV.tmp" + dead + "-12"};
    const std::vector<std::string> kept = {"a-QV.SAV",          "c.SAV.tmp" + live + "-3", "d.SAV.tmp" + dead,
                                           "e.tmp" + dead + "-x", ".tmp" + dead + "-1",    "f.SAV.tmpx-1"};
    for (const auto& names : {gone, kept})
        for (const std::string& name : names) put("Saves/" + name);
    plat::removeDeadWritersTemporaries("Saves");
    std::vector<std::string> left = plat::listFolder("Saves", "*"), expected = kept;
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

TEST_F(GameFolder, AFolderTakesFilesOnlyWhereOneCanBeWritten) {
    std::string why;
    EXPECT_TRUE(plat::folderTakesFiles("Saves\\Multiplayer", &why)) << why;
    EXPECT_TRUE(fs::is_directory(root_ / "Saves/Multiplayer"));
    EXPECT_TRUE(plat::listFolder("Saves\\Multiplayer", "*.*").empty()) << "the probe is removed";
    put("Plain/file", "x");
    EXPECT_FALSE(plat::folderTakesFiles("Plain\\file\\Saves", &why));
    EXPECT_EQ(why, "Not a directory");
}

// Copies of the game that mark one folder each see the others' marks, never their own.
TEST_F(GameFolder, FolderMarksSeeEachOther) {
    fs::create_directories(root_ / "Shared");
    plat::FolderMark first, second;
    ASSERT_TRUE(first.take("Shared"));
    EXPECT_FALSE(first.othersHold());
    ASSERT_TRUE(second.take("shared"));
    EXPECT_TRUE(first.othersHold());
    EXPECT_TRUE(second.othersHold());
    second.release();
    EXPECT_FALSE(first.othersHold());
    EXPECT_FALSE(second.othersHold());   // not held: it says nothing
    EXPECT_FALSE(second.take("Missing"));
}

TEST_F(GameFolder, ListsByPatternWithoutCaseInNameOrder) {
    for (const char* name : {"b.SAV", "A.sav", "c.txt", "noext"}) put(fs::path("Saves") / name);
    fs::create_directories(root_ / "Saves/Dir.sav");
    const struct {
        const char* pattern;
        bool folders;
        std::vector<std::string> expected;
    } cases[] = {
        {"*.sav", false, {"A.sav", "b.SAV"}},
        {"*.SAV", true, {"A.sav", "b.SAV", "Dir.sav"}},
        {"?.txt", false, {"c.txt"}},
        {"*.*", false, {"A.sav", "b.SAV", "c.txt", "noext"}},
        {"n*e*t", false, {"noext"}},
        {"*.mapx", false, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::listFolder("SAVES", c.pattern, c.folders), c.expected) << c.pattern;
    EXPECT_TRUE(plat::listFolder("NoSuchFolder", "*").empty());
}

TEST_F(GameFolder, WriteFileCreatesReplacesAndAppends) {
    plat::WriteFile file;
    ASSERT_TRUE(file.open("log.txt", false));
    ASSERT_TRUE(file.write("one ", 4));
    file.close();
    ASSERT_TRUE(file.open("LOG.TXT", true));
    ASSERT_TRUE(file.write("two", 3));
    file.close();
    EXPECT_EQ(readText("log.txt"), "one two");
    ASSERT_TRUE(file.open("log.txt", false));
    file.close();
    EXPECT_EQ(readText("log.txt"), "");
    EXPECT_FALSE(file.write("x", 1));
}

} // namespace
