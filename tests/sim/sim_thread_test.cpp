// The simulation thread: one wake is one day and one end of turn, the daily update's
// fixed order, pause, quit before run, the thread's exit codes, the autosave countdown and
// the start-of-game set-up.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "world/localized_texts.h"
#include "display/popups.h"
#include "sim/daily_update.h"
#include "game/game_start.h"
#include "nation/government.h"
#include "world/loans.h"
#include "sim/minute_loop.h"
#include "net/net_stage.h"
#include "platform/clock.h"
#include "screens/key_lock.h"
#include "screens/tips.h"
#include "tests/sim_fixture.h"

namespace {
std::vector<std::string> gPasses;
void recordPass(const char* pass, int region) { gPasses.push_back(std::string(pass) + ":" + std::to_string(region)); }
}

TEST(SimThread, OneWakeIsOneDayAndOneEndOfTurn) {
    SimWorld f;
    WorldState& s = f.world->state;
    s.speed = 100;
    const uint32_t day = s.currentDay;
    f.run.set();
    EXPECT_EQ(runWake(f.ctx), 0u);
    EXPECT_EQ(s.currentDay, day + 1);
    EXPECT_EQ(s.minuteCounter, 1440u);
    EXPECT_EQ(s.minuteOfDay, 1440u);
    EXPECT_EQ(s.turnCounter, 1);
    EXPECT_EQ(s.dayFlags & kDayFlagParity, kDayFlagParity);
    EXPECT_TRUE(f.run.isSet()) << "a running game keeps the run event";
    // The window hears of the day and of the wake.
    plat::Message m;
    ASSERT_TRUE(plat::peekMessage(m, true));
    EXPECT_EQ(m.wParam, kNoticeDayDone);
    ASSERT_TRUE(plat::peekMessage(m, true));
    EXPECT_EQ(m.wParam, kNoticeWakeDone);
}

TEST(SimThread, PauseResetsTheRunEvent) {
    SimWorld f;
    f.options.flags3 |= 0x20;   // days without their minutes
    f.world->state.speed = 0;
    f.run.set();
    EXPECT_EQ(runWake(f.ctx), 0u);
    EXPECT_FALSE(f.run.isSet());
}

TEST(SimThread, ExitCodes) {
    {   // quit and run both set: quit wins, no wake runs
        SimWorld f;
        f.quit.set();
        f.run.set();
        EXPECT_EQ(simulationThreadProc(f.ctx), kSimExitNormal);
        EXPECT_EQ(f.world->state.minuteCounter, 0u);
    }
    {   // quit seen after a minute
        SimWorld f;
        f.world->state.speed = 100;
        f.run.set();
        f.quit.set();
        EXPECT_EQ(runDayRealtime(f.ctx), kSimExitQuitAfterMinute);
        EXPECT_EQ(f.world->state.minuteCounter, 1u);
    }
    {   // quit while paused: the thread ends from the wait
        SimWorld f;
        f.world->state.speed = 0;
        f.run.set();
        plat::Thread thread;
        thread.start([&] { return runDayRealtime(f.ctx); });
        // The pause resets the run event once the minute is done, past its look at the quit
        // event: only then is the thread known to be at its wait, however slowly it got there.
        for (int waited = 0; f.run.isSet() && waited < 5000; ++waited)
            plat::sleepMs(1);
        EXPECT_FALSE(f.run.isSet());
        EXPECT_TRUE(thread.running());
        f.quit.set();
        thread.join();
        EXPECT_EQ(thread.exitCode(), kSimExitQuitWhileWaiting);
    }
}

TEST(SimThread, TurnModePausesWhenTheTurnRunsOut) {
    SimWorld f;
    WorldState& s = f.world->state;
    s.speed = 100;
    s.gameState = 1;
    s.stateFlags |= kStateFlagRunning;
    s.turnCountdown = 3;
    f.run.set();
    plat::Thread thread;
    thread.start([&] { return runDayRealtime(f.ctx); });
    // The pause resets the run event; only then is the thread known to be waiting.
    for (int waited = 0; f.run.isSet() && waited < 5000; ++waited)
        plat::sleepMs(1);
    f.quit.set();
    thread.join();
    EXPECT_EQ(thread.exitCode(), kSimExitQuitWhileWaiting);
    EXPECT_EQ(s.minuteCounter, 3u);
    EXPECT_EQ(s.speed, 0u);
    EXPECT_EQ(s.stateFlags & kStateFlagRunning, 0);
}

