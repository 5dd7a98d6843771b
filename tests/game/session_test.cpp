// Starting and stopping a game session: the set-up rules applied to the regions, the new
// game's clock, the threads started paused and joined at the stop, the key hexes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/bundled_run.h"
#include "tests/test_world.h"
#include "core/calendar.h"
#include "world/commands.h"
#include "world/game_outcome.h"
#include "world/game_setup.h"
#include "ai/ai_thread.h"
#include "game/headless_game.h"
#include "core/record_text.h"
#include "game/game_start.h"
#include "game/network_resume.h"
#include "game/session.h"
#include "game/session_hooks.h"
#include "game/session_messages.h"
#include "game/session_stop.h"
#include "game/startup.h"
#include "game/sys_commands.h"
#include "world/unit_record.h"
#include "world/settings.h"
#include "world/world.h"
#include "display/popups.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "ai/ai_tables.h"
#include "military/order_types.h"
#include "military/spotting.h"
#include "military/training.h"
#include "military/unit_types.h"
#include "nation/cabinet.h"
#include "nation/hex_maps.h"
#include "world/saved_game.h"
#include "world/scenario.h"
#include "world/session_files.h"
#include "world/state_hash.h"
#include "world/unit_meshes.h"
#include "world/region.h"
#include "mapview/effects_layer.h"
#include "net/chat.h"
#include "net/net_stage.h"
#include "net/network_commands.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "platform/messages.h"
#include "screens/game_app.h"
#include "tests/test_dates.h"
#include "core/log.h"
#include "world/player_slots.h"
#include "world/session_state.h"
#include "world/user_files.h"

