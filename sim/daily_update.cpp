// The daily update, the end of turn, the initial loans and the start-of-game set-up.
#include "sim/daily_update.h"
#include "sim/sim_thread.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "ai/ai_state.h"
#include "core/app_window.h"
#include "core/calendar.h"
#include "core/log.h"
#include "core/record_text.h"
#include "world/world.h"
#include "military/unit_step.h"
#include "nation/capital_check.h"
#include "nation/daily_accumulators.h"
#include "nation/end_of_day.h"
#include "nation/government.h"
#include "nation/hex_pass.h"
#include "nation/loan_servicing.h"
#include "world/loans.h"
#include "nation/news.h"
#include "nation/politics.h"
#include "world/region.h"
#include "nation/research.h"
#include "nation/world_events.h"
#include "nation/world_market.h"
#include "nation/world_ranking.h"
#include "world/game_options.h"

namespace {

// Null until setDailyPassRecorder installs a callback; while it is null, record() does nothing and
// the passes run the same.
DailyPassRecorder gRecorder = nullptr;

// Called just before the pass it names. A region of -1 marks work done once for the whole world
// and not for one region.
void record(const char* pass, int region)
{
    if (gRecorder)
        gRecorder(pass, region);
}


// The result is an inclusive bound, so the loops here run with i <= last. Capping it at
// kMaxRegions - 1 keeps the index in range when the stored highest index is larger.
int lastRegion(const World& world)
{
    return int(std::min<uint32_t>(world.state.highestRegionIndex, uint32_t(kMaxRegions - 1)));
}

} // namespace

void setDailyPassRecorder(DailyPassRecorder recorder)
{
    gRecorder = recorder;
}

void clearWakeAccumulators(World& world)
{
    const int last = lastRegion(world);
    for (int i = 0; i <= last; ++i) {
        Region* r = world.region(i);
        if (!isPlaying(r))
            continue;
        record("clearDailyAccumulators", i);
        r->clearDailyAccumulators();
    }
}

// Work alternates between region loops and world-wide passes. A loop finishes for all regions
// before the next pass starts, so the hex and military passes run after the regions' snapshots and
// tally resets, and the loan and market passes run after production and stocks. Moving a call
// across one of these borders changes which day's figures it reads.
void runDailyUpdate(World& world)
{
    WorldState& state = world.state;
    const int last = lastRegion(world);
    // Stays set through endOfDayWorldPass and is cleared right after it.
    state.dayFlags |= kDayFlagDailyUpdate;

    record("resetUnitTypeDailyCounts", -1);
    resetUnitTypeDailyCounts(world);

    for (int i = 0; i <= last; ++i) {
        Region* r = world.region(i);
        if (!isPlaying(r))
            continue;
        record("statusChangeNews", i);
        r->statusChangeNews(world);
        record("snapshotDailyValues", i);
        r->snapshotDailyValues();
        record("resetDailyTallies", i);
        r->resetDailyTallies();
    }

    record("dailyHexPass", -1);
    dailyHexPass(world);
    record("dailyMilitaryPass", -1);
    {
        const auto passStart = std::chrono::steady_clock::now();   // measured only
        dailyMilitaryPass(world);
        // Adds to the running total, so the figure covers all the days run and not just the last.
        simulationTimings().militaryPassNs += uint64_t(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - passStart).count());
    }

    // May be null, and the wealth index is then left alone. A region whose gdpc equals the
    // reference gets sqrt(1 + 0.1), about 1.05; a gdpc of zero still gives about 0.32.
    const WorldMarket* market = worldMarketOf(world);
    for (int i = 0; i <= last; ++i) {
        Region* r = world.region(i);
        if (!r)
            continue;
        record("regionCapitalPass", i);
        // Runs for any region that exists, playing or not. The isPlaying test comes after it, so a
        // status changed by this pass already counts for the rest of the loop.
        regionCapitalPass(world, *r, 0, kOutcomeLastStanding, kOutcomeLocalOut);
        if (!isPlaying(r))
            continue;
        record("armyPool", i);
        // While the turn counter is 0, soldiers counted in the army total but not placed in units
        // go to the reserve: a total of 1000 with 700 in units adds 300.
        if (state.turnCounter == 0 && r->armyInUnits < r->poptotalarmy)
            r->popminreserve += r->poptotalarmy - r->armyInUnits;
        record("gdp", i);
        // Must precede the gdp line, which multiplies this fresh total by gdpc.
        r->totalPopulation = (r->civilianPopulation + r->armyInUnits) + r->hexBasePopulation;
        r->gdp = r->totalPopulation * r->gdpc;
        // A missing or zero reference is not a valid market record: the index keeps its value.
        if (market && market->gdpcReference != 0.0f)
            r->wealthIndex = std::sqrt(r->gdpc / market->gdpcReference + 0.1f);
        record("dailyIndexPass", i);
        r->dailyIndexPass(world);
        record("productionPass", i);
        r->productionPass(world);
        record("productStockPass", i);
        r->productStockPass(world);
    }

    record("serviceLoansDaily", -1);
    serviceLoansDaily(world);
    record("worldMarketPass", -1);
    worldMarketPass(world);

    for (int i = 0; i <= last; ++i) {
        Region* r = world.region(i);
        if (!r)
            continue;
        // The world region takes this branch alone and skips the economy and politics passes
        // below.
        if (r->status == kRegionWorld) {
            record("worldEventsPass", i);
            worldEventsPass(world, *r);
        } else if (isPlaying(r)) {
            record("productMarketPass", i);
            r->productMarketPass(world);
            record("populationPass", i);
            r->populationPass(world);
            record("treasuryPass", i);
            r->treasuryPass(world);
            record("regionResearchPass", i);
            regionResearchPass(world, *r);
            record("gdpPass", i);
            r->gdpPass(world);
            record("economyAccounting", i);
            r->economyAccounting(world);
            record("regionPoliticsPass", i);
            regionPoliticsPass(world, *r);
        }
    }

    record("endOfDayWorldPass", -1);
    endOfDayWorldPass(world);
    state.dayFlags &= ~kDayFlagDailyUpdate;
    // Resets the value for non-playing regions too, since the test is only that the region exists.
    for (int i = 0; i <= last; ++i)
        if (Region* r = world.region(i))
            r->dailyClearedValue = 0;
    clearAiDayFlags();   // the computer players' day plans start again
}

