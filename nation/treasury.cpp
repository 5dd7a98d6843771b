// The treasury and readiness pass of a region: social-service quality, the readiness
// clamp, the day's budget into the treasury with overdraft interest, tourism, the alert
// level and military approval.
#include <algorithm>
#include <cmath>

#include "world/world.h"
#include "nation/economy.h"
#include "nation/government.h"
#include "world/region.h"
#include "nation/world_market.h"

namespace {

// A spending rate above 1 counts only with its square root.
float damped(float rate)
{
    return rate <= 1.0f ? rate : std::sqrt(rate);
}

} // namespace

void Region::updateMilitaryBudget()
{
    // The military budget of the year: pay, operations, intelligence and preparedness, as the
    // budget charges them.
    work.militaryBudget = govTypeFactor(govtype, 0) * simulated.milspendsalary * unitCosts[0] +
                          simulated.milspendmaint * unitCosts[1] +
                          (work.intelligenceRate * unitCosts[2] + float(work.intelligenceCount) * gdpc * 3650.0f +
                           work.intelligenceDailyItem * 365.0f) +
                          simulated.preparednessCost;
}

void Region::treasuryPass(World& world)
{
    computeSocialCosts(world);

    for (int i = 0; i < 8; ++i) {
        const float r = simulated.socialSpending[i];
        const float F = world.effects[index][40 + i];
        float& quality = work.socialQuality[i];
        if (r <= 1.0f)
            quality = (quality * 58.0f + std::sqrt(r + 0.01f) * F + r) * (1.0f / 60.0f);
        else
            quality = (quality * 59.0f + fourthRoot(r) * F) * (1.0f / 60.0f);
        quality = std::min(quality, 2.0f);
    }

    if (!simulated.atWar.empty())
        simulated.defcon = std::max(simulated.defcon, int32_t(2));
    else
        simulated.defcon = std::min(simulated.defcon, int32_t(3));
    {
        // The immediate block is shared with immediate command runs (command-queue lock).
        plat::Lock queueLock(world.commandQueueLock);
        immediate.defcon = simulated.defcon;
    }
    updatePreparednessCost(1);

    computeIncome(world, 1);

    // Sales abroad add to the day's output, purchases abroad take from it. The world market
    // settled them in the treasury as it traded: only the day's budget is booked here.
    work.dayBudget.runOfFive[3] += dayTradeReceipts;
    work.dayBudget.runOfFive[4] -= dayTradePayments;
    treasury = simulated.budgetBalance * (1.0f / 365.0f) + treasury;
    updateMilitaryBudget();
    // The budget's two further lines: the block's trade income and expense of the year.
    work.furtherBudgetA = simulated.tradeIncome;
    work.furtherBudgetB = simulated.tradeExpense;
    const WorldMarket* market = worldMarketOf(world);
    const float prime = market ? market->primerate : 0.0f;
    if (treasury < 0.0f) {
        overdraftInterest = -2.0f * prime * treasury;
        simulated.budgetBalance -= overdraftInterest;
        treasury -= overdraftInterest * (1.0f / 365.0f);
    } else {
        overdraftInterest = 0;
    }

    const float defconF = float(simulated.defcon);
    tourismrating = (envrating + envrating + ((4.0f - defconF) * 0.25f * 3.0f + 10.0f) * tourismrating +
                     work.socialQuality[6] + worldintegrity + generalRatings[1]) *
                    0.05f;

    const float m = simulated.milspendmaint, s = simulated.milspendsalary;
    const float a = std::sqrt(damped(m) + 0.01f) * std::sqrt(damped(s) + 0.01f) * (defconF * 0.2f + 0.1f);
    if (a <= alertlevel)
        alertlevel = (alertlevel * 9.0f + a) * 0.1f;
    else
        alertlevel = (alertlevel * 29.0f + a) * (1.0f / 30.0f);
    const float approvalBefore = milapproval;
    milapproval = (milapproval * 98.0f + (std::min(m, 2.5f) + a + std::min(s, 2.5f)) * 0.5f) * 0.01f;
    if (treasury < 0.0f) {
        milapproval *= 0.999f;
        supplySatisfaction *= 0.999f;
    }
    // The economy accounting publishes the day's approval work value as the approval: the
    // move made here goes into the work value too, or it would be undone the same day.
    work.milApprovalWork += milapproval - approvalBefore;
}
