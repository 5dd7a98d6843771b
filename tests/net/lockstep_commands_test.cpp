// The lockstep commands run at issue and at their minute: each day's synchronisation
// checksums and the report of a peer whose world differs, and a multiplayer save issued
// while paused, written by the receiving thread without a lock-order inversion, once per
// peer and game minute; a save for all that cannot be written is not announced.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "net/chat.h"
#include "net/net_stage.h"
#include "net/network_commands.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/threads.h"
#include "sim/sim_thread.h"
#include "tests/child_runs.h"
#include "tests/temp_game_folder.h"
#include "tests/test_world.h"
#include "world/commands.h"
#include "world/user_files.h"
#include "world/game_options.h"
#include "world/loans.h"
#include "world/region.h"
#include "world/saved_game.h"
#include "world/session_state.h"
#include "world/state_hash.h"
#include "world/world.h"

namespace {

// A network game of three computer-led regions on an empty map; this machine leads
// region 1 from slot 1, a peer leads region 2 from slot 2. What is sent is recorded.
class LockstepCommands : public TempGameFolder {
protected:
    void SetUp() override
    {
        TempGameFolder::SetUp();
        World& w = theWorld();
        giveEmptyMap(w, 8, 6);
        for (int id = 1; id <= 3; ++id) w.obtainRegion(id);
        w.rebuildRegionIndex();
        for (int r = 1; r <= 3; ++r) w.region(r)->status = kRegionComputer;
        w.state.commandLead = 25;
        w.state.localRegion = 1;
        w.networkSession = true;
        w.playerSlots[1] = PlayerSlot{.state = kSlotPerson, .region = 1};
        w.playerSlots[2] = PlayerSlot{.state = kSlotPerson, .region = 2};
        gGameOptions.setDefaults();
        resetNetworkCommands();
        CChatMsg::clearList();
        sessionState().mode = kAppGameRunning;
        gNetStage.reset();
        gNetStage.localSlot = 1;
        gNetStage.sessionActive = true;
        gNetStage.setTransport([this](const uint8_t* message, uint32_t size, uint32_t, bool loopBack, const uint8_t* payload,
                                      uint32_t length) {
            std::vector<uint8_t> sent(message, message + size);
            if (payload) sent.insert(sent.end(), payload, payload + length);
            const std::lock_guard<std::mutex> hold(sentLock_);
            sent_.push_back(std::move(sent));
            loopBacks_ += loopBack ? 1 : 0;
        });
    }
    void TearDown() override
    {
        gNetStage.reset();
        clearCommandQueue(theWorld());
        resetNetworkCommands();
        World& w = theWorld();
        w.networkSession = false;
        w.gameName.clear();
        w.playerSlots[1] = w.playerSlots[2] = PlayerSlot{};
        w.setSpeed(0);
        sessionState().screenFlags = 0;
        sessionState().mode = kAppMenus;
        CChatMsg::clearList();
        plat::clearMessages();
        TempGameFolder::TearDown();
    }
    // The sent game commands of a type, with their attached data.
    std::vector<std::pair<GameCommand, CommandData>> sentCommands(uint32_t type)
    {
        std::vector<std::pair<GameCommand, CommandData>> found;
        const std::lock_guard<std::mutex> hold(sentLock_);
        for (const auto& m : sent_) {
            GameCommand cmd;
            if (m.size() < sizeof cmd) continue;
            std::memcpy(&cmd, m.data(), sizeof cmd);
            if (cmd.kind == kGameCommandKind && cmd.type == type)
                found.emplace_back(cmd, CommandData(m.begin() + sizeof cmd, m.end()));
        }
        return found;
    }
    // A chat notice goes out to the peers, or straight into this machine's list for a slot
    // whose player has no id here.
    size_t chatNotices(const char* text)
    {
        size_t n = 0;
        for (const std::string& line : chatLines(false))
            if (line.find(text) != std::string::npos) ++n;
        const std::lock_guard<std::mutex> hold(sentLock_);
        for (const auto& m : sent_)
            if (m.size() >= 16 + std::strlen(text) && messageWord(m.data(), 0) == kLobbyChat &&
                std::strcmp(reinterpret_cast<const char*>(m.data() + 16), text) == 0)
                ++n;
        return n;
    }

