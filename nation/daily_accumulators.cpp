// A region's daily accumulators: the day's opening, capacities, prices and costs, the
// publishing of the day's work values, and the close of the turn's expense block.
#include "nation/daily_accumulators.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "world/game_setup.h"
#include "world/world.h"
#include "nation/government.h"
#include "nation/news.h"
#include "world/region.h"
#include "nation/world_market.h"
#include "platform/floatmode.h"
#include "world/game_setup.h"

void resetUnitTypeDailyCounts(World& world)
{
    // The daily counter of a unit type: its 16-bit slot at byte 118.
    for (UnitType& t : world.unitTypes)
        if (t.name != 0)
            t.extra118 = 0;
}

void Region::clearDailyAccumulators()
{
    work.dayBudget = RegionBudgetItems{};
    loansLentToday = debtRepaidAtEnd = debtRollingOver = 0;
    interestPaidToday = interestReceivedToday = missedPaymentsToday = 0;
    // The day's trade: the world market's sales and purchases, the import and export values.
    dayMarketSales = dayMarketPurchases = 0;
    dayTradeReceipts = dayTradePayments = 0;
    dayImportValue = dayExportValue = 0;
    for (ProductRecord& p : products) {
        p.tradedQuantity = 0;
        p.tradedValue = 0;
    }
}

void Region::statusChangeNews(World& world)
{
    // Runs before the day's snapshot: it compares with yesterday's and sees yesterday's tallies.
    const int self = index;
    if (world.state.turnCounter > 0 && simulated.defcon != work.snapshot.defcon) {
        const int32_t now = simulated.defcon, before = work.snapshot.defcon;
        const uint32_t numbers[4] = {uint32_t(self), uint32_t(5 - now), uint32_t(now), uint32_t(5 - before)};
        const int templates[4] = {kNewsReadinessChange, kNewsReadinessChange, kNewsReadinessChange,
                                  kNewsReadinessChange};
        broadcastNews(world, self, templates, numbers);
    }
    const struct {
        float amount;
        int templateId;
    } losses[] = {{work.dayMilitaryLosses, kNewsHeavyLosses}, {work.dayCasualties, kNewsHeavyCasualties}};
    for (const auto& loss : losses) {
        if (!(loss.amount > 1000.0f))
            continue;
        const uint32_t numbers[4] = {uint32_t(self), uint32_t(plat::floatToInt(loss.amount)), 0, 0};
        const int templates[4] = {loss.templateId, loss.templateId, loss.templateId, loss.templateId};
        broadcastNews(world, self, templates, numbers);
    }
}

void Region::snapshotDailyValues()
{
    RegionDaySnapshot& s = work.snapshot;
    s.treasury = treasury;
    s.loansTotal = loanDebt;
    s.refpopulation = refpopulation;
    s.civapproval = civapproval;
    s.milapproval = milapproval;
    s.gdpc = gdpc;
    s.gdp = gdp;
    s.counterA = work.counterA;
    s.defcon = simulated.defcon;
    s.counterB = work.counterB;
    snapshotLand = landHexCount;
}

void Region::resetDailyTallies()
{
    work.civApprovalWork = 2.0f * civapproval;
    work.milApprovalWork = milapproval;
    work.dayTally = 0;
    work.dayHandleTally = 0;
    totalPopulation = 0;
    armyInUnits = 0;
    hexBasePopulation = 0;
    work.ruralPopulation = 0;
    work.counterAWork = 0;
    work.counterBWork = 0;
    capitalCandidate = 0;
    capitalCandidatePopulation = 0;
    std::fill(std::begin(work.dayUnitCounts), std::end(work.dayUnitCounts), 0);
    work.forceLimitBaseWork = 0;
    researchSlots = 0;
    researchPoints = 0;
    unpaidResearch = 0;
    military.unpaidConstruction = 0;   // both the hex pass and the military pass add to it
    programmeSpending = 0;
    for (ProductRecord& p : products) {
        p.productionBase = p.potentialBase = p.urbanBase = p.resourceBase = 0;
        p.furtherBases[0] = p.furtherBases[1] = 0;
        p.flags &= ~3u;
    }
    work.contact.clear();
    work.secondDaySet.clear();
}

