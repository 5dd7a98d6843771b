// A region's budget: the yearly income and expense figures of a block, the social-service
// costs, the preparedness cost and the figures the budget screens show.
#include <algorithm>
#include <cmath>

#include "world/game_setup.h"
#include "world/world.h"
#include "nation/government.h"
#include "world/region.h"
#include "nation/region_ops.h"
#include "nation/world_market.h"

namespace {

// The revenue curves: linear up to the knee, then growing with the square root.
float curve25(float x) { return x < 0.25f ? x : 0.25f * std::sqrt(4.0f * x); }
// Both branches give 0.5 at the knee, so there is no jump. Past it a rate must grow fourfold to
// double its yield: 0.5 gives 0.5 and 2.0 gives 1.0.
float curve50(float x) { return x < 0.5f ? x : 0.5f * std::sqrt(2.0f * x); }
float curve45(float x) { return x < 0.45f ? x : 0.45f * std::sqrt(2.2222223f * x); }

// Index 0 selects the immediate block and every other index the simulated one. The const figures
// below read their rates through this choice.
const RegionBlock& blockOf(const Region& r, int blockIndex)
{
    return blockIndex == 0 ? r.immediate : r.simulated;
}

} // namespace

// Not a plain mean: the first four rates share one weight, the fifth counts for 1/26 and the last
// four count in full. With all nine at 0.1 the result is about 0.504.
float Region::blockAverage(int blockIndex) const
{
    const float* r = blockOf(*this, blockIndex).taxRates;
    return (r[0] + r[1] + r[2] + r[3]) * 0.25f + r[4] * 0.03846154f + r[5] + r[6] + r[7] + r[8];
}

// Reads the immediate block only. The factor 0.125 makes the sum a mean over eight rates, the
// number productValue walks.
float Region::sumCategoryValues() const
{
    float sum = 0;
    for (float rate : immediate.socialSpending)
        sum = sum + rate;
    return sum * 0.125f;
}

float Region::costTimesRate(int blockIndex) const
{
    return unitCosts[1] * blockOf(*this, blockIndex).milspendmaint;
}

float Region::agentCost() const
{
    return float(agentCount) * gdpc * 3650.0f;
}

// yearlyExpenses adds these same three terms itself instead of calling this method, so a change to
// one has to be made in the other.
float Region::intelligenceCost(int blockIndex) const
{
    return unitCosts[2] * blockOf(*this, blockIndex).milspendThird + agentCost() + intelligenceItem * 365.0f;
}

float Region::weightedRates(int blockIndex) const
{
    const RegionBlock& b = blockOf(*this, blockIndex);
    float sum = 0;
    for (int j = 0; j < 3; ++j)
        sum = sum + researchCostBase[j] * b.researchSpending[j];
    return sum;
}

// A negative i asks for the total of all eight services, and an i of 8 or more gives 0. The base
// costs come from computeSocialCosts, so that must have run for the current figures.
float Region::productValue(int i, int blockIndex) const
{
    const RegionBlock& b = blockOf(*this, blockIndex);
    if (i >= 0)
        return i < 8 ? socialCosts[i] * b.socialSpending[i] : 0.0f;
    float sum = 0;
    for (int k = 0; k < 8; ++k)
        sum = sum + socialCosts[k] * b.socialSpending[k];
    return sum;
}

// Membership is read from the simulated block whichever block is being budgeted; force gives the
// figure for a non-member too. The rate falls from 2 % of gdp at a worldintegrity of 0 to 1 % at
// 1.
float Region::worldMarketDues(bool force) const
{
    if (!(simulated.flags & kBlockWorldMarketMember) && !force)
        return 0.0f;
    return (0.02f - worldintegrity * 0.01f) * gdp;
}

float Region::gdpScaledCost() const
{
    return gdpc * 17500.0f;
}

// Grows with the square of n on a fixed base: n = 0 gives 20000 times gdpc, n = 2 gives 40000
// times.
float Region::steppedGdpCost(int n) const
{
    const float f = float(n);
    return (f * f * 5000.0f + 20000.0f) * gdpc;
}

float worldRecordValue(World& world, int product)
{
    const WorldMarket* market = worldMarketOf(world);
    if (!market || product < 0 || product >= kProductCount)
        return 0.0f;
    const WorldMarketProduct& p = market->products[product];
    return 2.0f * std::max(p.wmfullcost, p.worldPrice);
}

float scaledWorldValue(const World& world, const Region& region)
{
    const float size = float(world.header.mapScale);
    return float(region.landHexCount) * (size * size);
}

float typeFactorCost(const Region& region, int blockIndex)
{
    return govTypeFactor(region.govtype, 0) * region.unitCosts[0] * blockOf(region, blockIndex).milspendsalary;
}

int linearLevelValue(int n)
{
    return n * 20 + 90;
}

// Stores its result in the block, where yearlyExpenses picks it up. Run it before computeIncome
// when unit costs, government type or defcon have changed, or the expense total uses the old
// figure.
void Region::updatePreparednessCost(int blockIndex)
{
    RegionBlock& b = blockIndex == 0 ? immediate : simulated;
    const float sum = (unitCosts[2] + unitCosts[0]) + unitCosts[1];
    b.preparednessCost = preparednessCost(sum, govTypeFactor(govtype, 7), b.defcon);
}

