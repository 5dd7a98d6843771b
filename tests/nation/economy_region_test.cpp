// The region side of the daily economy: population, treasury and readiness, GDP, and the
// region operations they share (income, parties, names, spending commands, accumulators).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "world/commands.h"
#include "world/localized_texts.h"
#include "world/settings.h"
#include "nation/economy.h"
#include "world/people.h"
#include "nation/region_ops.h"
#include "nation/world_market.h"
#include "world/player_slots.h"
#include "tests/sim_fixture.h"

namespace {

// A live region with middling values throughout.
struct RegionWorld : SimWorld {
    WorldMarket& market = *worldMarketOf(*world);
    RegionWorld() {
        world->state.turnCounter = 1;
        world->header.mapScale = 10;
        market.gdpcReference = 10000.0f;
        market.primerate = 0.05f;
        for (float& factor : world->effects[1])
            factor = 1.0f;
        Region& r = region(1);
        r.totalPopulation = r.civilianPopulation = 1.0e6f;
        r.landHexCount = 100;
        r.gdpc = 10000.0f;
        r.gdp = 1.0e10f;
        r.work.initialGdpc = 10000.0f;
        r.wealthIndex = 1.0f;
        r.literacy = 0.9f;
        r.crimerate = 40.0f;
        r.unemployment = 0.08f;
        r.civapproval = r.milapproval = 0.6f;
        r.worldintegrity = r.treatyintegrity = 0.6f;
        r.tourismrating = r.envrating = 0.5f;
        r.generalRatings[0] = r.generalRatings[1] = 0.6f;
        r.supplySatisfaction = 1.0f;
        r.techlevel = 40.0f;
        r.creditrating = 1.0f;
        r.simulated.defcon = 2;
        r.simulated.milspendsalary = r.simulated.milspendmaint = 1.0f;
        for (float& q : r.work.socialQuality)
            q = 0.75f;
        addNewsTemplate(kNewsLowUnemployment);
    }
};

} // namespace

TEST(PopulationPass, ZeroPopulationIsLeftAlone) {
    RegionWorld f;
    Region& r = f.region(1);
    r.totalPopulation = 0.0f;
    const Region before = r;
    r.populationPass(*f.world);
    EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
}

// Whatever the inputs, crime stays in 1..1000, literacy at most 1, births at least 2 per
// thousand and deaths at least sqrt(0.1) x 10 per thousand; nothing turns NaN.
TEST(PopulationPass, BoundsHoldForExtremeInputs) {
    const struct Case {
        float crime, wealth, service, literacy, gdpc;
    } cases[] = {
        {0.0f, 1.0f, 0.75f, 0.9f, 10000.0f},
        {5000.0f, 0.0f, 0.0f, 1.0f, 0.0f},        // a wealth index and services of 0
        {0.5f, 100.0f, 2.0f, 1.0f, 300000.0f},
    };
    for (const Case& c : cases) {
        RegionWorld f;
        Region& r = f.region(1);
        r.crimerate = c.crime;
        r.wealthIndex = c.wealth;
        r.literacy = c.literacy;
        r.gdpc = c.gdpc;
        for (float& q : r.work.socialQuality)
            q = c.service;
        r.populationPass(*f.world);
        EXPECT_GE(r.crimerate, 1.0f);
        EXPECT_LE(r.crimerate, 1000.0f);
        EXPECT_LE(r.literacy, 1.0f);
        EXPECT_GE(r.yearlyBirths, 2.0f * 1.0e3f * 0.999f);
        EXPECT_GE(r.yearlyDeaths, std::sqrt(0.1f) * 10.0f * 1.0e3f * 0.999f);
        for (float v : {r.totalPopulation, r.migrantInflow, r.migrantOutflow, r.supplySatisfaction, r.popminreserve})
            EXPECT_TRUE(std::isfinite(v)) << c.crime;
    }
}

// A reserve that holds a tenth of the people shrinks by 1 % a day, capped at half the
// non-army population less 17; below a tenth volunteers join, conscripts only with the bit.
TEST(PopulationPass, ReserveVolunteersAndConscripts) {
    RegionWorld f;
    Region& r = f.region(1);
    r.popminreserve = 200000.0f;
    r.populationPass(*f.world);
    EXPECT_FLOAT_EQ(r.popminreserve, 200000.0f * 0.99f);
    EXPECT_EQ(r.work.volunteers, 0.0f);

    RegionWorld g;
    Region& s = g.region(1);
    s.popminreserve = 1000.0f;
    s.populationPass(*g.world);
    EXPECT_GT(s.work.volunteers, 0.0f);
    EXPECT_EQ(s.work.conscripts, 0.0f);
    s.simulated.flags |= kBlockConscription;
    s.populationPass(*g.world);
    EXPECT_GT(s.work.conscripts, 0.0f);
}