namespace {

// Region ids 10 (index 1, a person's, local) and 20 (index 2, a computer player's).
std::unique_ptr<World> twoRegionWorld() {
    auto world = std::make_unique<World>();
    giveEmptyMap(*world, 20, 10);
    for (int id : {10, 20}) {
        Region* r = world->obtainRegion(id);
        r->id = static_cast<uint16_t>(id);
        r->status = id == 10 ? kRegionHuman : kRegionComputer;
        r->treasury = 1000.0f;
        r->diplomaticRating = 0.5f;
        r->treatyintegrity = 0.5f;
        r->domsubsidyrating = 0.5f;
        r->worldintegrity = 0.5f;
        for (ProductRecord& p : r->products) p.stock = 100.0f;
    }
    world->rebuildRegionIndex();
    world->state.localRegion = 1;
    return world;
}

struct SetupCase {
    uint8_t difficulty, funds, resources, stance;
    float humanTreasury, stockFactor, humanIntegrity, computerIntegrity;
    float regardToHuman, trustToHuman;
};

TEST(SessionStart, SetupRulesOnTwoRegions) {
    plat::forceFloatMode();
    const SetupCase cases[] = {
        // Difficulty 2 leaves a person's integrity alone; stance 1 warms the computer player.
        {2, 2, 2, 1, 1000.0f, 1.0f, 0.5f, 0.5f, 0.0f, 0.5f},
        // Difficulty 0: d = 0.2; half funds; scarce resources; stance 3 cools it.
        {0, 1, 0, 3, 500.0f, 0.2f, 0.7f, 0.3f, 0.05f, -0.2f},
        // Difficulty 4: d = -0.2; four times the funds and resources; stance 2.
        {4, 3, 4, 2, 4000.0f, 4.0f, 0.3f, 0.7f, 0.0f, 0.1f},
    };
    for (const SetupCase& c : cases) {
        auto world = twoRegionWorld();
        GameApp app;
        GameSetupHead& setup = world->setup.head;
        setup.difficulty[0] = c.difficulty;
        setup.initialfunds = c.funds;
        setup.resources = c.resources;
        setup.aistance = c.stance;
        setup.relationseffect = 0;
        setup.ruleFlags = 0;
        world->region(2)->regard[1] = 0.2f;
        EXPECT_EQ(startGameSession(*world, app, false, false), S_OK);
        stopSession(*world, app);
        const Region* human = world->region(1);
        const Region* computer = world->region(2);
        const int d = c.difficulty;
        EXPECT_FLOAT_EQ(human->treasury, c.humanTreasury) << d;
        EXPECT_FLOAT_EQ(computer->treasury, c.humanTreasury) << d;
        EXPECT_FLOAT_EQ(human->products[0].stock, 100.0f * c.stockFactor) << d;
        EXPECT_FLOAT_EQ(human->products[7].stock, 100.0f) << d;   // the eighth product keeps its stock
        EXPECT_NEAR(human->worldintegrity, c.humanIntegrity, 1e-6) << d;
        EXPECT_NEAR(human->diplomaticRating, c.humanIntegrity, 1e-6) << d;
        EXPECT_NEAR(computer->worldintegrity, c.computerIntegrity, 1e-6) << d;
        EXPECT_FLOAT_EQ(computer->diplomaticRating, 0.5f) << d;
        // Toward the person's region the first value also loses d, clamped to 0..1.
        const float regard = 0.2f + (c.stance == 1 ? -0.3f : c.stance == 2 ? -0.3f : 0.25f) -
                             (0.2f - 0.1f * c.difficulty);
        EXPECT_NEAR(computer->regard[1], std::min(std::max(regard, 0.0f), 1.0f), 1e-6) << d;
        EXPECT_NEAR(computer->trust[1], c.trustToHuman, 1e-6) << d;
        EXPECT_FLOAT_EQ(human->regard[2], 0.0f) << d;
    }
}

TEST(SessionStart, NewGameStartsPausedAndStopJoinsEveryThread) {
    auto world = twoRegionWorld();
    GameApp app;
    world->state.minuteCounter = 0;
    ASSERT_EQ(startGameSession(*world, app, false, false), S_OK);
    EXPECT_EQ(world->state.dayCount, 1u);
    EXPECT_EQ(world->state.minuteOfDay, 1439u);
    EXPECT_EQ(world->state.minuteCounter, 1u);
    EXPECT_EQ(world->state.speed, 0u);
    ASSERT_TRUE(app.simRun && app.simQuit);
    EXPECT_FALSE(app.simRun->isSet());
    ASSERT_TRUE(app.simThread && app.imageryThread);
    EXPECT_TRUE(app.simThread->running());
    // The world entity and the computer player's region, and the local player's own, take
    // part in the computer players' rounds.
    for (int i : {0, 1, 2}) EXPECT_TRUE(computerPlayerEnlisted(i)) << i;
    EXPECT_FALSE(computerPlayerEnlisted(3));

    // Running, then stopped: every thread has ended and is released.
    app.setSessionThreadsRunning(true);
    stopSession(*world, app);
    EXPECT_FALSE(app.simThread);
    EXPECT_FALSE(app.imageryThread);
    EXPECT_EQ(aiRoundParticipants(), 0);
    EXPECT_FALSE(app.simRun);
}

// A game that ends takes its network commands' state (the checksum tables, the saves made,
// the differences reported) and the map's effects with it: the next game starts without them.
TEST(SessionStart, StopForgetsTheGamesNetworkStateAndMapEffects) {
    auto world = twoRegionWorld();
    GameApp app;
    ASSERT_EQ(startGameSession(*world, app, false, false), S_OK);
    setSyncTable(0, {1, 2, 3});
    CommandData theirs{1, 9, 3};
    compareSyncChecksums(*world, 2, 0, theirs);
    ASSERT_EQ(syncErrorsReported(), 1u);
    MapEffectRequest effect{};
    effect.frameCount = 4;
    effect.size = 1.0f;
    addMapViewEffect(effect, 0);
    ASSERT_FALSE(mapEffects().empty());
    stopSession(*world, app);
    EXPECT_EQ(syncErrorsReported(), 0u);
    EXPECT_TRUE(mapEffects().empty());
    CChatMsg::clearList();
}

// A fresh game's clock: start and victory dates, the detection radius from the spotting
// table through the range curve, the first elections, the victory hex.
TEST(SessionStart, DatesRadiusElectionsAndVictoryHex) {
    plat::forceFloatMode();
    struct Case {
        uint8_t condition, length;
        uint32_t ruleFlags;
        int16_t hexX, hexY;
        uint32_t victoryDay;
        uint8_t lengthAfter;
        int radius;
        int16_t victoryX, victoryY;
    };
    const uint32_t start = dayOf(2000, 1, 1);
    const Case cases[] = {
        // A timed victory of default length: twelve months; range 100 -> 160 -> 7 hexes;
        // x -3 wraps to 17.
        {3, 0, 0, -3, 4, dayOf(2001, 1, 1), 12, 7, 17, 4},
        // No time limit; the range is taken as it stands (4 hexes); a hex off the map is none.
        {4, 255, kRuleNoRangeMult, 5, 10, 0, 255, 4, 0, 0},
        // Victory condition 1 has no date and forbids moving the capital.
        {1, 6, 0, 2, 3, 0, 6, 7, 2, 3},
    };
    for (const Case& c : cases) {
        auto world = twoRegionWorld();
        GameApp app;
        world->header.mapScaleF = 40.0f;   // a = 2, b = 10
        world->header.flags = kMapWrapsEastWest;
        GameSetup& setup = world->setup;
        setup.head.ruleFlags = c.ruleFlags;
        setup.head.svictorycond = c.condition;
        setup.head.gamelength = c.length;
        setup.startDayNumber = start;
        setup.victoryHexX = c.hexX;
        setup.victoryHexY = c.hexY;
        world->region(2)->nextElectionDay = start + 100;
        std::memset(gSpotting, 0, sizeof gSpotting);
        gSpotting[3].spotRange = 100.0f;
        gSpotting[9].spotRange = 50.0f;
        ASSERT_EQ(startGameSession(*world, app, false, false), S_OK);
        stopSession(*world, app);
        std::memset(gSpotting, 0, sizeof gSpotting);
        const WorldState& state = world->state;
        const int k = c.condition;
        EXPECT_FLOAT_EQ(state.spotCurveA, 2.0f) << k;
        EXPECT_FLOAT_EQ(state.spotCurveA2, 2.0f) << k;
        EXPECT_FLOAT_EQ(state.spotCurveB, 10.0f) << k;
        EXPECT_EQ(state.detectionRadius, c.radius) << k;
        EXPECT_EQ(state.currentDay, start) << k;
        EXPECT_EQ(state.startDay, start) << k;
        EXPECT_EQ(state.victoryDay, c.victoryDay) << k;
        EXPECT_EQ(setup.head.gamelength, c.lengthAfter) << k;
        EXPECT_EQ(state.victoryHexX, c.victoryX) << k;
        EXPECT_EQ(state.victoryHexY, c.victoryY) << k;
        // A victory hex off the map is said in one line (the session log's and the runner's).
        EXPECT_EQ(sessionStartNote(), c.victoryX == 0 ? "the victory hex 5, 10 lies off the map (20 x 10 hexes): the "
                                                        "game has no victory hex"
                                                      : "")
            << k;
        EXPECT_EQ((setup.head.ruleFlags & kRuleNoCapitalMove) != 0, c.condition == 1) << k;
        // Region 1 had no election due: the first comes four years on, staggered by index.
        EXPECT_EQ(world->region(1)->nextElectionDay, dayOf(2004, 1, 1) + 2) << k;
        EXPECT_EQ(world->region(2)->nextElectionDay, start + 100) << k;
        EXPECT_EQ(state.counter1, 499) << k;
        for (int i : {1, 2}) {
            const Region* r = world->region(i);
            EXPECT_FLOAT_EQ(r->postTables[0][5], 0.0f);
            EXPECT_FLOAT_EQ(r->postTables[1][0], 0.5f);
            EXPECT_FLOAT_EQ(r->postTables[2][3], 0.5f);
            EXPECT_FLOAT_EQ(r->postTables[3][1], 0.0f);
        }
    }
}

// Entering the game: the set-up's choice for the local region, the lobby's settings for the
// others, the local region's own entry back in the lobby block, and the progress command.
TEST(SessionStart, EnterGameAppliesTheLobbySettings) {
    plat::forceFloatMode();
    auto world = twoRegionWorld();
    GameApp app;
    Region* local = world->region(1);
    local->govtype = 1;
    local->politic = -0.5f;
    world->setupChoice = {true, 4, 9, 0.6f};
    const GovernmentSettings other{3, 2, 7, 0.5f};
    std::memcpy(world->regionSettings[2], &other, sizeof other);
    world->state.minuteCounter = 1234;
    enterGame(*world, app, false);
    EXPECT_EQ(app.mode.load(), kAppGameRunning);
    EXPECT_FLOAT_EQ(local->politic, 0.6f);
    EXPECT_EQ(local->rulingParty, 2);
    EXPECT_EQ(local->lobbyValue, 9);
    const Region* computer = world->region(2);
    EXPECT_EQ(computer->govtype, 3);
    EXPECT_EQ(computer->rulingParty, 2);
    EXPECT_EQ(computer->lobbyValue, 7);
    EXPECT_FLOAT_EQ(computer->politic, 0.5f);
    // The government chosen in the set-up, which the lobby block then carries.
    EXPECT_EQ(local->govtype, 4);
    GovernmentSettings own{};
    std::memcpy(&own, world->regionSettings[1], sizeof own);
    EXPECT_EQ(own.govType, 4);
    EXPECT_EQ(own.rulingParty, 2);
    EXPECT_EQ(own.value, 9);
    EXPECT_FLOAT_EQ(own.politic, 0.6f);
    ASSERT_EQ(world->sysCommandQueue.count, 1);
    const auto* queued = static_cast<const CCmdSysList*>(world->sysCommandQueue.first);
    EXPECT_EQ(queued->command.code, kSysPeerProgress);
    EXPECT_EQ(queued->command.value, 1234u);
    ASSERT_FALSE(openPopups().empty());
    EXPECT_EQ(openPopups().back(), "MULTIWAIT1");   // after the start-of-game tip
    clearSystemCommandQueue(*world);
    closeAllPopups();
    plat::clearMessages();
}

// The set-up's government choice is taken only in a game without network, and only when one
// was made.
TEST(SessionStart, EnterGameTakesTheChosenGovernmentOutsideNetworkGames) {
    plat::forceFloatMode();
    struct Case {
        bool network, made;
        uint8_t expected;
    };
    const Case cases[] = {{false, true, 4}, {true, true, 1}, {false, false, 1}};
    for (const Case& c : cases) {
        auto world = twoRegionWorld();
        GameApp app;
        app.networkActive = c.network ? 1 : 0;
        world->region(1)->govtype = 1;
        world->setupChoice = {c.made, 4, 0, 0.0f};
        enterGame(*world, app, false);
        EXPECT_EQ(world->region(1)->govtype, c.expected) << c.network << c.made;
        clearSystemCommandQueue(*world);
        closeAllPopups();
        plat::clearMessages();
    }
}

// The loaded world's regions given to the players: every person's region passes to a
// computer player; outside a network game the local player keeps a region in play and the
// slot table is reset around the local slot; in a network game the person slots take their
// regions back and the local region is the local slot's.
TEST(SessionStart, PlayersTakeTheirRegionsAtTheStart) {
    const std::string savedName = gNetworkSettings.playerName;
    gNetworkSettings.playerName = "Alice";
    struct Case {
        bool network;
        uint32_t localBefore;
        int notInPlay;             // the one region of 2 and 3 with status 0
        uint32_t localAfter;
        uint32_t statusAfter[4];   // regions 0..3
    };
    const uint32_t W = kRegionWorld, H = kRegionHuman, C = kRegionComputer, E = kRegionEmpty;
    const Case cases[] = {
        // No local region set: region 1, a person's again.
        {false, 0, 3, 1, {W, H, C, E}},
        // The local region is not in play: the next one upward that is, else none.
        {false, 2, 2, 3, {W, C, E, H}},
        {false, 3, 3, 0, {W, C, C, E}},
        // Slot 2 (local) leads region 2; slot 4 chose a region not in play; slot 1 is a
        // computer player's.
        {true, 1, 3, 2, {W, C, H, E}},
    };
    for (const Case& c : cases) {
        auto world = twoRegionWorld();
        world->obtainRegion(30)->id = 30;   // index 3
        world->rebuildRegionIndex();
        world->region(0)->status = kRegionWorld;
        world->region(3)->status = kRegionComputer;
        world->region(c.notInPlay)->status = kRegionEmpty;
        Region* first = world->region(1);
        first->playerSlot = 5;
        std::strcpy(first->playerName, "Old");
        world->state.localRegion = c.localBefore;
        world->playerSlots[1] = PlayerSlot{.state = kSlotComputer, .ready = 1, .region = 1, .ackMinute = 9, .name = "Bot"};
        world->playerSlots[2] = PlayerSlot{.state = kSlotPerson, .ready = 1, .region = 2, .ackMinute = 9};
        std::memcpy(world->playerSlots[2].name, "SixteenCharsLong", 16);   // unterminated
        world->playerSlots[4] = PlayerSlot{.state = kSlotPerson, .ready = 1, .region = 3, .ackMinute = 9, .name = "Carol"};
        gNetStage.localSlot = 2;
        assignPlayerRegions(*world, c.network);
        const int k = static_cast<int>(c.localBefore) * 10 + c.notInPlay + (c.network ? 100 : 0);
        EXPECT_EQ(world->state.localRegion, c.localAfter) << k;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(world->region(i)->status, c.statusAfter[i]) << k << " " << i;
        EXPECT_EQ(first->playerSlot, 0u) << k;
        EXPECT_STREQ(first->playerName, "") << k;
        const Region* second = world->region(2);
        const PlayerSlot* slots = world->playerSlots;
        if (c.network) {
            EXPECT_EQ(second->playerSlot, 2u);
            EXPECT_STREQ(second->playerName, "SixteenCharsLon");
            EXPECT_EQ(slots[4].region, 0);                  // its region was not in play
            EXPECT_EQ(slots[1].state, kSlotComputer);
            EXPECT_EQ(slots[3].state, kSlotComputer);       // a free slot
            EXPECT_EQ(slots[2].ackMinute, 9u);              // the table is kept
        } else {
            // Only the local slot is left: a person, not ready, under the local name.
            EXPECT_EQ(gNetStage.localSlot, 2u);
            EXPECT_EQ(slots[2].state, kSlotPerson) << k;
            EXPECT_EQ(slots[2].ready, 0) << k;
            EXPECT_EQ(slots[2].region, 0) << k;
            EXPECT_STREQ(slots[2].name, "Alice") << k;
            EXPECT_EQ(slots[2].playerId, 0u) << k;
            for (int s : {1, 3, 4}) {
                EXPECT_EQ(slots[s].state, 0) << k << " " << s;
                EXPECT_EQ(slots[s].playerId, kNoPlayerId) << k << " " << s;
            }
            EXPECT_EQ(second->playerSlot, 0u) << k;
        }
    }
    gNetStage.localSlot = 0;
    gNetworkSettings.playerName = savedName;
}

// The host's Load in a running game: the regions go to the players the slot table held when
// the Load came, also to one who has left since (each machine learns of that at its own
// moment; the host hands the region over by commands, at one minute on every machine).
TEST(SessionStart, AResumedGameSeatsThePlayersOfTheLoadsMoment) {
    World& world = theWorld();
    giveEmptyMap(world, 10, 6);
    giveComputerRegions(world, 3, 0);
    world.region(2)->status = kRegionHuman;   // led by a person when saved
    for (PlayerSlot& row : world.playerSlots) row = PlayerSlot{.playerId = kNoPlayerId};
    world.playerSlots[1] = PlayerSlot{.state = kSlotPerson, .region = 1, .playerId = 7, .name = "Hosty"};
    world.playerSlots[2] = PlayerSlot{.state = kSlotPerson, .region = 2, .playerId = 8, .name = "Joiny"};
    world.playerSlots[3] = PlayerSlot{.state = 0, .region = 3, .playerId = kNoPlayerId};   // left before
    gNetStage.localSlot = 1;
    gNetStage.beginResume();
    gNetStage.resumeInbound();
    // Slot 2 leaves before this machine has loaded the save.
    world.playerSlots[2].state = 0;
    world.playerSlots[2].playerId = kNoPlayerId;
    std::memset(world.playerSlots[2].name, 0, sizeof world.playerSlots[2].name);
    seatResumedPlayers(world);
    EXPECT_EQ(world.state.localRegion, 1u);
    EXPECT_EQ(world.region(1)->status, kRegionHuman);
    EXPECT_EQ(world.region(2)->status, kRegionHuman);
    EXPECT_EQ(world.region(2)->playerSlot, 2u);
    EXPECT_STREQ(world.region(2)->playerName, "Joiny");
    EXPECT_EQ(world.region(3)->status, kRegionComputer);
    EXPECT_EQ(world.playerSlots[2].state, 0) << "the table stays as it is";
    gNetStage.reset();
    for (PlayerSlot& row : world.playerSlots) row = PlayerSlot{};
}

// The start of a game from the lobby: every machine gives the regions to the players the host
// seated at its start (the seats its order carries), also to one who has left since; that
// player's row stays free until the host hands its region to a computer player, which it does
// once the game runs, once, however often it hears of the leave. A slot free at the start
// becomes a computer's, and its old region stays the computer's without a hand-over.
TEST(SessionStart, ALobbyStartSeatsThePlayersTheHostSeated) {
    World& world = theWorld();
    giveEmptyMap(world, 10, 6);
    giveComputerRegions(world, 3, 0);
    world.state.commandLead = 25;
    PlayerSlot seats[kPlayerSlotCount];
    for (PlayerSlot& row : seats) row = PlayerSlot{.playerId = kNoPlayerId};
    seats[1] = PlayerSlot{.state = kSlotPerson, .region = 1, .playerId = 7, .name = "Hosty"};
    seats[2] = PlayerSlot{.state = kSlotPerson, .region = 2, .playerId = 8, .name = "Joiny"};
    seats[3] = PlayerSlot{.state = 0, .region = 3, .playerId = kNoPlayerId};   // left in the lobby
    std::copy(std::begin(seats), std::end(seats), std::begin(world.playerSlots));
    // Slot 2 has left since the host's start.
    world.playerSlots[2] = PlayerSlot{.region = 2, .playerId = kNoPlayerId};
    gNetStage.localSlot = 1;
    gNetStage.followStart(seats);
    gNetStage.resumeInbound();
    gNetStage.isHost = true;
    assignPlayerRegions(world, true);
    EXPECT_EQ(world.state.localRegion, 1u);
    EXPECT_EQ(world.region(2)->status, kRegionHuman);
    EXPECT_EQ(world.region(2)->playerSlot, 2u);
    EXPECT_STREQ(world.region(2)->playerName, "Joiny");
    EXPECT_EQ(world.region(3)->status, kRegionComputer);
    EXPECT_EQ(world.region(3)->playerSlot, 0u);
    EXPECT_EQ(world.playerSlots[1].state, kSlotPerson);
    EXPECT_EQ(world.playerSlots[2].state, 0);
    EXPECT_EQ(world.playerSlots[3].state, kSlotComputer);
    std::vector<intptr_t> left;
    for (plat::Message msg; plat::peekMessage(msg, true);)
        if (msg.message == plat::WM_APP && msg.wParam == kAppPlayerLeft) left.push_back(msg.lParam);
    EXPECT_EQ(left, std::vector<intptr_t>{2});
    GameApp app;
    for (int again = 0; again < 2; ++again)
        for (const intptr_t slot : {2, 3}) handOverSlotToAi(world, app, slot);
    std::vector<int> handedOver;
    for (const CLListItem* item = world.commandQueue.first; item != nullptr; item = item->next)
        handedOver.push_back(static_cast<const CCmdQueList*>(item)->command.region);
    EXPECT_EQ(handedOver, std::vector<int>(5, 2));
    EXPECT_EQ(world.playerSlots[2].state, kSlotComputer);
    clearCommandQueue(world);
    withdrawComputerPlayers();
    gNetStage.reset();
    for (PlayerSlot& row : world.playerSlots) row = PlayerSlot{};
}

// A player leaving a network game: the host issues, in order, the five commands that give
// the slot's region to a computer player, and the slot becomes a computer's.
TEST(SessionStart, HostHandsALeavingPlayersRegionToTheComputer) {
    auto world = twoRegionWorld();
    GameApp app;
    world->state.commandLead = 25;
    world->state.minuteCounter = 100;
    world->playerSlots[3] = PlayerSlot{};
    world->playerSlots[3].state = kSlotPerson;
    world->playerSlots[3].region = 2;
    // A player who led no region: region 0 is the world itself and is never handed over.
    world->playerSlots[4] = PlayerSlot{};
    world->playerSlots[4].state = kSlotPerson;
    world->playerSlots[4].region = 0;
    for (const bool host : {false, true}) {
        gNetStage.isHost = host;
        onAppMessage(*world, app, kAppPlayerLeft, 4);
    }
    EXPECT_EQ(world->commandQueue.count, 0);
    EXPECT_EQ(world->playerSlots[4].state, kSlotComputer);
    for (const bool host : {false, true}) {
        gNetStage.isHost = host;
        onAppMessage(*world, app, kAppPlayerLeft, 0);    // no slot: pauses only
        onAppMessage(*world, app, kAppPlayerLeft, 40);   // outside the table
        onAppMessage(*world, app, kAppPlayerLeft, 3);
    }
    gNetStage.isHost = false;
    struct Expected {
        uint32_t type, a0, a1;
    };
    const Expected expected[] = {{0x8002, 3, 0}, {0x8E, 0, 100}, {0x8E, 1, 100}, {0x8E, 2, 100}, {0x8F, 100, 0}};
    ASSERT_EQ(world->commandQueue.count, 5);
    const CLListItem* item = world->commandQueue.first;
    for (const Expected& e : expected) {
        const GameCommand& command = static_cast<const CCmdQueList*>(item)->command;
        EXPECT_EQ(command.type, e.type);
        EXPECT_EQ(command.region, 2);
        EXPECT_EQ(command.time, 125u);
        EXPECT_EQ(command.position, 0u);
        EXPECT_EQ(command.a0, e.a0);
        EXPECT_EQ(command.a1, e.a1);
        item = item->next;
    }
    EXPECT_EQ(world->playerSlots[3].state, kSlotComputer);
    clearCommandQueue(*world);
    plat::clearMessages();
}

TEST(SessionStart, KeyHexesNearestToTheCapital) {
    auto world = twoRegionWorld();
    Region* r = world->region(2);
    r->simulated.capitalx = 10;
    r->simulated.capitaly = 5;
    world->unitTypes[30].flags = 0x10;            // kind 0
    world->unitTypes[31].flags = 0x10 | 0x8;      // kind 2
    struct Placed {
        int type;
        int x, y;
        uint32_t flags;
    };
    const Placed placed[] = {
        {30, 2, 2, kUnitPlaced},                  // far
        {30, 11, 5, kUnitPlaced},                 // nearest of kind 0
        {30, 10, 6, kUnitPlaced | kUnitRemoved},  // removed: skipped
        {31, 1, 1, kUnitPlaced},                  // the only kind 2
    };
    uint32_t id = 1;
    for (const Placed& p : placed) {
        auto unit = std::make_unique<CUnitList>();
        unit->id = id++;
        unit->owner = 2;
        unit->unitType = static_cast<int16_t>(p.type);
        unit->position = packHex(p.x, p.y);
        unit->stateFlags = p.flags;
        CLListItem::addtail(world->units, world->storeUnit(std::move(unit)));
    }
    chooseKeyHexes(*world);
    EXPECT_EQ(r->keyHexes[0], packHex(11, 5));
    EXPECT_EQ(r->keyHexes[1], 0u);                // none of kind 1, and only kind 0 falls back
    EXPECT_EQ(r->keyHexes[2], packHex(1, 1));
    // Region 1 has no units and no capital: kind 0 takes the capital (0, 0).
    EXPECT_EQ(world->region(1)->keyHexes[0], 0u);
}

} // namespace