TEST(SimThread, DailyUpdateOrder) {
    SimWorld f;
    gPasses.clear();
    setDailyPassRecorder(recordPass);
    runDailyUpdate(*f.world);
    endOfTurn(*f.world, f.log);
    setDailyPassRecorder(nullptr);
    const std::vector<std::string> expected = {
        "resetUnitTypeDailyCounts:-1",
        "statusChangeNews:1", "snapshotDailyValues:1", "resetDailyTallies:1",
        "statusChangeNews:2", "snapshotDailyValues:2", "resetDailyTallies:2",
        "dailyHexPass:-1", "dailyMilitaryPass:-1",
        "regionCapitalPass:0",
        "regionCapitalPass:1", "armyPool:1", "gdp:1", "dailyIndexPass:1", "productionPass:1", "productStockPass:1",
        "regionCapitalPass:2", "armyPool:2", "gdp:2", "dailyIndexPass:2", "productionPass:2", "productStockPass:2",
        "serviceLoansDaily:-1", "worldMarketPass:-1",
        "worldEventsPass:0",
        "productMarketPass:1", "populationPass:1", "treasuryPass:1", "regionResearchPass:1", "gdpPass:1",
        "economyAccounting:1", "regionPoliticsPass:1",
        "productMarketPass:2", "populationPass:2", "treasuryPass:2", "regionResearchPass:2", "gdpPass:2",
        "economyAccounting:2", "regionPoliticsPass:2",
        "endOfDayWorldPass:-1",
        "endOfTurnRegion:1", "endOfTurnRegion:2",
    };
    EXPECT_EQ(gPasses, expected);
    EXPECT_EQ(f.world->state.dayFlags & kDayFlagDailyUpdate, 0u);
}

TEST(SimThread, PreStartDayArmyPoolAndPreparedness) {
    SimWorld f;
    Region& r = f.region(1);
    r.poptotalarmy = 5000;
    r.civilianPopulation = 100000;
    runDailyUpdate(*f.world);
    EXPECT_FLOAT_EQ(r.popminreserve, 5000.0f) << "units hold nobody on the pre-start day";
    f.world->state.turnCounter = 1;
    r.poptotalarmy = 5000;
    runDailyUpdate(*f.world);
    EXPECT_FLOAT_EQ(r.popminreserve, 5000.0f);

    EXPECT_EQ(preparednessCost(10.0f, 0.5f, 0), 0.0f);
    EXPECT_FLOAT_EQ(preparednessCost(10.0f, 0.5f, 2), 2.0f);
    EXPECT_FLOAT_EQ(preparednessCost(10.0f, 0.5f, 4), 8.0f);
    EXPECT_FLOAT_EQ(govTypeFactor(3, 7), 0.5f);
    EXPECT_FLOAT_EQ(govTypeFactor(4, 7), 0.7f);
}

TEST(SimThread, InitialLoans) {
    SimWorld f;
    Region& r = f.region(1);
    r.nationaldebtgdp = 0.6f;
    r.gdp = 1200.0f;
    GameDate start{};
    start.year = 2000; start.month = 3; start.day = 12;
    dateToDayNumber(start);
    f.world->state.currentDay = start.dayNumber;
    createInitialLoans(*f.world);
    ASSERT_EQ(f.world->loans.count, 12) << "region 2 has no debt";
    const auto* first = static_cast<const CLoans*>(f.world->loans.first);
    GameDate due{};
    makeDate(due, first->endDay);
    EXPECT_EQ(due.month, 4) << "after the 10th the first falls due next month";
    EXPECT_EQ(due.day, 15);
    EXPECT_EQ(first->instalmentsLeft, 1);
    EXPECT_FLOAT_EQ(first->principal, 0.6f * 1200.0f * 0.083333336f);
    EXPECT_EQ(static_cast<const CLoans*>(f.world->loans.last)->instalmentsLeft, 12);
    EXPECT_EQ(r.loanCounter, 13);
    clearList(f.world->loans);
}

TEST(SimThread, AutosaveEveryThirdWake) {
    SimWorld f;
    f.options.flags3 |= 0x20;   // days without their minutes
    f.options.autosaveturns = 3;
    f.ctx.autosaveCountdown = 3;
    f.world->state.speed = 100;
    std::vector<int32_t> countdown;
    for (int wake = 0; wake < 6; ++wake) {
        ASSERT_EQ(runWake(f.ctx), 0u);
        countdown.push_back(f.ctx.autosaveCountdown);
    }
    // Only a save sets the countdown back to 3.
    EXPECT_EQ(countdown, (std::vector<int32_t>{2, 1, 3, 2, 1, 3}));
}

