// Game-path resolution, plain file names, replacing writes and folder listing.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

// A writer killed while it wrote leaves its temporary behind: the temporaries this machine's
// processes that no longer run made go; every name whose writer is not known to be gone stays
// (a running writer's, another machine's, the older form's, names only like them, and what is
// no plain file).
TEST_F(GameFolder, TemporariesOfWritersThatNoLongerRunAreRemoved) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);   // its number names a writer that no longer runs
    const std::string dead = std::to_string(child);
    const auto tmp = [](const std::string& file, pid_t pid, uint32_t n) {
        return plat::replacingTemporaryName(file, int(pid), n);
    };
    // This machine's mark, and another machine's: the same form, one digit apart.
    const std::string probe = tmp("x", 1, 0);
    ASSERT_EQ(probe.substr(0, 6), "x.tmp-");
    const std::string mark = probe.substr(6, 16);
    ASSERT_EQ(mark.find_first_not_of("0123456789abcdef"), std::string::npos) << probe;
    ASSERT_EQ(probe.substr(22), "-1-0");
    std::string other = mark;
    other[0] = other[0] == '0' ? '1' : '0';
    std::string upper = mark;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return char(std::toupper(c)); });

    const std::vector<std::string> gone = {tmp("a-QV.SAV", child, 0), tmp("b.SAV", child, 12),
                                           tmp("c", child, 4294967295u)};
    const struct {
        std::string name;
        const char* why;
    } kept[] = {
        {"a-QV.SAV", "the file itself"},
        {tmp("d.SAV", getpid(), 3), "a running writer's"},
        {"e.SAV.tmp-" + other + "-" + dead + "-0", "another machine's, whose processes are not seen here"},
        {"f.SAV.tmp" + dead + "-0", "the older form: where it was made is not known"},
        {"notes.tmp" + dead + "-1", "another program's name of the older form"},
        {"g.SAV.tmp-" + upper + "-" + dead + "-0", "the mark in capitals"},
        {tmp("h.SAV", child, 0) + ".bak", "more after the count"},
        {"i.SAV.tmp-" + mark + "-0" + dead + "-0", "a number with a leading zero"},
        {"j.SAV.tmp-" + mark + "-" + dead + "-", "no count"},
        {"k.SAV.tmp-" + mark + "-" + dead, "no count and no dash"},
        {"l.SAV.tmp-" + mark + "-" + dead + "-4294967296", "a count past 32 bits"},
        {"m.SAV.tmp-" + mark.substr(1) + "-" + dead + "-0", "a mark one digit short"},
        {"n.SAV.tmp-" + mark + "-0-0", "process 0"},
        {".tmp-" + mark + "-" + dead + "-0", "no file before the mark"},
    };
    for (const std::string& name : gone) put("Saves/" + name);
    for (const auto& k : kept) put("Saves/" + k.name);
    // Names of the exact form that are no plain file: a folder, and a link to a file.
    const std::string folderName = tmp("o.SAV", child, 1), linkName = tmp("p.SAV", child, 2);
    fs::create_directories(root_ / "Saves" / folderName);
    fs::create_symlink(root_ / "Saves/a-QV.SAV", root_ / "Saves" / linkName);

    plat::removeDeadWritersTemporaries("Saves");
    for (const std::string& name : gone) EXPECT_FALSE(fs::exists(root_ / "Saves" / name)) << name;
    for (const auto& k : kept) EXPECT_TRUE(fs::exists(root_ / "Saves" / k.name)) << k.why << ": " << k.name;
    EXPECT_TRUE(fs::is_directory(root_ / "Saves" / folderName));
    EXPECT_TRUE(fs::is_symlink(root_ / "Saves" / linkName));
    EXPECT_EQ(plat::listFolder("Saves", "*", true).size(), std::size(kept) + 2);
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