// The order matters: the trade sums come first because revenue 4 is based on tradeIncome, then the
// revenues, and last the totals, which read the stored revenues back.
void Region::computeIncome(World& world, int blockIndex)
{
    RegionBlock& b = blockIndex == 0 ? immediate : simulated;
    b.tradeIncome = b.tradeExpense = 0;
    b.budgetBalance = b.incomeTotal = b.expenseTotal = 0;

    for (int p = 0; p < kProductCount; ++p) {
        const ProductRecord& rec = products[p];
        if (rec.consumerDemand > 0.0f)
            b.tradeExpense += rec.domesticPrice * rec.consumerDemand;
        // The part m is capped by industrialDemandCopy and is never negative. With 1000, a daily
        // use of 2 and a cap of 100, d is 270 and m is 100: 170 go at the domestic price and 100
        // at the region's own price. With 500 in place of 1000, d is -230, m is 0 and the term
        // lowers tradeIncome.
        const float d = rec.consumerDemandCopy - 365.0f * rec.industrialUseCopy;
        const float m = std::max(std::min(d, rec.industrialDemandCopy), 0.0f);
        b.tradeIncome += ((rec.consumerDemandCopy - m) - 365.0f * rec.industrialUseCopy) * rec.domesticPrice +
                         m * rec.regionProducts[1] * b.products[p].priceSetting;
    }

    // Poorer regions get a higher multiplier: 1 from a gdpc of 21000 up, 1.5 at 10500, nearing 2
    // at 0. Difficulty 2 is neutral and each step above it takes off 0.15.
    const float k = (gdpc > 21000.0f ? 1.0f : (42000.0f - gdpc) / 21000.0f) -
                    (float(world.setup.head.difficulty[1]) - 2.0f) * 0.15f;
    const float G = gdp, U = unemployment, A = civapproval, W = wealthIndex;
    const float* r = b.taxRates;
    float* a = b.revenues;
    a[4] = curve25(r[4]) * (b.tradeIncome * 0.5f + G * 0.07f) * k;
    a[2] = curve50(r[2]) * G * k * 0.1f;
    a[3] = curve45(r[3]) * G * k * 0.14f;
    // Revenues 5 and 7 follow the employed share straight, without a knee or the multiplier k.
    a[5] = (1.0f - U) * r[5] * G * 0.24f;
    a[7] = (1.0f - U) * r[7] * G * 0.25f;
    a[6] = r[6] * G * k * A * 0.2f;
    a[0] = curve25(r[0]) * (1.0f - U) * G * k * A * 0.5f;
    a[1] = curve50(r[1]) * (1.0f - U) * W * G * k * A * 0.5f;
    a[8] = 0.5f * k * r[8] * G * A;
    a[9] = migrantInflow * r[9];
    b.incomeTotal = yearlyIncome(blockIndex);
    b.expenseTotal = yearlyExpenses(blockIndex);
    // Trade stays out of incomeTotal and expenseTotal and enters only the balance, so the balance
    // is not simply the difference of the two totals.
    b.budgetBalance = b.incomeTotal - b.expenseTotal + b.tradeIncome - b.tradeExpense;
    world.refreshRequested = true;
}

float Region::yearlyIncome(int blockIndex) const
{
    const float* a = blockOf(*this, blockIndex).revenues;
    // Float sums depend on the order of their terms, so sorting these by index could change the
    // last digits.
    float income = a[9] + a[5] + a[2] + a[7] + a[6] + a[4] + a[3] + a[8] + a[0] + a[1];
    // The daily item is scaled to a year and counted for the immediate block alone, so the two
    // blocks can differ even at equal rates.
    if (blockIndex == 0)
        income += yearlyIncomeItem * 365.0f;
    return income;
}

float Region::yearlyExpenses(int blockIndex) const
{
    const RegionBlock& b = blockOf(*this, blockIndex);
    float expense = productValue(-1, blockIndex);
    expense += typeFactorCost(*this, blockIndex);
    expense += unitCosts[2] * b.milspendThird;
    expense += costTimesRate(blockIndex);
    expense += agentCost();
    expense += intelligenceItem * 365.0f;
    expense += b.preparednessCost;
    expense += worldMarketDues(false);
    // Research spending and the daily expense item also count for the immediate block alone.
    if (blockIndex == 0)
        expense += weightedRates(0) + yearlyExpenseItem * 365.0f;
    return expense;
}

void Region::computeSocialCosts(const World& world)
{
    // The region's row of effects from column 40 on: seven factors, one for each of the first
    // seven costs. The eighth cost has none.
    const float* F = &world.effects[index][40];
    const float P = totalPopulation, W = wealthIndex, E = envrating, U = unemployment;
    const float area = scaledWorldValue(world, *this);
    float* c = socialCosts;
    c[0] = F[0] * W * P * 780.0f;
    c[1] = F[1] * W * P * 700.0f;
    c[2] = (400.0f * P + dayPopulationTally) * F[2] * W;
    // A lower envrating raises the cost with land area. The floor of 1.5 per head takes over only
    // when an envrating above 1 makes the area term negative enough.
    c[3] = F[3] * W * W * std::max((1.0f - E) * area * 1000.0f + P * 150.0f, 1.5f * P);
    // With W = 1 and U = 0.1 the larger side is 420 P; with W = 1.8 and no unemployment it is only
    // 60 P, so the floor of 110 P applies.
    c[4] = F[4] * W * W * std::max((2.0f - W) * P * 300.0f + U * P * 1200.0f, 110.0f * P);
    c[5] = F[5] * W * P * 190.0f;
    c[6] = F[6] * W * W * P * 170.0f;
    c[7] = U * P * 0.5f * gdpc * 0.45f;
    // The age part starts above 55, which also keeps the divisor above zero. At a lifeexp of 75 it
    // adds 20/75 of the people at 0.35 gdpc each.
    if (lifeexp > 55.0f)
        c[7] += P * (lifeexp - 55.0f) / lifeexp * gdpc * 0.35f;
}