    std::mutex sentLock_;
    std::vector<std::vector<uint8_t>> sent_;
    int loopBacks_ = 0;
};

// A chat line in a running game reaches this machine's own list once and goes to the other
// player without coming back (a loop-back per recipient showed the sender its line twice).
TEST_F(LockstepCommands, AnOwnChatLineShowsOnce)
{
    World& w = theWorld();
    w.playerSlots[1].playerId = 11;
    w.playerSlots[2].playerId = 22;
    ASSERT_EQ(sendChat(CChatMsg(1, kChatEveryone, "good evening")), S_OK);
    size_t shown = 0;
    for (const std::string& line : chatLines(false))
        shown += line.find("good evening") != std::string::npos ? 1 : 0;
    EXPECT_EQ(shown, 1u);
    const std::lock_guard<std::mutex> hold(sentLock_);
    ASSERT_EQ(sent_.size(), 1u);   // to the other player only
    EXPECT_EQ(loopBacks_, 0);
}

TEST_F(LockstepCommands, EachDaysChecksumsAreSentAndADifferingEntryIsReportedOnce)
{
    World& w = theWorld();
    gGameOptions.flags3 |= optFlags3::syncpause;
    w.setSpeed(10);
    issueSyncChecksums(w);
    const auto whole = sentCommands(kCmdSyncChecksum);
    ASSERT_EQ(whole.size(), 2u);   // the whole world and the region groups
    EXPECT_EQ(whole[0].first.a0, uint32_t(kSyncWholeWorld));
    EXPECT_EQ(whole[0].second, syncChecksums(w, kSyncWholeWorld));
    EXPECT_EQ(whole[1].second.size(), 4u);   // regions 0 to 3, one group each
    EXPECT_EQ(whole[1].second, syncChecksums(w, kSyncRegionGroups));

    // The peer of region 2 sent the same checksums of the same minute: nothing to report.
    const auto peerRuns = [&](uint32_t type, CommandData data) {
        GameCommand cmd = whole[type].first;
        cmd.region = 2;
        cmd.id = 2u << 24 | 7;
        runCommand(w, cmd, data, 1);
    };
    peerRuns(0, whole[0].second);
    peerRuns(1, whole[1].second);
    EXPECT_EQ(syncErrorsReported(), 0u);
    EXPECT_EQ(w.speedNow(), 10u);

    // One group differs: one report, the game paused, one chat line.
    CommandData differing = whole[1].second;
    differing[2] ^= 0x40;
    peerRuns(1, differing);
    EXPECT_EQ(syncErrorsReported(), 1u);
    EXPECT_EQ(w.speedNow(), 0u);
    const size_t perReport = chatNotices("Sync Error - Game Paused.");   // one line to each player
    EXPECT_GE(perReport, 1u);
    // A block of another length is one report, however long; this machine's own block
    // changes nothing at its minute.
    peerRuns(1, CommandData(300, 0xAB));
    EXPECT_EQ(syncErrorsReported(), 2u);
    EXPECT_EQ(chatNotices("Sync Error - Game Paused."), 2 * perReport);
    GameCommand own = whole[1].first;
    CommandData ownData(300, 0xAB);
    runCommand(w, own, ownData, 1);
    EXPECT_EQ(syncErrorsReported(), 2u);

    // A changed region changes its group's entry and the whole world's.
    const auto groups = syncChecksums(w, kSyncRegionGroups);
    const auto world = syncChecksums(w, kSyncWholeWorld);
    w.region(2)->treasury += 1.0f;
    const auto changed = syncChecksums(w, kSyncRegionGroups);
    EXPECT_NE(changed[2], groups[2]);
    EXPECT_EQ(changed[1], groups[1]);
    EXPECT_NE(syncChecksums(w, kSyncWholeWorld), world);
}

// A computer player holds the world lock and issues a command while a peer's save command
// arrives, issued while the game is paused. Before the save waited for the end of the
// issue, the receiving thread held the queue lock and waited for the world lock, and the
// computer player waited for the queue lock: the run checks in a child process that both
// finish, and that the save is written by the time the receipt returns.
TEST_F(LockstepCommands, APausedSaveIsWrittenByTheReceiverWithoutALockInversion)
{
    World& w = theWorld();
    w.setSpeed(0);
    w.gameName = "lockstep";   // the name network saves go by
    GameCommand save{};
    save.kind = kGameCommandKind;
    save.length = kGameCommandSize;
    save.type = kCmdAutosave;
    save.region = 2;
    save.time = w.minuteNow() + 25;
    uint8_t message[sizeof save];
    std::memcpy(message, &save, sizeof save);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<int> stage{0};
        std::thread computer([&] {
            const plat::Lock hold(w.worldLock);
            stage = 1;
            while (stage < 2) std::this_thread::yield();
            plat::sleepMs(200);   // the receipt is under way meanwhile
            GameCommand order;
            initCommandHeader(w, order, kCmdRegionStatus);
            order.a0 = 0xFFFF;   // out of range: changes nothing
            issueCommand(w, order, false);
        });
        while (stage < 1) std::this_thread::yield();
        bool written = false;
        std::thread network([&] {
            stage = 2;
            receiveGameCommand(w, message, sizeof message, CommandSender{2, false});
            written = false;
            std::error_code ec;
            for (const auto& e : std::filesystem::recursive_directory_iterator(personalDataFolder(), ec))
                written = written || e.path().filename().string().rfind("MPSAVE-lockstep-", 0) == 0;
        });
        computer.join();
        network.join();
        _exit(written ? 0 : 2);
    }
    int status = 0;
    const auto deadline = child_runs::hangDeadline(std::chrono::seconds(20));
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the two threads wait for each other";
        }
        plat::sleepMs(20);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the save was not written when the receipt returned";
}