namespace {

// The bundled world as the headless runner starts it: no rest between minutes, the
// session log in a temporary folder.
class SessionBundled : public BundledWorldTest {
protected:
    static HeadlessResult run(bool computerPlayers, int* daysSeen = nullptr) {
        HeadlessOptions options;
        options.days = 60;
        options.computerPlayers = computerPlayers;
        if (daysSeen) options.onDay = [daysSeen](int done, int days) { *daysSeen = done == *daysSeen + 1 && days == 60 ? done : -1; };
        return runHeadlessGame(options);
    }

    // The bundled scenario's set-up taken as the menus take it (its rules: fog of war), before
    // its Start.
    static HRESULT setUpBundled() {
        World& world = theWorld();
        GameApp& app = gGameApp;
        gGameOptions.setDefaults();
        app.gameType = 0;
        app.networkMode = kNetworkNone;
        initSessionOptions(world.sessionOptions);
        return applyGameSetup(world, world.sessionOptions, HeadlessOptions{}.scenario.c_str(), false, 0);
    }

    // Starts the bundled scenario as the menus would, paused on its first day.
    static HRESULT startBundled() {
        World& world = theWorld();
        GameApp& app = gGameApp;
        gGameOptions.setDefaults();
        app.gameType = 0;
        app.scenarioSource = 0;
        app.networkMode = kNetworkNone;
        std::memset(&world.sessionOptions, 0, sizeof world.sessionOptions);
        initSessionOptions(world.sessionOptions);
        std::strncpy(world.sessionOptions.name, HeadlessOptions{}.scenario.c_str(), sizeof world.sessionOptions.name - 1);
        return loadAndStartGame(world, "CacheQV\\");
    }
};

TEST_F(SessionBundled, NewGameStartsPausedOnItsFirstDay) {
    World& world = theWorld();
    GameApp& app = gGameApp;
    ASSERT_EQ(startBundled(), S_OK);
    ASSERT_EQ(app.mode.load(), kAppGameRunning);
    EXPECT_EQ(world.state.dayCount, 1u);
    EXPECT_EQ(world.state.minuteOfDay, 1439u);
    EXPECT_EQ(world.state.speed, 0u);
    ASSERT_TRUE(app.simRun && app.simThread);
    EXPECT_FALSE(app.simRun->isSet());
    EXPECT_TRUE(app.simThread->running());
}

// The started world produces: every region counts its hexes and land, its supply network
// reaches hexes, the wealth index compares with the world's base, and the hexes it supplies
// yield goods on the first day.
// The set-up page shows each region with the leader the game then gives it: the leaders
// differ between regions, and the started game has the same ones, whatever leaning the player
// chose for the region he leads (the start's second draw sees it); the preview leaves the
// region's own leaning as it was.
TEST_F(SessionBundled, TheSetUpShowsTheLeadersTheGameDraws) {
    World& world = theWorld();
    struct Case {
        bool made;
        float politic;
    };
    for (const Case c : {Case{false, 0.0f}, Case{true, 1.0f}, Case{true, -1.0f}, Case{true, 0.0f}}) {
        ASSERT_EQ(setUpBundled(), S_OK);
        world.setupChoice = {};
        world.state.localRegion = 3;   // the region the player picked
        previewRegionLeaders(world, false);
        const Region* local = world.region(int(world.state.localRegion));
        ASSERT_NE(local, nullptr);
        const float ownLeaning = local->politic;
        world.setupChoice = {c.made, 0, 0, c.politic};
        refreshRegionLeaderPreview(world);
        EXPECT_EQ(local->politic, ownLeaning);
        std::vector<int> shown;
        std::set<int> different;
        for (int i = 1; i <= int(world.state.highestRegionIndex); ++i) {
            const Region* r = world.region(i);
            shown.push_back(r != nullptr ? r->leader : -1);
            if (r != nullptr) different.insert(r->leader);
        }
        EXPECT_GT(different.size(), shown.size() / 2);
        ASSERT_EQ(loadAndStartGame(world, "CacheQV\\"), S_OK);
        for (int i = 1; i <= int(world.state.highestRegionIndex); ++i) {
            const Region* r = world.region(i);
            ASSERT_NE(r, nullptr);
            if (r->status != kRegionHuman) {
                EXPECT_EQ(int(r->leader), shown[size_t(i - 1)]) << i << " leaning " << c.politic;
            }
        }
        stopSession(world, gGameApp);
        releaseWorldTables(world);
    }
    world.setupChoice = {};
}

// The network lobby's region list on a saved game of three players gone on with by two: the
// regions keep the slots they were led from in the session they were saved in, and those
// numbers name other players (or nobody) in this one. A region reads as a person's only when
// that person took it in this lobby; any other reads as its computer leader's, or as "AI" when
// it has none (a person led it: the start cleared its leader) or the world read for the lobby
// knows no persons (a saved game's regions read alone).
TEST_F(SessionBundled, TheLobbysRegionListNamesOnlyWhoTookARegionThere) {
    World& world = theWorld();
    ASSERT_EQ(setUpBundled(), S_OK);
    ASSERT_GE(world.state.highestRegionIndex, 4u);
    world.networkSession = true;
    gGameApp.mode = kAppMenus;
    for (PlayerSlot& row : world.playerSlots) row = PlayerSlot{.playerId = kNoPlayerId};
    const auto seat = [&world](int slot, const char* name, uint8_t region) {
        PlayerSlot& row = world.playerSlots[slot];
        row.state = kSlotPerson;
        row.region = region;
        std::strncpy(row.name, name, sizeof row.name - 1);
    };
    seat(1, "Hosty", 4);
    seat(2, "Bo", 0);   // has taken nothing yet
    // As the save left them: region 2 led from slot 2, region 3 from slot 3, region 4 from slot 1.
    world.region(2)->playerSlot = 2;
    world.region(3)->playerSlot = 3;
    world.region(4)->playerSlot = 1;
    world.region(2)->leader = 7;   // drawn for it
    world.region(3)->leader = 0;   // a person led it: cleared at the start
    Coblistbox list;
    list.buildParts();
    const auto shown = [&] {
        showRegionLeaderList(world, list, true);
        std::map<int, std::string> rows;
        for (Cobjects* row = list.rows->firstChild; row != nullptr; row = row->next)
            rows[row->obUdef] = textOf(static_cast<Cobstring*>(row));
        return rows;
    };
    std::map<int, std::string> rows = shown();
    for (int r = 2; r <= 4; ++r) {
        const std::string name = world.region(r)->displayName();
        ASSERT_EQ(rows.count(r), 1u) << r;
        if (r == 4)
            EXPECT_EQ(rows[r], name + " - Hosty");
        else if (r == 3)
            EXPECT_EQ(rows[r], name + " - AI");
        else
            EXPECT_EQ(rows[r], name + " - AI - " + formatPersonName(world.person(7), false));
    }
    // A saved game's lobby holds the persons of the scenario read before it, not the file's.
    world.sessionOptions.flags |= kSessionSavedGame;
    rows = shown();
    EXPECT_EQ(rows[2], std::string(world.region(2)->displayName()) + " - AI");
    EXPECT_EQ(rows[4], std::string(world.region(4)->displayName()) + " - Hosty");
    world.sessionOptions.flags &= ~kSessionSavedGame;
    world.freePersons();
    rows = shown();
    EXPECT_EQ(rows[2], std::string(world.region(2)->displayName()) + " - AI");
    EXPECT_EQ(rows[4], std::string(world.region(4)->displayName()) + " - Hosty");
    world.networkSession = false;
    for (PlayerSlot& row : world.playerSlots) row = PlayerSlot{};
}

TEST_F(SessionBundled, StartedWorldHasSupplyAndProduction) {
    World& world = theWorld();
    ASSERT_EQ(startBundled(), S_OK);
    std::vector<int> supplied(kMaxRegions, 0), owned(kMaxRegions, 0);
    for (const Hex& h : world.hexes) {
        if (h.supplyLevel > 0) ++supplied[h.owner];
        ++owned[h.owner];
    }
    for (int i = 1; i <= int(world.state.highestRegionIndex); ++i) {
        const Region* r = world.region(i);
        if (!isLive(r)) continue;
        EXPECT_GT(supplied[size_t(i)], 0) << i;
        EXPECT_EQ(r->ownedHexCount, owned[size_t(i)]) << i;   // the report's land
        EXPECT_GT(r->landHexCount, 0) << i;
        EXPECT_GT(r->wealthIndex, 0.1f) << i;
        float produced = 0;
        for (const ProductRecord& p : r->products) produced += p.production;
        EXPECT_GT(produced, 0.0f) << i;
    }
}

// The bundled scenario's victory condition decides the game: with the victory date moved
// close, the run ends on that day's turn with a winner, and the rest of the days are not run.
TEST_F(SessionBundled, VictoryDateEndsTheRunWithAWinner) {
    HeadlessOptions options;
    options.days = 30;
    options.victoryDays = 5;
    const HeadlessResult result = runHeadlessGame(options);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.endings, 1);
    EXPECT_EQ(result.outcome, uint32_t(kOutcomeScoreVictory));
    EXPECT_NE(result.winner, 0);
    EXPECT_FALSE(result.winnerName.empty());
    EXPECT_GE(result.daysRun, 5);
    EXPECT_LT(result.daysRun, 10);
}

