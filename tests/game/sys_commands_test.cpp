// System commands: receipt checks, the drain on the user-interface thread, and what each
// code does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/command_fixture.h"
#include "game/sys_commands.h"
#include "net/chat.h"
#include "world/player_slots.h"
#include "world/saved_game.h"
#include "world/settings.h"
#include "world/version.h"
#include "platform/messages.h"

namespace {

std::vector<uint8_t> sysWire(uint32_t code, uint8_t region, uint32_t value = 0, std::vector<uint8_t> data = {}) {
    SysCommand cmd{};
    cmd.kind = kSysCommandKind;
    cmd.length = kSysCommandSize;
    cmd.code = code;
    cmd.region = region;
    cmd.value = value;
    cmd.dataLength = uint32_t(data.size());
    std::vector<uint8_t> bytes(sizeof cmd + data.size());
    std::memcpy(bytes.data(), &cmd, sizeof cmd);
    std::copy(data.begin(), data.end(), bytes.begin() + sizeof cmd);
    return bytes;
}

// A news block: the record, then texts at the given offsets.
std::vector<uint8_t> newsBlock(int32_t templateId, uint8_t holder, uint32_t subjectOffset, bool terminated = true) {
    const char text[] = "Flood";
    const size_t textLength = terminated ? sizeof text : sizeof text - 1;
    std::vector<uint8_t> block(176 + textLength, 0);
    putAt<int32_t>(block.data(), 0x0C, templateId);
    block[0x88] = holder;
    putAt<uint32_t>(block.data(), 0x9C, subjectOffset);
    std::memcpy(block.data() + 176, text, textLength);
    return block;
}

struct SysCommandsTest : ::testing::Test {
    CommandWorld f;
    World& w = *f.world;
    void SetUp() override { plat::clearMessages(); }
    void TearDown() override {
        clearSystemCommandQueue(w);
        plat::clearMessages();
    }
    HRESULT receive(const std::vector<uint8_t>& bytes, uint32_t slot, bool host) {
        return receiveSystemCommand(w, bytes.data(), bytes.size(), CommandSender{slot, host});
    }
};

TEST_F(SysCommandsTest, PostQueuesAndWakesTheUserInterfaceThread) {
    SysCommand cmd;
    w.state.minuteCounter = 77;
    initSysCommandHeader(w, cmd, kSysPeerProgress);
    EXPECT_EQ(cmd.kind, 0x20002u);
    EXPECT_EQ(cmd.time, 77u);
    EXPECT_EQ(cmd.region, 1);
    cmd.value = 70;
    postSystemCommand(w, cmd, true);
    EXPECT_TRUE(f.sent.empty());   // no network session
    plat::Message msg;
    ASSERT_TRUE(plat::peekMessage(msg, true));
    EXPECT_EQ(msg.message, plat::WM_APP + 1);
    drainSystemCommands(w);
    EXPECT_EQ(w.playerSlots[1].ackMinute, 70u);
    EXPECT_EQ(w.sysCommandQueue.count, 0);
}

TEST_F(SysCommandsTest, ReceiptChecksTheSender) {
    struct Case {
        uint32_t code;
        uint8_t region;
        uint32_t slot;
        bool host, accepted;
    };
    const Case cases[] = {
        {kSysNewGameSetup, 1, 2, false, false}, {kSysNewGameSetup, 1, 1, true, true},
        {kSysStartGame, 2, 2, false, false},    {kSysStartGame, 1, 1, true, true},
        {kSysPeerProgress, 3, 2, false, false}, {kSysPeerProgress, 2, 2, false, true},
        {kSysGovernmentSettings, 1, 2, true, false}, {109, 2, 2, false, false},
        {kSysGameDataCheck, 2, 2, false, true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> data = c.code == kSysGovernmentSettings ? std::vector<uint8_t>(8) : std::vector<uint8_t>{};
        EXPECT_EQ(receive(sysWire(c.code, c.region, 0, data), c.slot, c.host) == S_OK, c.accepted) << c.code;
    }
    EXPECT_EQ(w.sysCommandQueue.count, 4);
    EXPECT_TRUE(f.sent.empty());   // received commands are not sent on
}

TEST_F(SysCommandsTest, ProgressAndGovernmentSettingsFromTheSendersOwnSlot) {
    ASSERT_EQ(receive(sysWire(kSysPeerProgress, 3, 55), 3, false), S_OK);   // a computer slot still stores it
    GovernmentSettings settings{4, 2, 0x1234, 0.5f};
    const auto* bytes = reinterpret_cast<const uint8_t*>(&settings);
    ASSERT_EQ(receive(sysWire(kSysGovernmentSettings, 2, 0, {bytes, bytes + 8}), 2, false), S_OK);
    drainSystemCommands(w);
    EXPECT_EQ(w.playerSlots[3].ackMinute, 55u);
    EXPECT_EQ(std::memcmp(w.regionSettings[2], bytes, 8), 0);
    // A word that runs after the slot's minute acknowledgements have overtaken it (it runs on
    // the interface thread, they arrive on the network's) takes nothing back.
    storeAcknowledgedMinute(w.playerSlots[3], 75);
    ASSERT_EQ(receive(sysWire(kSysPeerProgress, 3, 60), 3, false), S_OK);
    drainSystemCommands(w);
    EXPECT_EQ(w.playerSlots[3].ackMinute, 75u);
    // The game has not run a minute yet: the region takes them.
    EXPECT_EQ(f.region(2).govtype, 4);
    EXPECT_EQ(f.region(2).rulingParty, 2);
    EXPECT_EQ(f.region(2).politic, 0.5f);

    // Once the game has run, they reach only the settings table.
    w.state.minuteCounter = 30;
    settings.govType = 1;
    ASSERT_EQ(receive(sysWire(kSysGovernmentSettings, 2, 0, {bytes, bytes + 8}), 2, false), S_OK);
    drainSystemCommands(w);
    EXPECT_EQ(w.regionSettings[2][0], 1);
    EXPECT_EQ(f.region(2).govtype, 4);
}

TEST_F(SysCommandsTest, NewsBlocksAreChecked) {
    EXPECT_TRUE(checkNewsBlock(w, newsBlock(12, 2, 176).data(), 182));
    EXPECT_TRUE(checkNewsBlock(w, newsBlock(12, 2, 0).data(), 182));        // no subject
    EXPECT_FALSE(checkNewsBlock(w, newsBlock(12, 2, 176, false).data(), 181));   // no terminator
    EXPECT_FALSE(checkNewsBlock(w, newsBlock(12, 2, 100).data(), 182));     // inside the record
    EXPECT_FALSE(checkNewsBlock(w, newsBlock(12, 2, 182).data(), 182));     // past the end
    EXPECT_TRUE(checkNewsBlock(w, newsBlock(0, 2, 176).data(), 182));       // a person's e-mail
    EXPECT_FALSE(checkNewsBlock(w, newsBlock(-1, 2, 176).data(), 182));
    EXPECT_FALSE(checkNewsBlock(w, newsBlock(1500, 2, 176).data(), 182));
    EXPECT_FALSE(checkNewsBlock(w, newsBlock(12, 9, 176).data(), 182));     // no such region
    EXPECT_FALSE(checkNewsBlock(w, newsBlock(12, 2, 176).data(), 175));
    EXPECT_EQ(receive(sysWire(kSysNewsArrival, 2, 0, newsBlock(12, 9, 176)), 2, false), E_FAIL);
}

TEST_F(SysCommandsTest, GameDataCheckNoticesEachDifference) {
    w.unitTypeFingerprint = 5;
    w.header.checksum = 9;
    GameDataCheck same{};
    same.mapChecksum = 9;
    same.unitTypes = 5;
    same.version[0] = kVersionMajor;
    same.version[1] = kVersionMinor;
    same.version[2] = kVersionBuild;
    EXPECT_EQ(checkGameData(w, same), 0);
    GameDataCheck other = same;
    other.mapChecksum = 8;
    other.scenario = 1;
    other.terrain = 3;
    other.version[2] = 1;
    EXPECT_EQ(checkGameData(w, other), 4);
    other = same;
    other.session = 2;   // from a saved game: the session value, not the map and game part
    other.mapChecksum = 8;
    EXPECT_EQ(checkGameData(w, other), 1);
}

// The host's start of the game, run from the menus, may empty the queue while it runs (the
// session is reset): the drain never touches a command that was freed under it.
TEST_F(SysCommandsTest, StartingTheGameFromTheDrainEmptiesTheQueueSafely) {
    f.networked(false);
    gGameApp.mode = kAppMenus;
    ASSERT_EQ(receive(sysWire(kSysStartGame, 1), 1, true), S_OK);
    ASSERT_EQ(receive(sysWire(kSysPeerProgress, 2, 55), 2, false), S_OK);
    drainSystemCommands(w);
    EXPECT_EQ(w.sysCommandQueue.count, 0);
    gGameApp.mode = kAppGameRunning;
}

// A joiner whose saved-game folder lies deep: the lines that say it lacks the host's saved game
// (at the host's set-up and at its Ready) name the folder whole and end as their sentence ends.
TEST_F(SysCommandsTest, AJoinersLinesAboutALackedSavedGameNameADeepFolderWhole) {
    const std::string kept = gRegistrySettings.saveGamePath;
    gRegistrySettings.saveGamePath = "/nowhere/" + std::string(120, 'd') + "/Saved games of a person/" +
                                     std::string(120, 'e');
    f.networked(false);
    gGameApp.mode = kAppMenus;
    const char* const game = "MPSAVE-Autumn-1-QV";
    std::strcpy(w.sessionOptions.name, game);
    w.sessionOptions.flags |= kSessionSavedGame;
    gNetStage.forgetOwnLack();
    CChatMsg::clearList();
    const std::string path = savedGamePath(w, game);
    ASSERT_GT(path.size(), 256u);
    // Each step's load of the set-up begins with a clear of the chat: its line is the last.
    const auto lastLine = [] {
        const std::vector<std::string> lines = chatLines(false);
        return lines.empty() ? std::string() : lines.back();
    };
    SysCommand newSetup{};
    newSetup.code = kSysNewGameSetup;
    executeSystemCommand(w, newSetup, {});
    const std::string told = lastLine();
    EXPECT_FALSE(readyForHostsSetup(w));
    const std::pair<std::string, std::string> cases[] = {
        {told, path + ": you can be ready for it once a copy is there"},
        {lastLine(), "is still not in " + path},
    };
    for (const auto& [line, end] : cases) {
        ASSERT_GE(line.size(), end.size()) << line;
        EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
    }
    CChatMsg::clearList();
    gNetStage.forgetOwnLack();
    initSessionOptions(w.sessionOptions);
    gRegistrySettings.saveGamePath = kept;
    gGameApp.mode = kAppGameRunning;
}

} // namespace
