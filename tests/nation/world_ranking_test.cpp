// The world support ranking's edge cases and the end-of-turn report as the session log
// file receives it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "world/localized_texts.h"
#include "core/log.h"
#include "world/scenario.h"
#include "sim/daily_update.h"
#include "nation/world_ranking.h"
#include "tests/sim_fixture.h"

namespace fs = std::filesystem;

namespace {

// Regions 1 and 2 alike in every rating and opinion.
void alike(SimWorld& f) {
    // With both regions given the same figures, a difference in support or rank between them has
    // to come from the ranking itself or from what a test changes afterwards.
    for (int i = 1; i <= 2; ++i) {
        Region& r = f.region(i);
        r.civapproval = 0.5f;
        r.worldintegrity = 0.5f;
        r.refpopulation = 1000.0f;
    }
}

// Reads the file line by line without the newline characters. A file that is missing or cannot be
// opened gives an empty vector instead of an error, so a caller sees it as a failed comparison.
std::vector<std::string> readLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

// A tie is settled in two opposite ways: the rank order puts region 2 before region 1, while the
// lead stays with region 1. Each of the two equal regions holds half of the total, hence the share
// of 0.5.
TEST(WorldRanking, EqualSupportRanksTheHigherNumberFirst) {
    SimWorld f;
    alike(f);
    computeWorldSupportRanking(*f.world);
    const WorldSupportTables& t = worldSupport();
    EXPECT_FLOAT_EQ(t.support[1], t.support[2]);
    EXPECT_FLOAT_EQ(t.share[1], 0.5f);
    EXPECT_EQ(t.rank[2], 1);
    EXPECT_EQ(t.rank[1], 2);
    EXPECT_EQ(t.leadingRegion, 1) << "only a strictly higher support takes the lead";
    // The second run on an unchanged world moves the first run's ranks and shares into the
    // previous tables. The reference taken before it is read again afterwards, so it must refer to
    // the tables themselves and not to a snapshot.
    computeWorldSupportRanking(*f.world);
    EXPECT_EQ(t.previousRank[2], 1);
    EXPECT_FLOAT_EQ(t.previousShare[1], 0.5f);
}

// Both regions have 1000 people and equal ratings, but only region 1 carries the scenario flag.
// Its support is therefore 1000 and not more, and 1000 of 1000 gives it the whole share, while
// region 2 stays at zero.
TEST(WorldRanking, RegionOutsideTheScenarioNeitherVotesNorGathers) {
    SimWorld f;
    alike(f);
    f.world->setup.head.ruleFlags |= kRuleLimitInScenario;
    f.region(1).scenarioFlags |= kRegionInScenario;
    computeWorldSupportRanking(*f.world);
    const WorldSupportTables& t = worldSupport();
    EXPECT_FLOAT_EQ(t.share[1], 1.0f);
    EXPECT_FLOAT_EQ(t.support[1], 1000.0f) << "its own people only";
    EXPECT_EQ(t.rank[1], 1);
    EXPECT_EQ(t.leadingRegion, 1);
    EXPECT_EQ(t.support[2], 0.0f);
}

// Sends the session log to a folder of its own and puts known names in the first two slots of the
// global product texts for the length of one test.
class EndOfTurnReport : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time from sharing a log file.
        dir_ = fs::temp_directory_path() / ("dunmark-eot-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        log_ = dir_ / "session.log";
        std::snprintf(f.log.logFileName, sizeof f.log.logFileName, "%s", log_.c_str());
        f.log.logStartFresh = 1;
        // The handles must be kept before the slots are overwritten, because the product texts are
        // global and outlive the fixture.
        savedProducts_[0] = gLocalizedTexts.products[0];
        savedProducts_[1] = gLocalizedTexts.products[1];
        gLocalizedTexts.products[0] = newRecordText("Grain");
        gLocalizedTexts.products[1] = newRecordText("Steel");
    }
    void TearDown() override {
        // The fixture's own text is freed before the saved handle goes back into the slot. In the
        // other order the original text would be freed and the fixture's one lost.
        for (int p = 0; p < 2; ++p) {
            freeRecordText(gLocalizedTexts.products[p]);
            gLocalizedTexts.products[p] = savedProducts_[p];
        }
        releaseScenarioTables();
        // With an error code remove_all reports a failure without throwing, so a folder that
        // cannot be removed does not fail the test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    SimWorld f;
    fs::path dir_, log_;
    TextHandle savedProducts_[2] = {};
};

TEST_F(EndOfTurnReport, LinesAsWritten) {
    WorldState& s = f.world->state;
    // The report's closing list runs from region 0 to this index, so it holds the World line and
    // one region.
    s.highestRegionIndex = 1;
    s.turnCounter = 4;
    s.shiftRegister = 1234;
    f.region(0).regionname = newRecordText("World");
    // The localised name of the region's number comes before its own name.
    ScenarioTables& tables = scenarioTables();
    tables.regionTexts.resize(2);
    tables.regionTexts[1].texts[0] = newRecordText("Orlandia");
    Region& r = f.region(1);
    ASSERT_EQ(r.id, 1);
    // Differs from the localised name on purpose: if the report used this one, the expected lines
    // would not match.
    r.regionname = newRecordText("Orland");
    // Figures chosen so that every per-head value and share is exact in binary.
    r.refpopulation = 730;
    r.gdp = 1460;
    r.gdpc = 2;
    r.treasury = 12345;
    // Debt is held as a share of GDP: 0.5 of 1460 is the 730 in the map's Debt line.
    r.nationaldebtgdp = 0.5f;
    r.landHexCount = 17;
    r.poptotalarmy = 100;
    r.popminreserve = 200;
    RegionDailyWork& w = r.work;
    w.initialGdpc = 4;
    w.generalServicesRate = 0.75f;     // 3 a head
    w.militaryBudget = 730;
    w.furtherBudgetA = 365;
    w.furtherBudgetB = 365;
    w.budget.facilityMaintenance[0] = 4;
    w.budget.facilityMaintenance[1] = 2;
    r.unitCosts[0] = 730;
    r.unitCosts[1] = 2920;
    w.intelligenceRate = 1;
    r.unitCosts[2] = 730;
    w.intelligenceCount = 1;
    w.intelligenceDailyItem = 2;
    // The report prints these four in index order as ground, air, naval and research.
    w.baseBuildPoints[0] = 3;
    w.baseBuildPoints[1] = 2;
    w.baseBuildPoints[2] = 1;
    w.baseBuildPoints[3] = 4;
    // The counts add up to the 5 units in the region's closing line: 1 + 2 + 2.
    w.unitClassCounts[0] = 1;
    w.unitClassCounts[1] = 2;
    w.unitClassCounts[7] = 2;
    w.petroleumStock = 99.5f;
    w.pendingReserve = 5;
    w.volunteers = 6;
    w.conscripts = 7;
    r.simulated.milspendsalary = 1;
    r.simulated.milspendmaint = 0.5f;
    r.simulated.preparednessCost = 2190;
    r.simulated.researchSpending[0] = 1;
    r.researchCostBase[0] = 730;
    r.simulated.socialSpending[0] = 1;
    r.socialCosts[0] = 2920;
    // Product value a head is price times production over population: 2 x 365 / 730 = 1.00, which
    // is 12.5 % of the base of 8.00.
    r.products[0].domesticPrice = 2;
    r.products[0].production = 365;
    // The Total Production column shows this potential of 500, not the 365 actually produced.
    r.products[0].outputPotential = 500;
    r.products[0].totalDemand = 400;
    r.products[1].domesticPrice = 5;   // no production: no value
    r.products[1].outputPotential = 300;
    f.log.logEnabled = 1;

    writeEndOfTurnLog(*f.world, f.log);

    EXPECT_FALSE(f.log.logFile.isOpen()) << "the report closes the file";
    const std::string noProduct =
        "DKLOG:     Prod                        0.00  ( 0.0 %)   Total Production           0  Demand           0";
    const std::string noMapProduct =
        "DKLOG:     Prod                   Map Production           0  Map Demand           0";
    std::vector<std::string> expected = {
        "DKLOG: Player 1 (Orlandia       ): GDP/c Initial Value      4.00;  GDP/c Base (no constr)      8.00  (200.0 %)",
        "DKLOG:    Base Build Points:  Ground 3,  Air 2,  Naval 1.  Research 4",
        "DKLOG:    Military Salaries            1.00  (12.5 %)",
        "DKLOG:    Military Operations          2.00  (25.0 %)",
        "DKLOG:    Military Intelligence       12.00  (150.0 %)",
        "DKLOG:    Military Preparedness        3.00  (37.5 %)",
        "DKLOG:    Research                     1.00  (12.5 %)",
        "DKLOG:    Mil Facil Maintenance        2.00  (25.0 %)",
        "DKLOG:    Ind Facil Maintenance        1.00  (12.5 %)",
        "DKLOG:    Social Spending              4.00  (50.0 %)",
        "DKLOG:    General Services             3.00  (37.5 %)",
        "DKLOG:     Prod Grain                  1.00  (12.5 %)   Total Production         500  Demand         400",
        "DKLOG:     Prod Steel                  0.00  ( 0.0 %)   Total Production         300  Demand           0",
    };
    // Nine unnamed products follow the two named ones, so each product list has eleven lines.
    expected.insert(expected.end(), 9, noProduct);
    // Region 1 is the only one with figures, so the map totals repeat its own.
    const std::vector<std::string> map = {
        "DKLOG: Entire Map:",
        "DKLOG:    Population :         730",
        "DKLOG:    Treasury :         12345",
        "DKLOG:    Debt     :           730",
        "DKLOG:    GDP/c      :        2.00",
        "DKLOG:    Base Build Points:  Ground 3,  Air 2,  Naval 1.  Research 4",
        "DKLOG:     Prod Grain             Map Production         500  Map Demand         400",
        "DKLOG:     Prod Steel             Map Production         300  Map Demand           0",
    };
    expected.insert(expected.end(), map.begin(), map.end());
    expected.insert(expected.end(), 9, noMapProduct);
    // The floating-point control word depends on the machine and process, so this line is built at
    // run time.
    char controlLine[96];
    std::snprintf(controlLine, sizeof controlLine, "DKLOG: Current Controlfp: %X   Current lfsr: %d",
                  plat::floatModeWord(), 1234);
    const std::vector<std::string> tail = {
        "DKLOG: End of Turn 4",
        "DKLOG: World             Pop            0/Treas           0.00/GDP       0.00/Land         0/Units    0/Petrol         0.00",
        "DKLOG: Orlandia          Pop          730/Treas       12345.00/GDP       2.00/Land        17/Units    5/Petrol        99.50",
        "DKLOG: poparmy      100, popreserve      200, pendingreserve        5, volunteers        6, conscripts        7",
        controlLine,
    };
    expected.insert(expected.end(), tail.begin(), tail.end());
    // Comparing the whole file also catches a line that is extra, missing or out of order.
    EXPECT_EQ(readLines(log_), expected);
}

// The first turn runs with the log off and must leave no file, yet it raises the counter from 0 to
// 1. The second runs with the log on.
TEST_F(EndOfTurnReport, NoLogNoReportButTheTurnAdvances) {
    f.log.logEnabled = 0;
    endOfTurn(*f.world, f.log);
    EXPECT_EQ(f.world->state.turnCounter, 1);
    EXPECT_FALSE(fs::exists(log_));
    f.log.logEnabled = 1;
    endOfTurn(*f.world, f.log);
    EXPECT_EQ(f.world->state.turnCounter, 2);
    const std::vector<std::string> lines = readLines(log_);
    // The counter stands at 1 when the second call begins and at 2 when it returns, so the report
    // has to be written before the counter is raised.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "DKLOG: End of Turn 1"), lines.end())
        << "the report numbers the turn before it ends";
}