// A year of the bundled world: goods are made, the rivals' war brings units into contact,
// and engagements, losses and hexes changing hands follow.
TEST_F(SessionBundled, AYearOfPlayMakesGoodsAndFightsTheWar) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a year of play takes minutes under a sanitizer (the invariants run covers its code there)";
#endif
    HeadlessOptions options;
    options.days = 365;
    const HeadlessResult result = runHeadlessGame(options);
    ASSERT_TRUE(result.ok) << result.error;
    const PlayCounts& play = result.play;
    double goods = 0.0;
    for (const double p : play.produced) goods += p;
    EXPECT_GT(goods, 0.0);
    EXPECT_GT(play.produced[9], 0.0);   // the builders' materials
    EXPECT_GT(play.unitOrders, 0u);
    EXPECT_GT(play.hexEntries, 0u);
    EXPECT_GT(play.engagements, 0u);
    EXPECT_GT(play.unitsLost, 0u);
    EXPECT_GT(play.hexesTaken, 0u);
}

// A rule table as a test compares it: each record's bytes, with the slots of its text
// handles replaced by the texts they name (every read numbers its texts afresh).
template <class T>
std::string tableImage(const T* records, size_t count, std::initializer_list<size_t> textOffsets) {
    std::string image;
    for (size_t i = 0; i < count; ++i) {
        T copy = records[i];
        // A record smaller than a handle (a table of bytes) holds no text.
        if constexpr (sizeof(T) >= sizeof(TextHandle))
            for (const size_t at : textOffsets) {
                TextHandle handle = 0;
                std::memcpy(&handle, reinterpret_cast<const char*>(&records[i]) + at, sizeof handle);
                const char* text = recordText(handle);
                image += text != nullptr ? text : "";
                image += '\n';
                std::memset(reinterpret_cast<char*>(&copy) + at, 0, sizeof handle);
            }
        image.append(reinterpret_cast<const char*>(&copy), sizeof copy);
    }
    return image;
}