// Every machine writes a whole save for each save command: while the game is paused a peer
// gets one per minute, the others are dropped; another peer, or the next minute, gets one.
TEST_F(LockstepCommands, PausedSavesAreOnePerPeerAndMinute)
{
    World& w = theWorld();
    w.setSpeed(0);
    w.gameName = "often";
    // Whether a save was written since the last look (the file is taken away).
    const auto written = [] {
        bool found = false;
        std::error_code ec;
        std::vector<std::filesystem::path> saves;
        for (const auto& e : std::filesystem::recursive_directory_iterator(personalDataFolder(), ec))
            if (e.path().filename().string().rfind("MPSAVE-often-", 0) == 0) saves.push_back(e.path());
        for (const auto& path : saves) found = std::filesystem::remove(path, ec) || found;
        return found;
    };
    uint32_t id = 0x02000100;
    const auto save = [&](uint8_t region) {
        GameCommand command{};
        command.type = kCmdAutosave;
        command.region = region;
        command.id = ++id;
        multiplayerAutosave(w, command, 0);
        return written();
    };
    EXPECT_TRUE(save(2));
    EXPECT_FALSE(save(2));
    EXPECT_FALSE(save(2));
    EXPECT_TRUE(save(1));
    w.advanceMinute();
    EXPECT_TRUE(save(2));
}

// A save for all that this machine cannot write is not announced as saved: the host tells
// the players "SAVEGAME:" only for a save it wrote, and its own chat says why the other was
// not (here a game that holds one loan more than a saved game carries).
TEST_F(LockstepCommands, ASaveForAllThatCannotBeWrittenIsNotAnnounced)
{
    World& w = theWorld();
    w.setSpeed(0);
    w.gameName = "full";
    gNetStage.isHost = true;
    GameCommand command{};
    command.type = kCmdAutosave;
    command.region = 1;
    command.id = 0x01000100;
    multiplayerAutosave(w, command, 0);
    const std::string first = "SAVEGAME:  MPSAVE-full-" + std::to_string(w.setup.head.randomId + w.state.minuteCounter);
    EXPECT_GT(chatNotices(first.c_str()), 0u);

    {
        const plat::Lock hold(w.loansLock);
        while (uint32_t(w.loans.count) <= kMostSavedLoans) {
            auto* loan = new CLoans;
            loan->state = kLoanClosed;
            CLListItem::addtail(w.loans, loan);
        }
    }
    w.advanceMinute();   // a peer saves once a minute
    ++command.id;
    multiplayerAutosave(w, command, 0);
    const std::string name = "MPSAVE-full-" + std::to_string(w.setup.head.randomId + w.state.minuteCounter);
    EXPECT_EQ(chatNotices(("SAVEGAME:  " + name).c_str()), 0u);
    EXPECT_EQ(chatNotices(("The game could not be saved as " + name + "-QV: it holds " +
                           std::to_string(kMostSavedLoans + 1) + " loans").c_str()),
              1u);
    const plat::Lock hold(w.loansLock);
    clearList(w.loans);
}

} // namespace