void endOfTurn(World& world, AppWindow& log)
{
    const int last = lastRegion(world);
    for (int i = 0; i <= last; ++i) {
        Region* r = world.region(i);
        if (!isPlaying(r))
            continue;
        record("endOfTurnRegion", i);
        r->closeExpenseBlock();
        r->computeSocialCosts(world);
        const float* m = r->unitCosts;
        // Float addition depends on order, so regrouping these terms can change the last bits of
        // the result.
        const float sum = (m[2] + m[0]) + m[1];
        const float factor = govTypeFactor(r->govtype, 7);
        // The sum and factor serve both blocks; the two preparedness costs differ through each
        // block's own defcon. Each cost is stored before the matching computeIncome call.
        r->simulated.preparednessCost = preparednessCost(sum, factor, r->simulated.defcon);
        r->computeIncome(world, 1);
        // The immediate block is also written by immediate command runs, which hold the
        // command-queue lock while they run: take it for the immediate block's figures.
        plat::Lock queueLock(world.commandQueueLock);
        // The lock lasts to the end of the loop body, so it covers computeIncome(world, 0) as
        // well, and it is released between regions.
        r->immediate.preparednessCost = preparednessCost(sum, factor, r->immediate.defcon);
        r->computeIncome(world, 0);
    }
    // The day's totals that the next wake clears at its start, as the screens show them
    // until the next day has ended.
    world.keepFinishedDays();
    if (log.logEnabled) {
        record("writeEndOfTurnLog", -1);
        const LogBatch batch(log);   // the report's lines go to the file in one write
        writeEndOfTurnLog(world, log);
    }
    // Comes last, so the kept totals and the log are taken before the turn advances.
    world.advanceTurn();
}

// Splits a region's starting debt into twelve loans falling due in successive months. It reads
// gdp, so that must be set beforehand.
void createInitialLoans(World& world)
{
    const WorldMarket* market = worldMarketOf(world);
    Region* world0 = world.region(0);
    const int last = lastRegion(world);
    for (int i = 0; i <= last; ++i) {
        Region* r = world.region(i);
        if (!isPlaying(r))
            continue;
        r->loanCounter = 1;
        GameDate date{};
        makeDate(date, world.state.currentDay);
        // A start on the 10th or earlier puts the first due date on the 15th of the same month; a
        // start on the 11th moves it to the next month.
        if (date.day > 10)
            addMonths(date, 1);
        // Written as a negation so that a NaN ratio is skipped along with zero and negative ones.
        if (!(r->nationaldebtgdp > 0.0f))
            continue;
        for (int month = 0; month < 12; ++month) {
            auto* loan = new CLoans();
            loan->state = kLoanOpen;
            loan->borrower = r->index;
            loan->counterparty = 0;
            // The counter starts at 1, so the loans get 1 to 12 instalments, in step with their
            // due months.
            loan->instalmentsLeft = int16_t(r->loanCounter);
            r->loanCounter = uint16_t(r->loanCounter + 1);
            loan->schedule = kLoanMonthly;
            loan->paymentDay = 15;
            loan->flags |= kLoanInterestOnPrincipal;
            loan->multiInstalment = 1;
            uint32_t counter = 0;
            if (world0) {
                plat::Lock queueLock(world.commandQueueLock);   // the counter's lock
                world0->commandCounter += 1;
                // Keeps the low 24 bits, leaving the top 8 of the loan id for the region index.
                counter = world0->commandCounter & 0xFFFFFFu;
            }
            loan->loanId = (uint32_t(world0 ? world0->index : 0) << 24) + counter;
            loan->startDay = world.state.currentDay;
            // Works on a copy, and the day number is recomputed after the day is set to 15,
            // because endDay is read from it.
            GameDate due = date;
            due.day = 15;
            dateToDayNumber(due);
            loan->endDay = due.dayNumber;
            // The factor is one twelfth: a ratio of 0.6 and a gdp of 1200 give a debt of 720, or
            // 60 per loan.
            const float amount = r->nationaldebtgdp * r->gdp * 0.083333336f;
            loan->principal = amount;
            loan->rate = market ? market->primerate : 0.0f;
            {
                plat::Lock loansLock(world.loansLock);
                CLListItem::addtail(world.loans, loan);
            }
            r->loanDebt += amount;
            addMonths(date, 1);
        }
    }
}

