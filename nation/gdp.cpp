// The GDP pass of a region: productivity, the GDP-per-head target and the move toward it,
// unemployment, production efficiency, inflation, the base GDP per head, the credit
// rating and supply satisfaction.
#include <algorithm>
#include <cmath>

#include "world/world.h"
#include "nation/government.h"
#include "nation/economy.h"
#include "world/region.h"
#include "nation/world_market.h"
#include "platform/floatmode.h"

// Moves a region's economic figures one day on, each step feeding the next. Productivity, taken
// from the unemployment, supply satisfaction and ratings stored on entry, sets a target income per
// head T; gdpc moves a little toward it, and wealth index, unemployment, inflation and credit
// rating follow from the new values. Since base refers to work.initialGdpc, raising it by a day's
// inflation changes the region itself, and supplySatisfaction at the end already uses the raised
// value. Reordering the steps would therefore change the figures.
void Region::gdpPass(World& world)
{
    const WorldMarket* market = worldMarketOf(world);
    const float reference = market ? market->gdpcReference : 0.0f;
    const float defconF = float(simulated.defcon);
    float& base = work.initialGdpc;

    // A crime rate of 42 gives c = 1. The cap of 1.9, reached near 547, keeps 2 - c positive for
    // the square root below.
    const float c = std::min(fourthRoot(crimerate * (1.0f / 42.0f)), 1.9f);
    float P = fourthRoot(generalRatings[0] + 0.1f) * fourthRoot(generalRatings[1] + 0.4f) * (1.0f - unemployment) *
              (1.08f - defconF * 0.04f) * std::sqrt(2.0f - c) * fourthRoot(supplySatisfaction + 0.25f) *
              fourthRoot(techlevel * 0.01f) * std::sqrt(2.0f - std::sqrt(blockAverage(1) * 2.857143f)) * literacy *
              fourthRoot(work.socialQuality[6] + 0.4f) * std::sqrt(tourismrating + 0.3f) * fourthRoot(envrating + 0.4f);
    // A tax burden above 0.7 or a negative rating leaves no productivity (not a NaN).
    if (!(P > 0.0f))
        P = 0;
    const float Q = std::sqrt(P) * govTypeFactor(govtype, 2);
    const float dues = worldMarketDues(false);
    // The research spending of the year: the research pass's three yearly cost figures at the
    // block's three research rates.
    const float R = weightedRates(1);

    const float* out = work.dayBudget.runOfFive;
    const float output = (((out[0] + out[1]) + out[2]) + out[3]) + out[4];
    float T = ratioOrZero(((((output * 365.0f + simulated.expenseTotal) - dues + work.furtherBudgetA) - work.furtherBudgetB) + R) *
                        (Q + 0.3f),
                    totalPopulation);
    // Softens targets above twice the reference without a jump: with a reference of 100, a T of
    // 200 would stay 200 and 500 becomes 300.
    if (T > 2.0f * reference)
        T = (reference * 4.0f + T) * (1.0f / 3.0f);

    gdpc = (gdpc * 88.0f + base * baseMultiplier + T + base) * (1.0f / 90.0f);
    gdp = totalPopulation * gdpc;
    // As in the day's opening, a market record without a reference keeps the index.
    if (reference != 0.0f)
        wealthIndex = std::sqrt(gdpc / reference + 0.1f);

    const float r = ratioOrZero(T, base);
    // Unemployment shifts slowly, with old values weighing 58 parts in 60, and rests at 0.05 when
    // r is 0.9: (0.05 * 58 + 0.1 / 1) / 60 = 0.05.
    float u = (unemployment * 58.0f + (unemployment + 0.05f) / std::sqrt(std::max(r + 0.1f, 0.01f))) * (1.0f / 60.0f);
    unemployment = u;
    // Caps unemployment in a poor region: a wealth index of 0.6 with u at 0.5 gives 0.4.
    if (wealthIndex < 0.7f && 1.0f - wealthIndex < u) {
        unemployment = 1.0f - wealthIndex;
    } else if (u >= 0.05f) {
        if (u > 0.3f) {
            if (r < 0.7f)
                unemployment = std::min(u, 1.0f - r);
            else if (u > 0.9f)
                unemployment = 0.9f;
        }
    } else {
        // Very low unemployment wears down production efficiency: k is 0.999 at u = 0.05 and falls
        // to 0.99 at u = 0.
        const float k = u * 0.18f + 0.99f;
        if (u < 0.03f) {
            const uint32_t numbers[4] = {uint32_t(plat::floatToInt(u * 100.0f)), 0, 0, 0};
            postOwnNews(world, index, kNewsLowUnemployment, numbers);
        }
        prodefficiency *= k;
    }

    inflation = fourthRoot(std::max(ratioOrZero(gdpc, base), 0.0f)) - 1.0f - (unemployment - 0.08f);
    // Lifts low inflation by an amount that shrinks to 0 at 0.05, so there is no jump: an
    // inflation of 0 becomes about 0.025.
    if (inflation < 0.05f)
        inflation = (std::sqrt(1.05f - inflation) - 1.0f) + inflation;
    base = (inflation * (1.0f / 365.0f) + 1.0f) * base;

    float f = 1.0f;
    if (inflation > 0.2f)
        f = 0.99995f;
    else if (inflation > 0.1f)
        f = 0.9999f;
    if (T > gdpc)
        f += 0.001f;
    else if (T >= gdpc * 0.65f)
        f -= 0.0001f;
    else
        f -= 0.001f;
    if (daySurplusValue > dayDeficitValue)
        f += 0.0005f;
    else if (dayDeficitValue > 2.0f * daySurplusValue && dayDeficitValue > 0.1f * gdp)
        f -= 0.001f;
    f -= defconF * defconF * 0.0001f;
    if (treasury < gdp * 0.000166666665f)
        f -= 0.0001f;
    else if (treasury > gdp * 0.01f)
        f += 0.001f;
    else if (treasury > gdp * 0.002f)
        f += 0.0001f;
    if (simulated.budgetBalance > 0.0f)
        f += 0.001f;
    else if (simulated.expenseTotal < simulated.incomeTotal)
        f += 0.0005f;
    // Without debt this adds 0.001 to f, debt of a fifth of gdp cancels out, and half of gdp or
    // more takes off 0.0015.
    if (creditrating < 1.1f)
        f -= std::min(ratioOrZero(loanDebt + otherDebt, gdp) * 0.005f, 0.0025f) - 0.001f;
    if (creditrating <= 1.0f || f <= 1.0f)
        creditrating = f * creditrating + 0.00005f;
    else if (creditrating < 1.5f)
        creditrating = std::sqrt(f) * creditrating;

    supplySatisfaction = (supplySatisfaction * 48.0f + Q * Q + std::sqrt(std::max(ratioOrZero(gdpc, base), 0.0f))) * 0.02f;
}
