// Game files and talk: the file list, the chat recipients and the console codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "game/game_files.h"
#include "net/chat.h"
#include "world/user_files.h"
#include "tests/sim_fixture.h"
#include "tests/temp_game_folder.h"
#include "world/commands.h"
#include "world/dataload.h"
#include "world/scenario.h"
#include "world/peer_session.h"

namespace {

using GameFileList = TempGameFolder;

TEST_F(GameFileList, ListsTheMatchingFilesWithoutTheirExtension)
{
    std::vector<FileListRow> rows;
    put("Saves/keep.txt");
    EXPECT_EQ(fillFileList("Saves\\", rows, "", ".SAV", false), 0);
    EXPECT_TRUE(rows.empty());
    put("Saves/Alpha-QV.SAV");
    put("Saves/Beta-QV.SAV");
    put("Saves/MPSAVE-x.SAV");
    ASSERT_EQ(fillFileList("Saves\\", rows, "", ".SAV", true), 3);
    EXPECT_EQ(rows[0].data, "Alpha-QV");
    EXPECT_EQ(rows[0].text, "Alpha-QV");
    EXPECT_EQ(rows[0].flags, 0u);
    EXPECT_EQ(rows[2].value, 3);
    ASSERT_EQ(fillFileList("Saves\\", rows, "MPSAVE", ".SAV", false), 1);
    EXPECT_EQ(rows[0].flags, 0x200001u);
}

// Rows come sorted regardless of case and numbered in that order; hidden files, names with
// control characters and names too long for the session's name are not offered.
TEST_F(GameFileList, SortsAndLeavesOutHiddenAndUnusableNames)
{
    put("Saves/zeta-QV.SAV");
    put("Saves/Alpha-QV.SAV");
    put("Saves/beta-QV.SAV");
    put("Saves/.hidden-QV.SAV");
    put("Saves/bad\x01name.SAV");
    put(std::string("Saves/").append(100, 'x').append(".SAV"));
    put(std::string("Saves/").append(99, 'y').append(".SAV"));
    std::vector<FileListRow> rows;
    ASSERT_EQ(fillFileList("Saves\\", rows, "", ".SAV", true), 4);
    EXPECT_EQ(rows[0].data, "Alpha-QV");
    EXPECT_EQ(rows[1].data, "beta-QV");
    EXPECT_EQ(rows[2].data, std::string(99, 'y'));
    EXPECT_EQ(rows[3].data, "zeta-QV");
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].value, int(i) + 1);
}

// A file the file-text table names is listed under its display text; the lookup matches the
// name exactly and gives back any other name as it is.
TEST_F(GameFileList, TheFileTextTableGivesDisplayNames)
{
    put("INI/Names.CSV", "&&FILETEXT\t0, \r\nAlpha-QV, \"The Alpha game\"\r\n&&END\t0, \r\n");
    ASSERT_EQ(openDataFile(".CSV", "Names"), S_OK);
    EXPECT_EQ(lookupFileListName("Alpha-QV"), "The Alpha game");
    EXPECT_EQ(lookupFileListName("alpha-QV"), "alpha-QV");
    EXPECT_EQ(lookupFileListName("Beta-QV"), "Beta-QV");
    put("Saves/Alpha-QV.SAV");
    std::vector<FileListRow> rows;
    ASSERT_EQ(fillFileList("Saves\\", rows, "", ".SAV", true), 1);
    EXPECT_EQ(rows[0].text, "The Alpha game");
    EXPECT_EQ(rows[0].data, "Alpha-QV");
    releaseLoaderTables(scenarioTables().strings);
    EXPECT_EQ(lookupFileListName("Alpha-QV"), "Alpha-QV");
}

TEST_F(GameFileList, QuitWritesTheBackupAndAsksToClose)
{
    giveEmptyMap(theWorld(), 4, 3);
    plat::clearMessages();
    quitWithBackup(theWorld());
    EXPECT_TRUE(std::filesystem::exists(personalDataSubfolder("BACKUPS") + "AUTOBACKUPQ.MAPX"));
    EXPECT_TRUE(std::filesystem::exists(personalDataSubfolder("BACKUPS") + "AUTOBACKUPQ.OOF"));
    plat::Message msg;
    ASSERT_TRUE(plat::peekMessage(msg, true));
    EXPECT_EQ(msg.message, plat::WM_CLOSE);
    theWorld().allocateForMap();
}