// The tables a game reads from the rule include file and a saved game does not carry, by
// section.
std::vector<std::pair<std::string, std::string>> rulesOutsideSaves() {
    constexpr size_t texture = offsetof(UnitMeshRecord, textures), handle = sizeof(TextHandle);
    return {
        {"PICNUMS", tableImage(gMeshRecords, kMeshRecordCount, {texture, texture + handle, texture + 2 * handle,
                                                                 texture + 3 * handle})},
        {"ORDERS", tableImage(gOrderTypes, kOrderTypeCount, {offsetof(OrderType, name)})},
        {"SPOTTING", tableImage(gSpotting, kSpottingRecords, {})},
        {"CABPRIORITIES", tableImage(&gCabinetPriorities[0][0], size_t(kCabinetPosts) * kCabinetEntries,
                                     {offsetof(CabinetPriority, name), offsetof(CabinetPriority, description)})},
        {"CABCONCERNS", tableImage(&gCabinetConcerns[0][0], size_t(kCabinetPosts) * kCabinetEntries,
                                   {offsetof(CabinetConcern, name)})},
        {"DEFCLASSES", tableImage(gDefenceClassMasks, kDefenceClasses, {})},
        {"TECHEFFECTSTEXT", tableImage(scenarioTables().techEffectTexts, kTechEffectTexts, {0})},
        {"TRAINING", tableImage(gTrainingLevels, kTrainingLevels,
                                {offsetof(TrainingLevel, name), offsetof(TrainingLevel, description)})},
    };
}