// Readiness is at least 2 with anyone in the at-war set and at most 3 without; the
// immediate block follows.
TEST(TreasuryPass, ReadinessClamp) {
    const struct Case {
        int32_t defcon;
        bool atWar;
        int32_t want;
    } cases[] = {{5, false, 3}, {1, false, 1}, {3, false, 3}, {1, true, 2}, {5, true, 5}};
    for (const Case& c : cases) {
        RegionWorld f;
        Region& r = f.region(1);
        r.simulated.defcon = c.defcon;
        if (c.atWar)
            r.simulated.atWar.add(2);
        r.treasuryPass(*f.world);
        EXPECT_EQ(r.simulated.defcon, c.want) << c.defcon << c.atWar;
        EXPECT_EQ(r.immediate.defcon, c.want);
    }
}

// A day's budget goes into the treasury; a negative treasury pays twice the prime rate a
// year on the overdraft and costs 0.1 % of military approval and satisfaction. The day's
// trade, which the world market settled in the treasury already, goes to the day's output
// (sales abroad and purchases abroad) and is not booked a second time; the block's trade
// income and expense become the budget's two further lines.
TEST(TreasuryPass, OverdraftAndBudget) {
    RegionWorld f;
    Region& r = f.region(1);
    r.treasury = -365000.0f;
    r.dayTradeReceipts = 1000.0f;
    r.dayTradePayments = 300.0f;
    r.treasuryPass(*f.world);
    EXPECT_FLOAT_EQ(r.work.dayBudget.runOfFive[3], 1000.0f);
    EXPECT_FLOAT_EQ(r.work.dayBudget.runOfFive[4], -300.0f);
    EXPECT_FLOAT_EQ(r.work.furtherBudgetA, r.simulated.tradeIncome);
    EXPECT_FLOAT_EQ(r.work.furtherBudgetB, r.simulated.tradeExpense);
    const float balance = r.simulated.incomeTotal - r.simulated.expenseTotal + r.simulated.tradeIncome -
                          r.simulated.tradeExpense;
    const float before = balance * (1.0f / 365.0f) - 365000.0f;
    ASSERT_LT(before, 0.0f);
    EXPECT_FLOAT_EQ(r.overdraftInterest, -2.0f * 0.05f * before);
    EXPECT_FLOAT_EQ(r.treasury, before - r.overdraftInterest * (1.0f / 365.0f));
    EXPECT_FLOAT_EQ(r.simulated.budgetBalance, balance - r.overdraftInterest);
    EXPECT_FLOAT_EQ(r.supplySatisfaction, 0.999f);
    EXPECT_LT(r.milapproval, 0.6f);
}

// Service quality moves toward the spending; rates above 1 count with their fourth root and
// quality never exceeds 2.
TEST(TreasuryPass, ServiceQuality) {
    RegionWorld f;
    Region& r = f.region(1);
    r.simulated.socialSpending[0] = 0.5f;
    r.simulated.socialSpending[1] = 16.0f;
    r.work.socialQuality[2] = 2.0f;
    r.simulated.socialSpending[2] = 100.0f;
    r.treasuryPass(*f.world);
    EXPECT_FLOAT_EQ(r.work.socialQuality[0], (0.75f * 58.0f + std::sqrt(0.51f) + 0.5f) / 60.0f);
    EXPECT_FLOAT_EQ(r.work.socialQuality[1], (0.75f * 59.0f + 2.0f) / 60.0f);
    EXPECT_EQ(r.work.socialQuality[2], 2.0f);
}