TEST(SimThread, AutosaveNames) {
    const TextHandle savedWord = gLocalizedTexts.localadditions[4];
    const std::string savedName = gNetworkSettings.playerName;
    gLocalizedTexts.localadditions[4] = newRecordText("Autosave");
    gNetworkSettings.playerName = "Ann";
    const struct Case {
        bool network, host, onlyHost;
        const char* name;          // "" when nothing is saved
    } cases[] = {
        {false, false, false, "Autosave-Ann"},
        {false, false, true, "Autosave-Ann"},
        {true, false, false, "MPAUTOSAVE-3000"},
        {true, true, true, "MPAUTOSAVE-3000"},
        {true, false, true, ""},   // a client leaves it to the host
    };
    for (const Case& c : cases) {
        SimWorld f;
        f.options.autosaveturns = 3;
        f.ctx.autosaveCountdown = 1;
        if (c.onlyHost) f.options.flags3 |= optFlags3::nomplayautosave;
        f.world->networkSession = c.network;
        gNetStage.isHost = c.host;
        f.world->state.minuteCounter = 1000;
        f.world->setup.head.randomId = 2000;
        EXPECT_STREQ(autosaveCountdown(f.ctx), c.name) << c.network << c.host << c.onlyHost;
        EXPECT_EQ(f.ctx.autosaveCountdown, *c.name ? 3 : 0) << "a client tries again after the next wake";
    }
    gNetStage.isHost = false;
    freeRecordText(gLocalizedTexts.localadditions[4]);
    gLocalizedTexts.localadditions[4] = savedWord;
    gNetworkSettings.playerName = savedName;
}

TEST(SimThread, StartOfGameTipOfTheDay) {
    gTips[1].text = newRecordText("First tip");
    gTips[2].text = newRecordText("Second tip");
    const struct Case {
        bool option, keyLock, network;
        int32_t tipBefore, tipAfter;
    } cases[] = {
        {true, false, false, 1, 2},
        {true, false, false, 2, 1},      // no tip 3: back to the first
        {true, false, false, 255, 1},
        {true, false, false, -7, 1},     // a number from a damaged options file
        {false, false, false, 1, 1},     // the option is off
        {true, true, false, 1, 1},       // held back by the screens
        {true, false, true, 1, 1},       // network game
    };
    for (const Case& c : cases) {
        SimWorld f;
        closeAllPopups();
        f.options.flags3 = c.option ? optFlags3::bnotipshow : 0;
        f.options.nexttipofday = c.tipBefore;
        gKeyLock = c.keyLock;
        f.world->networkSession = c.network;
        EXPECT_EQ(startOfGameSetup(*f.world, f.options), 1);
        EXPECT_EQ(f.options.nexttipofday, c.tipAfter) << c.tipBefore;
        const bool shown = c.option && !c.keyLock && !c.network;
        EXPECT_EQ(openPopups(), shown ? std::vector<std::string>{"POP_TIP"} : std::vector<std::string>{});
    }
    gKeyLock = false;
    closeAllPopups();
    releaseTips();
}

TEST(SimThread, StartOfGameOpeningNews) {
    const struct Case {
        const char* body;
        bool posted;
    } cases[] = {
        {"Welcome to the new era.", true},
        {"Welcome to (the region's own story)", false},   // "(" twelfth: a region's own text, none here
        {"Short (", true},
    };
    for (const Case& c : cases) {
        SimWorld f;
        f.world->state.turnCounter = 1;
        f.addNewsTemplate(40, 0, 0, c.body);
        f.world->state.openingNewsTemplate = 40;
        EXPECT_EQ(startOfGameSetup(*f.world, f.options), 1);
        EXPECT_EQ(f.world->state.openingNewsTemplate, 0);
        const auto items = f.news(1);
        ASSERT_EQ(items.size(), c.posted ? 1u : 0u) << c.body;
        if (c.posted) {
            EXPECT_EQ(items[0]->templateId, 40);
            EXPECT_EQ(items[0]->sender, 1);
        }
    }
}

TEST(SimThread, CampaignStartsWithTheFirstPersonsRegion) {
    SimWorld f;
    f.world->state.gameType = 1;
    f.world->state.localRegion = 2;
    EXPECT_EQ(startOfGameSetup(*f.world, f.options), 0);
    EXPECT_EQ(f.world->state.localRegion, 1u);
    f.region(1).status = kRegionComputer;
    EXPECT_EQ(startOfGameSetup(*f.world, f.options), 1);
    EXPECT_EQ(f.world->state.localRegion, 0u);
}

namespace {
World* gLockWorld = nullptr;
int gPassesSeen = 0;
int gPassesUnlocked = 0;
// Asks from another thread whether the world lock is free while a pass runs.
void checkWorldLockHeld(const char*, int) {
    ++gPassesSeen;
    std::thread probe([] {
        if (gLockWorld->worldLock.try_lock()) {
            gLockWorld->worldLock.unlock();
            ++gPassesUnlocked;
        }
    });
    probe.join();
}
}