// A saved game loaded by a program that has read no rules (the tables it would hold are
// cleared) ends ready for play as the new game it was saved from: the rule tables the file
// does not carry are read again from the include file, and only those (the file's computer
// players' tables stand); the local player's sight map is built; the set-up page's
// government choice, made before the load, reaches nothing: the state hash is the saved one.
TEST_F(SessionBundled, ALoadedGameIsReadyForPlayAsTheGameItWasSavedFrom) {
    World& world = theWorld();
    GameApp& app = gGameApp;
    ASSERT_EQ(setUpBundled(), S_OK);
    ASSERT_EQ(loadAndStartGame(world, "CacheQV\\"), S_OK);
    const auto rules = rulesOutsideSaves();
    for (const char* filled : {"PICNUMS", "ORDERS", "SPOTTING", "CABPRIORITIES", "DEFCLASSES", "TECHEFFECTSTEXT"}) {
        const auto& table = *std::find_if(rules.begin(), rules.end(), [&](const auto& t) { return t.first == filled; });
        EXPECT_NE(table.second.find_first_not_of(std::string("\n\0", 2)), std::string::npos) << filled;
    }
    ASSERT_TRUE(world.setup.head.ruleFlags & kRuleFogOfWar);
    const std::vector<uint8_t> sight = lineOfSightMap();
    ASSERT_EQ(sight.size(), world.hexes.size());
    // A carried table whose rule file has changed since: the saved values stand.
    gUnitWeighting[0].weights[0] += 1234.0f;
    const float carried = gUnitWeighting[0].weights[0];
    const int local = int(world.state.localRegion);
    // A government changed in play: the settings table still holds the one the game began with.
    world.region(local)->govtype = uint8_t(world.region(local)->govtype % 5 + 1);
    const uint64_t hash = peerStateHash(world);
    const uint8_t government = world.region(local)->govtype;
    ASSERT_EQ(saveSessionAs("ready"), S_OK);

    stopSession(world, app);
    releaseWorldTables(world);
    std::memset(gDefenceClassMasks, 0, sizeof gDefenceClassMasks);   // a new program's
    world.setupChoice = {true, uint8_t(government % 5 + 1), 9, 0.6f};
    std::memset(world.sessionOptions.name, 0, sizeof world.sessionOptions.name);
    std::strncpy(world.sessionOptions.name, "ready-QV", sizeof world.sessionOptions.name - 1);
    world.sessionOptions.flags |= kSessionSavedGame;
    ASSERT_EQ(loadAndStartGame(world, ""), S_OK);
    ASSERT_EQ(app.mode.load(), kAppGameRunning);

    const auto loaded = rulesOutsideSaves();
    for (size_t t = 0; t < rules.size(); ++t)
        EXPECT_TRUE(loaded[t].second == rules[t].second) << rules[t].first;
    EXPECT_EQ(gUnitWeighting[0].weights[0], carried);
    EXPECT_EQ(lineOfSightMap(), sight);
    EXPECT_EQ(int(world.state.localRegion), local);
    EXPECT_EQ(world.region(local)->govtype, government);
    EXPECT_FALSE(world.setupChoice.made);
    EXPECT_EQ(peerStateHash(world), hash);
    std::filesystem::remove(savedGamePath(world, "ready-QV"));
}