// The target GDP per head is pulled toward 4 x the reference when above twice it.
TEST(GdpPass, TargetClampAndMove) {
    RegionWorld f;
    Region& r = f.region(1);
    r.simulated.expenseTotal = 1.0e12f;    // target far above the reference
    r.gdpPass(*f.world);
    const float P = std::sqrt(std::sqrt(0.7f)) * std::sqrt(std::sqrt(1.0f)) * 0.92f * (1.08f - 0.08f) *
                    std::sqrt(2.0f - std::min(std::sqrt(std::sqrt(40.0f / 42.0f)), 1.9f)) *
                    std::sqrt(std::sqrt(1.25f)) * std::sqrt(std::sqrt(0.4f)) * std::sqrt(2.0f) * 0.9f *
                    std::sqrt(std::sqrt(1.15f)) * std::sqrt(0.8f) * std::sqrt(std::sqrt(0.9f));
    const float T = 1.0e12f * (std::sqrt(P) + 0.3f) / 1.0e6f;
    const float clamped = (10000.0f * 4.0f + T) / 3.0f;
    EXPECT_NEAR(r.gdpc, (10000.0f * 88.0f + clamped + 10000.0f) / 90.0f, 5.0f);
    EXPECT_FLOAT_EQ(r.gdp, r.gdpc * 1.0e6f);
    EXPECT_FLOAT_EQ(r.wealthIndex, std::sqrt(r.gdpc / 10000.0f + 0.1f));
}

// A region at peace over a year, its output steady each day: GDP per head settles within
// half and twice its start, and a larger day's output (production, builders, net trade)
// gives a higher figure than a smaller one.
TEST(GdpPass, SteadyOutputKeepsGdpPerHeadInABand) {
    const struct Case {
        float production, builders, exports, imports;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {2.0e7f, 1.0e6f, 3.0e6f, 2.0e6f},
        {3.0e7f, 2.0e6f, 6.0e6f, 7.0e6f},
    };
    float previous = 0.0f;
    for (const Case& c : cases) {
        RegionWorld f;
        Region& r = f.region(1);
        r.baseMultiplier = 1.0f;
        r.simulated.defcon = 4;
        r.simulated.expenseTotal = 2.5e9f;     // a quarter of GDP spent by the state
        for (int day = 0; day < 365; ++day) {
            r.work.dayBudget = RegionBudgetItems{};
            r.work.dayBudget.runOfFive[0] = c.production * 0.6f;
            r.work.dayBudget.runOfFive[1] = c.production * 0.4f;
            r.work.dayBudget.runOfFive[2] = c.builders;
            r.work.dayBudget.runOfFive[3] = c.exports;
            r.work.dayBudget.runOfFive[4] = -c.imports;
            r.gdpPass(*f.world);
        }
        SCOPED_TRACE(c.production);
        EXPECT_GT(r.gdpc, 5000.0f);
        EXPECT_LT(r.gdpc, 20000.0f);
        EXPECT_TRUE(std::isfinite(r.wealthIndex));
        EXPECT_GT(r.gdpc, previous);
        previous = r.gdpc;
    }
}

// Unemployment below 3 % posts news 292 and lowers efficiency; 3 % to 5 % lowers it
// silently; a poor region's unemployment is at most 1 - wealth index.
TEST(GdpPass, UnemploymentBranches) {
    const struct Case {
        float unemployment, wealth;
        bool news, efficiencyFalls;
    } cases[] = {
        {0.01f, 1.0f, true, true},
        {0.04f, 1.0f, false, true},
        {0.10f, 1.0f, false, false},
    };
    for (const Case& c : cases) {
        RegionWorld f;
        Region& r = f.region(1);
        r.unemployment = c.unemployment;
        r.prodefficiency = 1.0f;
        r.simulated.expenseTotal = 1.0e10f;    // a target near the base: r close to 1
        r.gdpPass(*f.world);
        EXPECT_EQ(!f.news(1).empty(), c.news) << c.unemployment;
        EXPECT_EQ(r.prodefficiency < 1.0f, c.efficiencyFalls) << c.unemployment;
        EXPECT_GE(r.prodefficiency, 0.99f);
    }
    RegionWorld g;
    Region& poor = g.region(1);
    g.market.gdpcReference = 100000.0f;       // wealth index about sqrt(0.2) after the move
    poor.unemployment = 0.9f;
    poor.gdpPass(*g.world);
    EXPECT_FLOAT_EQ(poor.unemployment, 1.0f - poor.wealthIndex);
}