TEST(ChatLines, RecipientsByGroup)
{
    SimWorld f;
    World& w = *f.world;
    w.playerSlots[0].region = 1;   // the local player
    w.playerSlots[3].region = 2;
    w.obtainRegion(3);
    w.rebuildRegionIndex();
    f.region(3).status = kRegionComputer;
    w.playerSlots[5].region = 3;
    f.region(1).immediate.allied.add(2);
    f.region(1).immediate.atWar.add(3);
    EXPECT_EQ(chatRecipients(w, 0), 0xFFFFFFFFu);
    EXPECT_EQ(chatRecipients(w, 1), 1u << 3);
    EXPECT_EQ(chatRecipients(w, 3), 1u << 5);
    EXPECT_EQ(chatRecipients(w, 2) & ((1u << 3) | (1u << 5)), 0u);
    storedChatMask() = 0x30;
    EXPECT_EQ(chatRecipients(w, 4), 0x30u);
    const uint32_t self = 1u << peerSession().localSlot;
    EXPECT_EQ(chatRecipients(w, 5), self);
    EXPECT_EQ(chatRecipients(w, 9), self);
}

// A line's field takes what the sent line carries after its label, and no less: a field filled
// to its end arrives whole, its last word included, whichever label goes before it.
TEST(ChatLines, AFullFieldArrivesWhole)
{
    SimWorld f;
    World& w = *f.world;
    w.playerSlots[0].region = 1;
    storedChatMask() = 1u << peerSession().localSlot;
    for (const int group : {0, 4, 5}) {
        CChatMsg::clearList();
        const int32_t room = chatLineRoom(group);
        ASSERT_GT(room, 10);
        const std::string text = std::string(size_t(room) - 4, 'a') + " end";
        sendChatLine(w, group, text.c_str());
        const std::vector<std::string> lines = chatLines(false);
        ASSERT_EQ(lines.size(), 1u) << group;
        EXPECT_EQ(lines[0].substr(lines[0].size() - text.size()), text) << group;
        EXPECT_EQ(lines[0].find(") "), lines[0].size() - text.size() - 2) << group;
        // The room is all the line has: with one letter more its last word goes, and the line
        // says that it went on.
        sendChatLine(w, group, (text + "z").c_str());
        const std::string shortened = chatLines(false).back();
        EXPECT_EQ(shortened.substr(shortened.size() - (size_t(room) - 4 + 3)), std::string(size_t(room) - 4, 'a') + "...")
            << group;
    }
    CChatMsg::clearList();
    storedChatMask() = 0;
}

TEST(Console, CodesNeedTheFirstAndStayOutOfNetworkGames)
{
    SimWorld f;
    World& w = *f.world;
    Region& local = f.region(1);
    local.treasury = 5.0f;
    EXPECT_FALSE(runConsoleCommand(w, "not a code"));
    EXPECT_TRUE(runConsoleCommand(w, "ibqmq zhwzyma"));
    EXPECT_EQ(local.treasury, 5.0f);   // not yet allowed
    EXPECT_TRUE(runConsoleCommand(w, "nrorw yzkafvoxogm"));
    EXPECT_TRUE(runConsoleCommand(w, "ibqmq zhwzyma"));
    EXPECT_GT(local.treasury, 1e9f);
    EXPECT_TRUE(runConsoleCommand(w, "genli micrtidecvrqt"));
    EXPECT_EQ(local.worldintegrity, 0.0f);
    EXPECT_TRUE(runConsoleCommand(w, "nviqi vpgidywamx"));
    EXPECT_EQ(local.worldintegrity, 1.0f);
    EXPECT_EQ(local.diplomaticRating, 1.0f);
    // The satellite programmes: one more of each kind, full coverage.
    local.programmeBuilt[2] = 4;
    EXPECT_TRUE(runConsoleCommand(w, "drpis gmukkjkoz"));
    EXPECT_EQ(local.programmeBuilt[2], 5);
    EXPECT_EQ(local.programmeReady[0], 1);
    EXPECT_EQ(local.simulated.categoryBytes[1], 1);
    EXPECT_EQ(local.immediate.categoryBytes[1], 1);
    EXPECT_EQ(local.programmeLevel[0], 1.0f);
    // Another region declares war on the local player, through a command in its own name.
    clearCommandQueue(w);
    EXPECT_TRUE(runConsoleCommand(w, "sgrcj pdojdvla"));
    ASSERT_NE(w.commandQueue.first, nullptr);
    const GameCommand& war = static_cast<CCmdQueList*>(w.commandQueue.first)->command;
    EXPECT_EQ(war.type, uint32_t(kCmdDeclareWar));
    EXPECT_NE(war.region, 1u);
    EXPECT_EQ(war.a0, 1u);
    clearCommandQueue(w);
    // In a network game no code acts.
    w.networkSession = true;
    const float treasury = local.treasury;
    EXPECT_TRUE(runConsoleCommand(w, "ibqmq zhwzyma"));
    EXPECT_EQ(local.treasury, treasury);
    EXPECT_TRUE(runConsoleCommand(w, "sgrcj pdojdvla"));
    EXPECT_EQ(w.commandQueue.first, nullptr);
    w.networkSession = false;
}

} // namespace
