// Game set-up defaults, the session options, and starting a set-up alone and with peers.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include "world/game_setup.h"
#include "game/game_start.h"
#include "world/scenario.h"
#include "game/sys_commands.h"
#include "world/world.h"
#include "world/region.h"
#include "net/net_stage.h"
#include "screens/game_app.h"
#include "world/game_options.h"
#include "tests/temp_game_folder.h"

// Checks how a fresh set-up head is filled from the player's options, and how applyGameSetup turns
// a name into a loaded scenario, session flags and messages to the peers. The first two tests work
// on bare records. The later ones run in SetupStart, which writes a small scenario into a
// temporary game folder and replaces the network transport with one that stores messages in sent_.
// The application mode and the network stage are globals, so the fixture sets them before a test
// and resets them after it.
TEST(GameSetup, FreshHeadDefaults)
{
    GameOptions options{};
    options.setDefaults();
    options.opdef_turntype = 1;
    options.opdifficulty = 3;
    options.opturnlength = 60;
    GameSetup setup{};
    // With the head full of 0xAB, a field that initGameSetup skips shows up as garbage; the
    // reserved bytes checked below must have been written as zero.
    std::memset(&setup, 0xAB, sizeof setup.head);
    initGameSetup(setup, options, false);
    const GameSetupHead& h = setup.head;
    EXPECT_EQ(h.kind, 0x20003u);
    EXPECT_EQ(h.length, 168u);
    EXPECT_EQ(h.commandLead, 25u);
    EXPECT_EQ(h.gameType, 0u);
    EXPECT_EQ(h.turnType, 1u);
    EXPECT_EQ(h.difficulty[0], 3);
    EXPECT_EQ(h.turnlength, 60);
    EXPECT_EQ(h.ruleFlags, 0x00B2B081u);
    EXPECT_EQ(h.version, 0x00060502u);
    EXPECT_EQ(h.resources, 2);
    EXPECT_EQ(h.techtreedefault, 1);
    EXPECT_EQ(h.initialfunds, 2);
    EXPECT_EQ(h.reserved20, 0);
    EXPECT_EQ(h.reserved84[83], 0);

    initGameSetup(setup, options, true);
    EXPECT_EQ(setup.head.gameType, 2u);
}

TEST(GameSetup, ApplyCutsAScenariosNameAndKeepsFlagsClearWhenTheStartFails)
{
    auto world = std::make_unique<World>();
    SessionOptions options{};
    initSessionOptions(options);
    // Both success bits start set, so the failing call has to clear them itself. The 0x10 bit must
    // survive, which leaves that bit plus the saved-game bit.
    options.flags = kSessionApplied | kSessionStarted | 0x10;
    // No terminator is left anywhere in the name, so the zero expected in its last byte has to
    // come from the call.
    std::memset(options.name, 'x', sizeof options.name);
    const char* name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";   // 40 characters
    // A saved game's name is its file's: it is kept whole.
    EXPECT_TRUE(failed(applyGameSetup(*world, options, name, true, 2)));
    EXPECT_EQ(std::string(options.name), std::string(name));
    EXPECT_EQ(options.name[sizeof options.name - 1], '\0');
    EXPECT_EQ(options.flags, kSessionSavedGame | 0x10u);
    EXPECT_EQ(options.source, 2);
    EXPECT_EQ(options.kind, 0x20006u);
    EXPECT_EQ(options.length, 128u);
    // A scenario's is cut to 31 characters.
    EXPECT_TRUE(failed(applyGameSetup(*world, options, name, false, 0)));
    EXPECT_EQ(std::string(options.name), std::string(name, 31));

    // A null name gives an empty one, even over the 31 characters left by the call before.
    applyGameSetup(*world, options, nullptr, false, 0);
    EXPECT_EQ(options.name[0], '\0');
}

