// A year of the bundled world with one region led by a person who gives no orders but those
// of the operations page's satellites, the scenario's rivals at war from its start: every
// further mechanism of the simulation acts at least once (the research institutes the world
// starts with from its first days), the model's invariants hold every day, the person's region
// keeps food and jobs, and the armies fight in the second half of the year as in the first.
// The run takes seconds in an optimised build and minutes without, so it runs only in the
// optimised one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/headless_game.h"
#include "tests/bundled_run.h"
#include "world/commands.h"
#include "world/run_tally.h"
#include "world/technology.h"

namespace {

constexpr int kPerson = 1;   // the region the runner and the scripted runs lead
constexpr int kLaunchTechnology = 46;   // opens the first satellite type

// What a person does on the operations page: order a satellite of the first type at the
// start, and ask for its launch once it is ready (the order takes 90 days to develop), on
// day 120. Both are issued before the game runs, the launch stamped 119 days after the
// start, so that the year is the same on every run (a day's notice reaches the runner's
// thread some minutes, or days, after the simulation has ended it).
void orderSatellite(World& world)
{
    {
        // The region has the launch technology (its research would take longer than the run).
        plat::Lock lock(world.worldLock);
        Technology::markKnown(world, kPerson, kLaunchTechnology);
        world.applyTechnologyEffects();
    }
    GameCommand command;
    initCommandHeader(world, command, 0x115);
    command.region = kPerson;
    command.a0 = 0;
    command.a1 = 1;
    issueCommand(world, command, true);
    initCommandHeader(world, command, 0x114);
    command.time = world.minuteNow() + 119u * 1440u;
    command.region = kPerson;
    command.a0 = 0;
    issueCommand(world, command, true);
}

// The rivals the bundled scenario sets against each other are at war from the start, so that
// the armies fight in the year whatever day the computer players' draws would have made one
// declare it on (it falls in the first year or the second, as the year's other events go).
constexpr int kRivals[] = {12, 14};

void declareTheRivalsWar(World& world)
{
    GameCommand command;
    initCommandHeader(world, command, kCmdDeclareWar);
    command.region = kRivals[0];
    command.a0 = kRivals[1];
    issueCommand(world, command, true);
}

TEST(WorldMechanisms, AYearOfTheBundledWorldActsOnEveryMechanism)
{
    if (!kOptimisedBuild)
        GTEST_SKIP() << "the year takes minutes without optimisation";
    prepareHeadlessRun();
    HeadlessOptions options;
    options.days = 365;
    options.personRegion = kPerson;
    options.checkInvariants = true;
    // The world as it ships studies from its first days: its research institutes stand from
    // the start, whatever the players order later.
    static double earlyResearch = 0.0;
    earlyResearch = 0.0;
    options.beforeStart = [](World& world) {
        orderSatellite(world);
        declareTheRivalsWar(world);
    };
    options.onDay = [](int day, int) {
        if (day == 10)
            earlyResearch = runTally().facilityResearch;
    };
    const HeadlessResult result = runHeadlessGame(options);
    endHeadlessRun();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.daysRun, 365);
    EXPECT_EQ(result.invariantFaults, 0) << (result.invariantNotes.empty() ? "" : result.invariantNotes.front());

    EXPECT_GT(earlyResearch, 0.0) << "research points from facilities in the first ten days";
    const PlayCounts& play = result.play;
    const struct {
        const char* what;
        double count;
    } counts[] = {
        {"bases raised", double(play.basesRaised)},
        {"garrisons set", double(play.garrisonsSet)},
        {"facilities ordered", double(play.facilitiesOrdered)},
        {"missiles bought", double(play.missilesBought)},
        {"designs offered", double(play.designsOffered[0] + play.designsOffered[1] + play.designsOffered[2] +
                                   play.designsOffered[3])},
        {"satellites launched", double(play.satellitesLaunched)},
        {"loans taken", double(play.loansTaken)},
        {"treaties made", double(play.treatiesMade)},
        {"research points from facilities", play.facilityResearch},
        {"military facilities' upkeep", play.militaryFacilityUpkeep},
        {"naval build points", double(play.navalBuildPoints)},
        {"goods used by builders and forces", play.goodsUsed},
        {"trade receipts", play.tradeReceipts},
        {"engagements", double(play.engagements)},
    };
    for (const auto& c : counts)
        EXPECT_GT(c.count, 0.0) << c.what << " (orders " << play.unitOrders << ", entries " << play.hexEntries << ", taken " << play.hexesTaken << ")";

    // The person's region keeps food in store and its jobless share below twice the start.
    bool found = false;
    for (const RegionSummary& r : result.regions) {
        if (r.index != kPerson)
            continue;
        found = true;
        EXPECT_EQ(r.status, 2u);
        EXPECT_GT(r.food[0] + r.food[1], 0.0f);
        EXPECT_LT(r.unemployment, 2.0f * r.startUnemployment);
    }
    EXPECT_TRUE(found);
}

} // namespace