// The credit rating rises above 1 only through sqrt(f) and stops at 1.5.
TEST(GdpPass, CreditRatingStopsAtOneAndAHalf) {
    const struct Case {
        float rating;
        bool rises;
    } cases[] = {{1.2f, true}, {1.5f, false}, {1.7f, false}};
    for (const Case& c : cases) {
        RegionWorld f;
        Region& r = f.region(1);
        r.creditrating = c.rating;
        r.treasury = 1.0e9f;                  // well above 1 % of GDP
        r.simulated.budgetBalance = 1.0f;
        r.daySurplusValue = 1.0f;
        r.simulated.defcon = 0;
        r.simulated.expenseTotal = 1.0e11f;
        r.gdpPass(*f.world);
        EXPECT_EQ(r.creditrating > c.rating, c.rises) << c.rating;
        EXPECT_GE(r.creditrating, c.rating);
    }
}

// Income at the 21000 boundary: k is 1 from both sides; below, taxes weigh more.
// The price figures' scale: twice the larger of full cost and world price; nothing for a
// product outside the market.
TEST(RegionBudget, WorldRecordValueScalesPrices) {
    RegionWorld f;
    f.market.products[3].wmfullcost = 150.0f;
    f.market.products[3].worldPrice = 90.0f;
    EXPECT_FLOAT_EQ(worldRecordValue(*f.world, 3), 300.0f);
    f.market.products[3].worldPrice = 400.0f;
    EXPECT_FLOAT_EQ(worldRecordValue(*f.world, 3), 800.0f);
    EXPECT_EQ(worldRecordValue(*f.world, -1), 0.0f);
    EXPECT_EQ(worldRecordValue(*f.world, kProductCount), 0.0f);
}

TEST(RegionBudget, IncomeFactorAtTheBoundary) {
    RegionWorld f;
    Region& r = f.region(1);
    f.world->setup.head.difficulty[1] = 2;    // the middle difficulty adds nothing to k
    r.simulated.taxRates[2] = 0.2f;
    r.gdp = 1.0e10f;
    r.gdpc = 21000.0f;
    r.computeIncome(*f.world, 1);
    EXPECT_FLOAT_EQ(r.simulated.revenues[2], 0.2f * 1.0e10f * 0.1f);
    r.gdpc = 20999.0f;
    r.computeIncome(*f.world, 1);
    EXPECT_GT(r.simulated.revenues[2], 0.2f * 1.0e10f * 0.1f);
    r.gdpc = 0.0f;
    r.computeIncome(*f.world, 1);
    EXPECT_FLOAT_EQ(r.simulated.revenues[2], 0.2f * 1.0e10f * 2.0f * 0.1f);
    EXPECT_FLOAT_EQ(r.simulated.budgetBalance, r.simulated.incomeTotal - r.simulated.expenseTotal);
}

TEST(RegionBudget, PensionsFromFiftyFive) {
    RegionWorld f;
    Region& r = f.region(1);
    r.unemployment = 0.0f;
    r.lifeexp = 55.0f;
    r.computeSocialCosts(*f.world);
    EXPECT_EQ(r.socialCosts[7], 0.0f);
    r.lifeexp = 75.0f;
    r.computeSocialCosts(*f.world);
    EXPECT_FLOAT_EQ(r.socialCosts[7], 1.0e6f * (20.0f / 75.0f) * 10000.0f * 0.35f);
}