namespace {

// A lobby: a scenario in the edition folder, the session options and the network seam.
class SetupStart : public TempGameFolder {
protected:
    void SetUp() override
    {
        TempGameFolder::SetUp();
        // Region 43 is the default but stands second in the list, so taking the first region would
        // not pass.
        put("SCENARIOQV/Lobby.Scenario",
            "defaultregion: 43\r\nfogofwar: 1\r\n"
            "&&CVP\t42, \r\nregionname \"Orland\"\r\n"
            "&&CVP\t43, \r\nregionname \"Vessny\"\r\n"
            "&&END\t0, \r\n\r\n");
        initSessionOptions(options_);
        gNetStage.reset();
        // The handler captures the fixture, so TearDown must reset the stage before the fixture is
        // destroyed.
        gNetStage.setTransport([this](const uint8_t* message, uint32_t size, uint32_t recipient, bool loopBack,
                                      const uint8_t* payload, uint32_t length) {
            std::vector<uint8_t> bytes(message, message + size);
            if (payload) bytes.insert(bytes.end(), payload, payload + length);
            uint32_t kind = 0;
            // The kind is the first 32-bit word of a message; it is copied out because the byte
            // pointer need not be aligned.
            std::memcpy(&kind, message, sizeof kind);
            if (kind == kLobbySlotTable) return;   // the lobby's table after the choices are cleared
            EXPECT_EQ(recipient, 0u);
            EXPECT_FALSE(loopBack);
            sent_.push_back(std::move(bytes));
        });
        gGameApp.mode = kAppMenus;
        gGameApp.gameType = 0;
    }
    void TearDown() override
    {
        releaseScenarioTables();
        world_.reset();
        gNetStage.reset();
        gGameApp.mode = kAppMenus;
        TempGameFolder::TearDown();
    }
    void networked()
    {
        world_->networkSession = world_->networkSessionValue = true;
        gNetStage.sessionActive = true;
        gNetStage.isHost = true;
        // The host sits in slot 1 with region 1, the region the load order must carry.
        gNetStage.localSlot = 1;
        world_->playerSlots[1].region = 1;
    }
    template <class T>
    static T recordOf(const std::vector<uint8_t>& bytes)
    {
        T record{};
        // A wrong size is reported without stopping, as a fatal assertion needs a void function;
        // the copy is therefore bounded by the shorter of the two sizes.
        EXPECT_EQ(bytes.size(), sizeof(T));
        std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof(T)));
        return record;
    }

    std::unique_ptr<World> world_ = std::make_unique<World>();
    SessionOptions options_{};
    std::vector<std::vector<uint8_t>> sent_;
};

TEST_F(SetupStart, ScenarioLoadsAndTheDefaultRegionBecomesTheLocalOne)
{
    ASSERT_EQ(applyGameSetup(*world_, options_, "Lobby", false, 0), S_OK);
    EXPECT_EQ(options_.flags, kSessionApplied | kSessionStarted);
    EXPECT_EQ(gGameApp.scenarioSource, 0);
    const Region* chosen = world_->findRegionById(43);
    ASSERT_NE(chosen, nullptr);
    EXPECT_NE(chosen->index, 0);
    // The state holds the region's index in the world, not its id 43.
    EXPECT_EQ(world_->state.localRegion, chosen->index);
    EXPECT_TRUE(world_->setup.head.ruleFlags & kRuleFogOfWar);   // the scenario's own set-up
    EXPECT_TRUE(sent_.empty());

    // The map editor always loads without fog of war.
    gGameApp.mode = kAppMapEditor;
    ASSERT_EQ(applyGameSetup(*world_, options_, "Lobby", false, 0), S_OK);
    EXPECT_FALSE(world_->setup.head.ruleFlags & kRuleFogOfWar);
}

TEST_F(SetupStart, NetworkGameSendsTheSetupTheOptionsAndTheLoadOrder)
{
    networked();
    ASSERT_EQ(applyGameSetup(*world_, options_, "Lobby", false, 0), S_OK);
    EXPECT_EQ(world_->state.localRegion, 0u);   // the slots choose regions, not the default
    // The order is part of the contract: a peer has the set-up and the scenario's name before it
    // is told to load.
    ASSERT_EQ(sent_.size(), 3u);
    const auto head = recordOf<GameSetupHead>(sent_[0]);
    EXPECT_EQ(head.kind, kGameSetupKind);
    EXPECT_EQ(head.length, 168u);
    // The head goes out as it stands after the load, with the scenario's own rules in it.
    EXPECT_EQ(std::memcmp(&head, &world_->setup.head, sizeof head), 0);
    const auto named = recordOf<SessionOptions>(sent_[1]);
    EXPECT_EQ(named.kind, kSessionOptionsKind);
    EXPECT_STREQ(named.name, "Lobby");
    EXPECT_EQ(named.flags & kSessionSavedGame, 0u);
    const auto order = recordOf<SysCommand>(sent_[2]);
    EXPECT_EQ(order.kind, kSysCommandKind);
    EXPECT_EQ(order.code, uint32_t(kSysNewGameSetup));
    EXPECT_EQ(order.region, 1);
    EXPECT_EQ(order.time, world_->state.minuteCounter);
    EXPECT_EQ(world_->sysCommandQueue.count, 0);   // not run here

    // A start that fails sends nothing.
    sent_.clear();
    // The successful start above left both session bits set in options_, so these failures must
    // clear them as well as stay silent.
    EXPECT_TRUE(failed(applyGameSetup(*world_, options_, "Missing", false, 0)));
    EXPECT_TRUE(failed(applyGameSetup(*world_, options_, "../Lobby", true, 0)));
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(options_.flags & (kSessionApplied | kSessionStarted), 0u);
}

} // namespace