// The screens and the invariant check read the world under the world lock: the daily
// update and the end of the turn hold it throughout.
TEST(SimThread, TheDailyUpdateAndTheEndOfTurnHoldTheWorldLock) {
    SimWorld f;
    f.options.flags3 |= 0x20;   // days without their minutes
    f.world->state.speed = 100;
    gLockWorld = f.world.get();
    gPassesSeen = gPassesUnlocked = 0;
    setDailyPassRecorder(checkWorldLockHeld);
    f.run.set();
    EXPECT_EQ(runWake(f.ctx), 0u);
    setDailyPassRecorder(nullptr);
    EXPECT_GT(gPassesSeen, 10);
    EXPECT_EQ(gPassesUnlocked, 0);
}

namespace {
std::atomic<bool> gArmed{false};
std::atomic<bool> gTurnEnding{false};
std::atomic<bool> gReadMidDay{false};
// Arms the reader at the daily update's last pass and notes when the end of the turn begins.
void armReaderAtDayEnd(const char* pass, int) {
    const std::string name = pass;
    if (name == "endOfDayWorldPass")
        gArmed = true;
    else if (name == "endOfTurnRegion")
        gTurnEnding = true;
}
}

// The end of the turn finishes the day's figures (the budget the screens show): a screen
// asking for the world lock at the day's end gets it only once the turn has ended too. The
// reader asks over and over, as fast as it can; the moment between the two would be short,
// so many days are tried.
TEST(SimThread, AScreenNeverReadsADayWithoutItsEndOfTurn) {
    SimWorld f;
    f.options.flags3 |= 0x20;   // days without their minutes
    f.world->state.speed = 100;
    World& world = *f.world;
    gArmed = gTurnEnding = gReadMidDay = false;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            if (gArmed && world.worldLock.try_lock()) {
                if (!gTurnEnding)
                    gReadMidDay = true;
                gArmed = false;
                world.worldLock.unlock();
            }
        }
    });
    setDailyPassRecorder(armReaderAtDayEnd);
    f.run.set();
    for (int wake = 0; wake < 300 && !gReadMidDay; ++wake) {
        gTurnEnding = false;
        ASSERT_EQ(runWake(f.ctx), 0u);
        while (gArmed) {}   // the reader has had its turn
    }
    stop = true;
    reader.join();
    setDailyPassRecorder(nullptr);
    plat::clearMessages();
    EXPECT_FALSE(gReadMidDay) << "a day was read before its end of turn";
}

namespace {
World* gDayWorld = nullptr;
// The day's totals of region 1 as the day's end leaves them (the loan servicing and the world
// market add them up in the daily update): a value of the day, never 0.
void fillDayTotals(const char* pass, int) {
    if (std::string(pass) != "endOfDayWorldPass")
        return;
    Region& r = *gDayWorld->region(1);
    const float day = float(gDayWorld->state.currentDay % 1000u + 1u);
    r.interestPaidToday = day;
    r.missedPaymentsToday = 1.0f;
    r.products[2].tradedQuantity = -day;
    r.products[2].tradedValue = -2.0f * day;
}
}

// A screen reads the world under the world lock while the days run, as the interface thread
// does: the day's totals that each wake clears at its start show the last finished day's at
// every read, and the clear itself takes the lock (run under the thread sanitizer, a clear
// without it is a race with the reader's look at the region's own figures).
TEST(SimThread, AScreenReadsTheLastFinishedDayWhileTheDaysRun) {
    SimWorld f;
    f.options.flags3 |= 0x20;   // days without their minutes
    f.world->state.speed = 100;
    World& world = *f.world;
    gDayWorld = &world;
    setDailyPassRecorder(fillDayTotals);
    f.run.set();
    ASSERT_EQ(runWake(f.ctx), 0u);   // the first finished day
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, unfinished{0};
    double ownFigures = 0.0;
    std::thread reader([&] {
        while (!stop) {
            {
                const plat::Lock hold(world.worldLock);
                const FinishedDayFigures& shown = world.finishedDay(1);
                if (shown.interestPaid < 1.0f || shown.tradedQuantity[2] > -1.0f ||
                    shown.tradedValue[2] != 2.0f * shown.tradedQuantity[2])
                    ++unfinished;
                // The region's own figure, which the wake's clear writes, read as a screen
                // reads the record.
                ownFigures += world.region(1)->interestPaidToday;
                ++reads;
            }
            std::this_thread::yield();
        }
    });
    for (int wake = 0; wake < 200; ++wake)
        ASSERT_EQ(runWake(f.ctx), 0u);
    while (reads < 100) {}   // the reader has had its turns
    stop = true;
    reader.join();
    setDailyPassRecorder(nullptr);
    plat::clearMessages();
    EXPECT_EQ(unfinished, 0) << "a read saw a day's totals cleared or half copied";
    // The copy is the last day's; the region's own figures are those of the day now running.
    const float lastDay = float((world.state.currentDay) % 1000u + 1u);
    EXPECT_EQ(world.finishedDay(1).interestPaid, lastDay);
    EXPECT_EQ(world.finishedDay(1).missedPayments, 1.0f);
    EXPECT_GE(ownFigures, 0.0);
}