// A game started after another, in the same process, computes the same world as the first;
// the computer players change the world (a run without them ends elsewhere); and ending a
// game gives back every text it owned.
TEST_F(SessionBundled, SecondGameInOneProcessMatchesTheFirst) {
    // Whatever an earlier test left in the world is not this game's.
    releaseWorldTables(theWorld());
    const uint32_t textsBefore = recordTextCount();
    int daysSeen = 0;
    const HeadlessResult first = run(true, &daysSeen);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.daysRun, 60);
    EXPECT_EQ(daysSeen, 60);   // one progress call per day, counting up
    // The closing table: every live region once, in index order, with the end date.
    ASSERT_EQ(first.regions.size(), 16u);
    EXPECT_EQ(first.regions.front().index, 1);
    EXPECT_EQ(first.regions.back().index, 16);
    EXPECT_FALSE(first.regions.front().name.empty());
    EXPECT_FALSE(first.date.empty());
    const uint32_t textsInGame = recordTextCount();
    // Every region, the local one included, was led by its computer player.
    for (int i = 1; i <= int(theWorld().state.highestRegionIndex); ++i)
        if (const Region* region = theWorld().region(i)) {
            EXPECT_NE(region->status, kRegionHuman) << i;
        }

    const HeadlessResult second = run(true);
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(second.stateHash, first.stateHash);
    EXPECT_EQ(recordTextCount(), textsInGame);

    const HeadlessResult withoutAi = run(false);
    ASSERT_TRUE(withoutAi.ok) << withoutAi.error;
    EXPECT_NE(withoutAi.stateHash, first.stateHash);

    releaseWorldTables(theWorld());
    EXPECT_EQ(recordTextCount(), textsBefore);
}

} // namespace

