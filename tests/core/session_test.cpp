// Starting and stopping a game session: the set-up rules applied to the regions, the new
// game's clock, the threads started paused and joined at the stop, the key hexes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "core/headless_game.h"
#include "core/settings.h"
#include "platform/files.h"

#include "core/session.h"
#include "core/session_stop.h"
#include "core/unit_record.h"
#include "core/world.h"
#include "nation/region.h"
#include "platform/floatmode.h"
#include "screens/game_app.h"

namespace {

// Region ids 10 (index 1, a person's, local) and 20 (index 2, a computer player's).
std::unique_ptr<World> twoRegionWorld() {
    auto world = std::make_unique<World>();
    world->allocateForMap();
    world->header.width = 20;
    world->header.height = 10;
    world->header.hexCount = 200;
    world->hexes.assign(200, Hex{});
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
    ASSERT_TRUE(app.simRun && app.aiRun && app.simQuit && app.aiStop);
    EXPECT_FALSE(app.simRun->isSet());
    EXPECT_FALSE(app.aiRun->isSet());
    ASSERT_TRUE(app.simThread && app.imageryThread);
    EXPECT_TRUE(app.simThread->running());
    // The world entity and the computer player's region, and the local player's own.
    for (int i : {0, 1, 2}) EXPECT_TRUE(app.aiThreads[i] && app.aiThreads[i]->running()) << i;
    EXPECT_FALSE(app.aiThreads[3]);

    // Running, then stopped: every thread has ended and is released.
    app.setSessionThreadsRunning(true);
    stopSession(*world, app);
    EXPECT_FALSE(app.simThread);
    EXPECT_FALSE(app.imageryThread);
    for (const auto& thread : app.aiThreads) EXPECT_FALSE(thread);
    EXPECT_FALSE(app.simRun);
    EXPECT_FALSE(app.aiStop);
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

// Runs the bundled world in a child process, as the runner does, and hands back its result.
HeadlessResult runBundled(bool computerPlayers) {
    int pipeEnds[2];
    HeadlessResult result;
    if (pipe(pipeEnds) != 0) return result;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        plat::setGameFolder(DUNMARK_DATA_DIR);
        plat::forceFloatMode();
        loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
        gRegistrySettings.sysSleepTurnprocDef = 0;
        gRegistrySettings.saveGamePath = (std::filesystem::temp_directory_path() / "dunmark-session-test-").string();
        HeadlessOptions options;
        options.days = 60;
        options.computerPlayers = computerPlayers;
        const HeadlessResult run = runHeadlessGame(options);
        const uint64_t reply[3] = {run.ok ? 1u : 0u, static_cast<uint64_t>(run.daysRun), run.stateHash};
        [[maybe_unused]] const ssize_t n = write(pipeEnds[1], reply, sizeof reply);
        _exit(0);
    }
    close(pipeEnds[1]);
    uint64_t reply[3] = {};
    const bool read_ = read(pipeEnds[0], reply, sizeof reply) == static_cast<ssize_t>(sizeof reply);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.ok = read_ && reply[0] == 1;
    result.daysRun = static_cast<int>(reply[1]);
    result.stateHash = reply[2];
    return result;
}

TEST(SessionBundled, SixtyDaysGiveTheSameStateWithAndWithoutComputerPlayers) {
    const HeadlessResult first = runBundled(true);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.daysRun, 60);
    const HeadlessResult second = runBundled(true);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(first.stateHash, second.stateHash);
    const HeadlessResult withoutAi = runBundled(false);
    ASSERT_TRUE(withoutAi.ok);
    EXPECT_EQ(first.stateHash, withoutAi.stateHash);
}

} // namespace