void Region::dailyIndexPass(World& world)
{
    const RegionModifiers& mod = regionModifiers(index);
    const WorldMarket* market = worldMarketOf(world);
    // The block's industry setting has no slot of its own yet: it counts as 0.
    const float x = 0.0f;
    const float t = work.prodefficiencyTarget;
    prodefficiency = (prodefficiency * 57.0f + (std::sqrt(x + 0.1f) - 0.2f) * 2.0f + t) * 0.016666668f;
    const float A = work.civApprovalWork;
    for (int p = 0; p < kProductCount; ++p) {
        ProductPolicy& policy = simulated.products[p];
        policy.priceSetting = std::max(policy.priceSetting, 0.01f);
        float f = mod.production[p];
        if (p >= 8)
            f = f * mod.extraProduction;
        const float scale = market ? market->products[p].wmnodeproduction : 1.0f;
        const float g = (techlevel * 0.01f + A * 0.5f + t * f + std::sqrt(A) * t * f * 2.0f + prodefficiency * f) *
                        0.2f * mod.capacity[p] * scale;
        ProductRecord& rec = products[p];
        rec.outputPotential = rec.potentialBase * g;
        float s = 1.0f;
        if (rec.domesticPrice * rec.outputPotential > gdp)
            s = gdp / (rec.domesticPrice * rec.outputPotential);
        rec.outputPotential = rec.outputPotential * s;
        rec.production = rec.productionBase * s * g;
        rec.furtherAmounts[0] = rec.furtherBases[0] * s * g;
        rec.furtherAmounts[1] = rec.furtherBases[1] * s * g;
        const float base = market ? market->products[p].wmbasecost : 0.0f;
        float price = std::sqrt(t / prodefficiency) * std::sqrt(std::sqrt(wealthIndex)) * govTypeFactor(govtype, 1) * base;
        if (p >= 8)
            price = price * mod.extraPrice;
        rec.domesticPrice = price;
        const float q = rec.production * 0.002739726f;
        if (q > 0.0f) {
            float cost = rec.domesticPrice * q;
            for (int k = 0; k < kProductCount; ++k)
                cost = cost + rec.inputShares[k] * products[k].fullUnitCost;
            rec.fullUnitCost = cost / q;
        }
    }
}

void Region::economyAccounting(World& world)
{
    // The immediate block written below is shared with immediate command runs, which hold
    // the command-queue lock: the two exclude each other.
    plat::Lock queueLock(world.commandQueueLock);
    if (status != kRegionWorld)
        work.commandDayValue = 0;
    civapproval = std::clamp(work.civApprovalWork * 0.5f, 0.01f, 1.0f);
    milapproval = work.milApprovalWork;
    work.counterA = work.counterAWork;
    work.counterB = work.counterBWork;
    refpopulation = totalPopulation;
    poptotalarmy = armyInUnits;
    // The day's debts the loan servicing added up: the loans repaid at their end (with the
    // defaulted ones) are the other debt, the roll-over loans the third figure. The market
    // loans' own total (loanDebt) is kept by taking and repaying them.
    otherDebt = debtRepaidAtEnd;
    thirdDebt = debtRollingOver;
    work.publishedHexBasePopulation = hexBasePopulation;
    // The forces' running costs a year at the full rates, which the budget scales by the pay,
    // upkeep and intelligence rates: pay for the people in active units at twice the GDP per
    // head, and the upkeep of the units that the military pass summed today (about half of
    // each unit's value, so a yearly figure, not a day's). Nothing of the forces is charged
    // to the third (intelligence) figure: the budget adds the agents and the yearly
    // intelligence item on their own.
    work.dayBudget.militarySpending[0] = 2.0f * gdpc * armyInUnits;
    work.dayBudget.militarySpending[1] = military.upkeepTally;
    work.budget = work.dayBudget;
    std::copy(std::begin(work.budget.militarySpending), std::end(work.budget.militarySpending), unitCosts);
    work.forceLimitBase = work.forceLimitBaseWork;
    int32_t n = 0;
    for (int k = 0; k < 8; ++k) {
        n += work.dayUnitCounts[k];
        work.unitClassCounts[k] = uint16_t(work.dayUnitCounts[k]);
    }
    const int32_t cap = int32_t(work.forceLimitBase) * 500;
    work.forceLimitFlags = (work.forceLimitFlags & ~1u) | (n > cap ? 1u : 0u);
    if (world.setup.head.ruleFlags & 0x200000u)
        work.forceLimitFlags &= ~1u;
    work.forceSizeIndex = std::sqrt(1.0f + float(n) / float(cap + 1));
    immediate.flags &= ~kBlockLoanTakenToday;
    simulated.flags &= ~kBlockLoanTakenToday;
    // The day's industrial demand and use (the builders' and the forces' materials) start
    // again for the next day.
    for (ProductRecord& p : products)
        p.industrialUsePerDay = p.industrialDemandPerDay = 0;
    work.dayMilitaryLosses = 0;
    work.dayCasualties = 0;
    work.dayFurtherLoss = 0;
    int16_t e = int16_t(editsInFlight + 1);
    if (e > 0)
        e = int16_t(e - 1);
    editsInFlight = e;
    if (editsInFlight == 0)
        immediate = simulated;
}

void Region::closeExpenseBlock()
{
    work.lastTurnBudget = work.dayBudget;
}