namespace {

// The world is torn down at exit with texts still in it: whichever of the world and the
// text store was made first, the program ends cleanly.
// A network game's session log takes its name from the player who leads the local region, by
// that region's row of the slot table, while the host's tables arrive on the network thread
// and rewrite the row: each name it takes is whole, one of the names the host sent (under the
// thread sanitizer, a read of the row without the lock its writer holds fails the test).
TEST(SessionLog, TakesItsPlayersNameWhileTheHostsTablesArrive) {
    World& world = theWorld();
    giveEmptyMap(world, 8, 8);
    giveComputerRegions(world, 2, 2);
    Region* local = world.region(2);
    local->status = kRegionHuman;
    local->playerSlot = 2;
    world.networkSession = true;
    gNetStage.reset();
    ASSERT_EQ(gNetStage.init(0), S_OK);
    gNetStage.sessionActive = true;
    gNetStage.onCreatePlayer(1, "Host", true);
    std::string why;
    const std::filesystem::path first = std::filesystem::path(saveGameFolder()) / "LOG-first.log";
    std::filesystem::create_directories(first.parent_path());
    ASSERT_TRUE(startSessionLogFile(gAppWindow, {first.string()}, why)) << why;
    gAppWindow.logEnabled = 1;

    std::vector<std::vector<uint8_t>> tables;
    for (const char* name : {"Anna", "Bartholomew"}) {
        std::vector<uint8_t> table(kSlotTableMessageSize, 0);
        const uint32_t head[3] = {kLobbySlotTable, kSlotTableMessageSize, 0};
        std::memcpy(table.data(), head, sizeof head);
        PlayerSlot row{.state = kSlotPerson, .region = 2, .playerId = 2};
        std::strncpy(row.name, name, sizeof row.name - 1);
        std::memcpy(table.data() + 12 + 2 * sizeof(PlayerSlot), &row, sizeof row);
        tables.push_back(std::move(table));
    }
    gNetStage.onReceive(1, tables[0].data(), tables[0].size());
    std::atomic<bool> done{false};
    std::thread network([&] {
        for (size_t i = 1; !done; ++i) gNetStage.onReceive(1, tables[i % 2].data(), tables[i % 2].size());
    });
    std::set<std::string> names;
    for (int i = 0; i < 300; ++i) {
        moveSessionLogToLocalRegion(world);
        names.insert(std::filesystem::path(gAppWindow.logFileName).filename().string());
    }
    done = true;
    network.join();
    for (const std::string& name : names)
        EXPECT_TRUE(name.starts_with("LOG-Anna-") || name.starts_with("LOG-Bartholomew-")) << name;

    closeLogFile(gAppWindow);
    gAppWindow.logHold.release();
    gAppWindow.logEnabled = 0;
    gAppWindow.logFileName[0] = '\0';
    gNetStage.reset();
    world.networkSession = false;
    for (PlayerSlot& row : world.playerSlots) row = PlayerSlot{};
    plat::clearMessages();
}

TEST(ProgramExit, WorldWithTextsEndsCleanly) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        World& world = theWorld();
        world.allocateForMap();
        world.region(0)->regionname = newRecordText("The world");
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