// Party shares: at least 0.02 before they are scaled to sum 1; ties go to the lower number.
TEST(RegionOperations, PartyEvaluation) {
    const struct Case {
        float civ, mil, unemployment;
        uint8_t ruling;
        int want;
    } cases[] = {
        {0.9f, 0.65f, 0.1f, 1, 1},
        {0.0f, 0.65f, 0.1f, 3, 0},      // parties 0..2 tie at 0.5: the lowest wins
        {1.0f, 0.65f, 0.1f, 2, 2},
    };
    for (const Case& c : cases) {
        RegionWorld f;
        Region& r = f.region(1);
        r.civapproval = c.civ;
        r.milapproval = c.mil;
        r.unemployment = c.unemployment;
        r.rulingParty = c.ruling;
        EXPECT_EQ(evaluateParties(*f.world, r), c.want) << c.civ;
        float sum = 0;
        for (float s : r.partySupport) {
            EXPECT_GT(s, 0.01f);              // 0.02 over a sum below 2
            sum += s;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
    }
}

TEST(RegionOperations, LeaderNameForms) {
    RegionWorld f;
    World& w = *f.world;
    Region& r = f.region(2);
    w.personCount = 2;
    auto* person = reinterpret_cast<PersonRecord*>(w.person(1));
    person->firstName = newRecordText("Ada");
    person->lastName = newRecordText("Vell");
    r.leader = 1;
    EXPECT_STREQ(r.leaderName(w), "Ada Vell");
    w.networkSession = true;
    EXPECT_STREQ(r.leaderName(w), "AI - Ada Vell") << "no slot: the leader";
    r.playerSlot = 3;
    r.status = kRegionHuman;   // a person leads it from slot 3
    std::strcpy(w.playerSlots[3].name, "Gunnar");
    w.playerSlots[3].state = kSlotPerson;
    EXPECT_STREQ(r.leaderName(w), "Gunnar");
    EXPECT_TRUE(r.ledByPerson(w));
    // The player left: its slot is free (or a computer's) at once, the region's status follows
    // with the hand-over's command; the name and whether a person leads it say one thing.
    w.playerSlots[3].state = 0;
    EXPECT_STREQ(r.leaderName(w), "AI");
    EXPECT_FALSE(r.ledByPerson(w));
    w.playerSlots[3].state = kSlotPerson;
    r.status = kRegionComputer;
    EXPECT_STREQ(r.leaderName(w), "AI");
    EXPECT_FALSE(r.ledByPerson(w));
    r.status = kRegionHuman;
    w.playerSlots[3].state = kSlotComputer;
    EXPECT_STREQ(r.leaderName(w), "AI");
    EXPECT_FALSE(r.ledByPerson(w));
    w.playerSlots[3].state = 9;
    EXPECT_STREQ(r.leaderName(w), "");
    w.playerSlots[3].state = 5;
    EXPECT_STREQ(r.leaderName(w), LOCALIZED(slotinfo, 5));

    // Leader 0 is no leader, whatever the first person record holds: a region a person led
    // keeps it in a saved game, and when a computer player goes on with it (no slot, as the
    // start of the resumed game leaves it) it reads as no one's.
    auto* first = reinterpret_cast<PersonRecord*>(w.person(0));
    first->firstName = newRecordText("Tavo");
    first->lastName = newRecordText("Lorm");
    r.playerSlot = 0;
    r.status = kRegionComputer;
    const struct {
        bool network;
        uint16_t leader;
        const char* name;
    } cases[] = {
        {true, 0, "AI"},   {true, 1, "AI - Ada Vell"}, {true, 2, "AI"},   // 2: no such record
        {false, 0, ""},    {false, 1, "Ada Vell"},     {false, 2, ""},
    };
    for (const auto& c : cases) {
        w.networkSession = c.network;
        r.leader = c.leader;
        EXPECT_STREQ(r.leaderName(w), c.name) << c.network << " " << c.leader;
        EXPECT_STREQ(r.computerLeaderName(w), c.name) << c.network << " " << c.leader;
    }
    for (PersonRecord* p : {person, first}) {
        freeRecordText(p->firstName);
        freeRecordText(p->lastName);
    }
}

// Tax rates all 0 receive the caps scaled by the target; social spending is capped at 2.
TEST(RegionOperations, SpendingCommands) {
    RegionWorld f;
    World& w = *f.world;
    Region& r = f.region(1);
    queueSpendingCommands(w, r, 0.5f);
    EXPECT_FLOAT_EQ(r.immediate.taxRates[0], 0.325f);
    EXPECT_FLOAT_EQ(r.immediate.taxRates[4], 0.25f);
    EXPECT_FLOAT_EQ(r.immediate.taxRates[8], 0.025f);
    r.immediate.socialSpending[0] = 3.0f;
    r.immediate.socialSpending[1] = 1.0f;
    queueSpendingBalance(w, r, 1.0f);
    EXPECT_EQ(r.immediate.socialSpending[0], 2.0f);
    EXPECT_FLOAT_EQ(r.immediate.socialSpending[1], 2.0f);
    EXPECT_EQ(r.immediate.socialSpending[2], 0.0f);
}

TEST(RegionOperations, AccumulatorsAndBlockByte) {
    RegionWorld f;
    Region& r = f.region(1);
    r.ownedHexCount = r.landHexCount = 3;
    r.addLand(-5, true);
    EXPECT_EQ(r.ownedHexCount, 0);
    EXPECT_EQ(r.landHexCount, 0);
    EXPECT_EQ(r.landTallies[0], 5);
    EXPECT_EQ(r.landTallies[2], 5);
    EXPECT_EQ(r.dayLandHexChange, 0);
    r.addLand(2, false);
    EXPECT_EQ(r.landTallies[3], 2);
    EXPECT_EQ(r.landHexCount, 0);
    r.poptotalarmy = 10.0f;
    r.addMilitaryLosses(25.0f);
    EXPECT_EQ(r.poptotalarmy, 0.0f);
    EXPECT_EQ(r.militaryLossFourth, 25.0f);
    EXPECT_EQ(r.work.dayMilitaryLosses, 25.0f);

    r.simulated.categoryBytes[3] = 10;
    r.adjustBlockByte(1, 3, -20);
    EXPECT_EQ(r.simulated.categoryBytes[3], 0);
    r.adjustBlockByte(1, 3, 300);
    EXPECT_EQ(r.simulated.categoryBytes[3], 255);
    r.adjustBlockByte(1, 99, 1);                  // outside the table: nothing
}

// Every peer draws the same leaders: the draw is seeded from the set-up.
TEST(RegionOperations, LeaderTableIsTheSameForTheSameSetup) {
    auto cabinet = [](uint32_t seed) {
        RegionWorld f;
        World& w = *f.world;
        w.setup.head.randomId = seed;
        w.personCount = 40;
        for (int i = 1; i < 40; ++i) {
            auto* p = reinterpret_cast<PersonRecord*>(w.person(i));
            p->values[2] = 1.0f;
            p->values[3] = 0.0f;
            p->regionId = i < 5 ? 1 : 0;
        }
        initLeaderTable(w, f.region(1));
        std::vector<uint32_t> chosen{f.region(1).leader};
        for (const CabinetPost& post : f.region(1).simulated.cabinet)
            chosen.push_back(post.minister);
        EXPECT_TRUE(std::memcmp(&f.region(1).immediate.cabinet, &f.region(1).simulated.cabinet,
                                sizeof f.region(1).simulated.cabinet) == 0);
        return chosen;
    };
    const std::vector<uint32_t> a = cabinet(7), b = cabinet(7);
    EXPECT_EQ(a, b);
    EXPECT_GE(a[0], 1u);
    EXPECT_LT(a[0], 5u) << "the head of government comes from the region's own people";
    for (size_t k = 1; k < a.size(); ++k)
        EXPECT_GE(a[k], 5u);
}

// The picker: regions in play grouped by continent, sorted by the key, nonplayable ones
// left out on request and a scenario-only game's outsiders filtered by group.
TEST(RegionOperations, RegionPickerRows) {
    RegionWorld f;
    World& w = *f.world;
    for (int id = 3; id <= 4; ++id)
        w.obtainRegion(id);
    w.rebuildRegionIndex();
    const char* names[] = {"", "Brill", "Aster", "Corm", "Dune"};
    for (int i = 1; i <= 4; ++i) {
        Region& r = f.region(i);
        r.status = kRegionComputer;
        r.regionname = newRecordText(names[i]);
        r.gdpc = float(i) * 1000.0f;
        r.continentnum = i <= 2 ? 1 : 0;
        r.scenarioFlags = i == 4 ? kRegionNonPlayable : kRegionInScenario;
    }
    f.region(3).scenarioFlags = 0;
    auto regions = [](const RegionList& list) {
        std::vector<int> out;
        for (const RegionListRow& row : list.rows)
            out.push_back(row.header ? -int(row.continent) - 1 : int(row.region));
        return out;
    };
    RegionList list;
    fillRegionLeaderList(w, RegionListState{kRegionListGrouped, 0, RegionSortKey::Name, 7}, list);
    EXPECT_EQ(regions(list), (std::vector<int>{-1, 3, 4, -2, 2, 1}));
    EXPECT_EQ(list.perContinent[1], 2);
    EXPECT_EQ(list.rows[1].flags, 7u);
    fillRegionLeaderList(w, RegionListState{kRegionListPlayableOnly, 0, RegionSortKey::Gdpc, 0}, list);
    EXPECT_EQ(regions(list), (std::vector<int>{3, 2, 1}));
    w.setup.head.ruleFlags |= kRuleLimitInScenario;
    fillRegionLeaderList(w, RegionListState{0, 2, RegionSortKey::Gdpc, 0}, list);
    EXPECT_EQ(regions(list), (std::vector<int>{2, 1})) << "outsiders are group 1 only";
    for (int i = 1; i <= 4; ++i)
        freeRecordText(f.region(i).regionname);
}
