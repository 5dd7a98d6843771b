// The world support ranking and the end-of-turn report.
#include "nation/world_ranking.h"

#include <algorithm>
#include <cmath>

#include "core/app_window.h"
#include "world/game_setup.h"
#include "world/localized_texts.h"
#include "core/log.h"
#include "core/record_text.h"
#include "world/world.h"
#include "nation/government.h"
#include "world/region.h"
#include "platform/floatmode.h"

namespace {

// The minimum is taken unsigned, before the cast, so a huge stored index is capped at the last
// table entry and can't turn negative.
int lastRegion(const World& world)
{
    return int(std::min<uint32_t>(world.state.highestRegionIndex, uint32_t(kMaxRegions - 1)));
}

bool counted(const World& world, const Region* r)
{
    if (!r || r->status == kRegionEmpty || r->status == kRegionEliminated)
        return false;
    // Under this rule, regions outside the scenario neither give nor receive support and get no
    // rank.
    if ((world.setup.head.ruleFlags & kRuleLimitInScenario) && !(r->scenarioFlags & kRegionInScenario))
        return false;
    return true;
}

float clampUnit(float v) { return std::clamp(v, -1.0f, 1.0f); }

// A report figure: a share of a zero total is 0, and nothing the report prints is ever a
// NaN or an infinity.
float reportShare(float value, float total)
{
    const float v = total != 0.0f ? value / total : 0.0f;
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

// The tables live as long as the program and start zeroed, so the first ranking finds 0 in all its
// previous values. Callers share this one instance through the reference.
WorldSupportTables& worldSupport()
{
    static WorldSupportTables tables;
    return tables;
}

// Each counted region acts as a voter: it scores all counted regions, itself included, and splits
// its population among them in proportion to the scores. Shares and ranks are then taken from the
// summed support.
void computeWorldSupportRanking(World& world)
{
    WorldSupportTables& t = worldSupport();
    const int last = lastRegion(world);
    // The old values are saved before they are cleared. Each call moves the history on by one
    // step, so a second call in the same turn would replace the previous figures with the current
    // ones.
    for (int r = 1; r <= last; ++r) {
        t.previousSupport[r] = t.support[r];
        t.previousShare[r] = t.share[r];
        t.previousRank[r] = t.rank[r];
        t.support[r] = 0;
        t.share[r] = 0;
        t.rank[r] = 0;
    }
    float scores[256];
    for (int v = 1; v <= last; ++v) {
        const Region* voter = world.region(v);
        if (!counted(world, voter))
            continue;
        float total = 0;
        for (int c = 1; c <= last; ++c) {
            scores[c] = 0;
            const Region* cand = world.region(c);
            if (!counted(world, cand))
                continue;
            // The candidate's own merit, the same for every voter, with civil approval counted
            // five times and world integrity twice.
            const float f = (5.0f * cand->civapproval + 2.0f * cand->worldintegrity) + cand->envrating + cand->loyalty +
                            cand->tourismrating + cand->milapproval + cand->furtherRating + cand->creditrating +
                            cand->diplomaticRating;
            float score;
            if (c == v) {
                // A region's score for itself grows with its own civil approval: f = 6 and an
                // approval of 0.5 give 7 * 3 + 3 = 24.
                score = (f + 1.0f) * (voter->civapproval * 4.0f + 1.0f) + 3.0f;
            } else {
                // A grievance can wipe out the merit but not push it below 0: f = 6 with a
                // grievance of 2 gives 0, not -4. The diplomatic and credit ratings added in the
                // next line are untouched by it.
                const float tt = std::max(f - 5.0f * voter->grievance[c], 0.0f);
                const float g = 2.0f * cand->diplomaticRating + tt + cand->creditrating;
                // Each relation is held to -1..1, so together they move the score by at most 8 + 4
                // + 1 = 13 either way. The voter's own regard for the candidate weighs most.
                score = 8.0f * clampUnit(voter->regard[c]) +
                        2.0f * (clampUnit(cand->regard[v]) + clampUnit(voter->trust[c])) + clampUnit(cand->trust[v]) + g;
            }
            // Negative scores become 0; otherwise a disliked region would receive negative support
            // and the others more than the voter's population.
            scores[c] = std::max(score, 0.0f);
            total = total + scores[c];
        }
        // A voter that favours nobody has no support to spread (and no share to divide).
        if (!(total > 0.0f))
            continue;
        // Scores of 24 and 6 with a population of 3,000,000 give 2,400,000 and 600,000, so a voter
        // hands out its population exactly once, apart from rounding.
        const float inverse = 1.0f / total;
        for (int c = 1; c <= last; ++c)
            if (counted(world, world.region(c)))
                t.support[c] += scores[c] * inverse * voter->refpopulation;
    }
    float sum = 0;
    for (int r = 1; r <= last; ++r)
        sum = sum + t.support[r];
    // Stays 0 when no region has support above 0.
    t.leadingRegion = 0;
    float best = 0;
    for (int r = 1; r <= last; ++r) {
        if (!counted(world, world.region(r)))
            continue;
        t.share[r] = sum > 0.0f ? t.support[r] / sum : 0.0f;
        if (t.support[r] > best) {
            best = t.support[r];
            t.leadingRegion = r;
        }
        t.rank[r] = 1;
        // Ranks are built by comparing each region with those before it, the loser of each pair
        // moving down one place. On a tie the earlier region moves down, so ranks stay distinct:
        // supports of 5, 9 and 5 end as ranks 3, 1 and 2.
        for (int i = 1; i < r; ++i) {
            if (!counted(world, world.region(i)))
                continue;
            if (t.support[i] <= t.support[r])
                t.rank[i] += 1;
            else
                t.rank[r] += 1;
        }
    }
}

// Works in one sweep that prints each region's budget per head and adds up the map totals,
// followed by the totals, one short line per region and the local region's manpower. It changes no
// region.
void writeEndOfTurnLog(World& world, AppWindow& log)
{
    const int last = lastRegion(world);
    float mapPopulation = 0, mapGdp = 0, mapDebt = 0, mapTreasury = 0;
    uint32_t mapPoints[4] = {};
    float mapPotential[kProductCount] = {}, mapDemand[kProductCount] = {};
    // Unlike the ranking, this loop takes every region that exists, so eliminated ones and those
    // outside the scenario are reported and summed too.
    for (int i = 1; i <= last; ++i) {
        const Region* r = world.region(i);
        if (!r)
            continue;
        const RegionDailyWork& w = r->work;
        const float perHead = r->refpopulation;
        float s = 0;
        for (int k = 0; k < 3; ++k)
            s = s + r->simulated.researchSpending[k] * r->researchCostBase[k];
        // For world market members a part of GDP is taken out of the military budget below: 2% at
        // a world integrity of 0, 1.5% at 0.5 and 1% at 1.
        const float m = (r->simulated.flags & kBlockWorldMarketMember) ? (0.02f - r->worldintegrity * 0.01f) * r->gdp : 0.0f;
        // Already a figure per head, so it is added to the base after the division by population.
        const float general = w.generalServicesRate * w.initialGdpc;
        // Facility maintenance is kept per day and is multiplied by 365 to match the other, yearly
        // amounts.
        const float base =
            reportShare(s + ((w.militaryBudget - m) + w.furtherBudgetA - w.furtherBudgetB) +
                            (w.budget.facilityMaintenance[0] + w.budget.facilityMaintenance[1]) * 365.0f,
                        perHead) +
            general;
        const float initial = w.initialGdpc;
        writeLog(log, "Player %d (%-15.15s): GDP/c Initial Value %9.2f;  GDP/c Base (no constr) %9.2f  (%5.1f %%)\n", i,
                 r->displayName(), double(initial), double(base), double(reportShare(base * 100.0f, initial)));
        writeLog(log, "   Base Build Points:  Ground %d,  Air %d,  Naval %d.  Research %d\n", w.baseBuildPoints[0],
                 w.baseBuildPoints[1], w.baseBuildPoints[2], w.baseBuildPoints[3]);
        float social = 0;
        for (int k = 0; k < 8; ++k)
            social = social + r->simulated.socialSpending[k] * r->socialCosts[k];
        // Each format must take exactly two floating-point values, the amount per head and its
        // percentage of the base, because the loop below passes just those.
        const struct {
            const char* format;
            float value;
        } lines[] = {
            {"   Military Salaries       %9.2f  (%4.1f %%)\n",
             reportShare(govTypeFactor(r->govtype, 0) * r->simulated.milspendsalary * r->unitCosts[0], perHead)},
            {"   Military Operations     %9.2f  (%4.1f %%)\n",
             reportShare(r->simulated.milspendmaint * r->unitCosts[1], perHead)},
            {"   Military Intelligence   %9.2f  (%4.1f %%)\n",
             reportShare(w.intelligenceRate * r->unitCosts[2] + float(w.intelligenceCount) * r->gdpc * 3650.0f +
                             w.intelligenceDailyItem * 365.0f,
                         perHead)},
            {"   Military Preparedness   %9.2f  (%4.1f %%)\n", reportShare(r->simulated.preparednessCost, perHead)},
            {"   Research                %9.2f  (%4.1f %%)\n", reportShare(s, perHead)},
            {"   Mil Facil Maintenance   %9.2f  (%4.1f %%)\n", reportShare(w.budget.facilityMaintenance[0] * 365.0f, perHead)},
            {"   Ind Facil Maintenance   %9.2f  (%4.1f %%)\n", reportShare(w.budget.facilityMaintenance[1] * 365.0f, perHead)},
            {"   Social Spending         %9.2f  (%4.1f %%)\n", reportShare(social, perHead)},
            {"   General Services        %9.2f  (%4.1f %%)\n", general},
        };
        for (const auto& line : lines)
            writeLog(log, line.format, double(line.value), double(reportShare(line.value * 100.0f, base)));
        for (int p = 0; p < kProductCount; ++p) {
            const ProductRecord& rec = r->products[p];
            // The value comes from actual production, while the total printed beside it and summed
            // for the map is the output potential, so the two need not agree.
            const float value = rec.production > 0.0f ? reportShare(rec.domesticPrice * rec.production, perHead) : 0.0f;
            writeLog(log, "    Prod %-15.15s   %9.2f  (%4.1f %%)   Total Production %11.0f  Demand %11.0f\n",
                     LOCALIZED(products, p), double(value), double(reportShare(value * 100.0f, base)), double(rec.outputPotential),
                     double(rec.totalDemand));
            mapPotential[p] += rec.outputPotential;
            mapDemand[p] += rec.totalDemand;
        }
        mapPopulation += r->refpopulation;
        mapGdp += r->gdp;
        // The debt is stored as a ratio to GDP and turned back into money before summing: 0.6 on a
        // GDP of 1000 adds 600.
        mapDebt += r->nationaldebtgdp * r->gdp;
        mapTreasury += r->treasury;
        for (int k = 0; k < 4; ++k)
            mapPoints[k] += w.baseBuildPoints[k];
    }
    writeLog(log, "Entire Map:\n");
    writeLog(log, "   Population : %11.0f\n", double(mapPopulation));
    writeLog(log, "   Treasury :%14.0f\n", double(mapTreasury));
    writeLog(log, "   Debt     :%14.0f\n", double(mapDebt));
    // Total GDP over total population, so large regions weigh more than in an average of the
    // regional figures.
    writeLog(log, "   GDP/c      :   %9.2f\n", double(reportShare(mapGdp, mapPopulation)));
    writeLog(log, "   Base Build Points:  Ground %d,  Air %d,  Naval %d.  Research %d\n", int(mapPoints[0]),
             int(mapPoints[1]), int(mapPoints[2]), int(mapPoints[3]));
    for (int p = 0; p < kProductCount; ++p)
        writeLog(log, "    Prod %-15.15s   Map Production %11.0f  Map Demand %11.0f\n", LOCALIZED(products, p),
                 double(mapPotential[p]), double(mapDemand[p]));
    writeLog(log, "End of Turn %d\n", int(world.state.turnCounter));
    // Starts at 0, so the world entity gets a line here although the totals above leave it out.
    // The GDP column shows the figure per head.
    for (int i = 0; i <= last; ++i) {
        const Region* r = world.region(i);
        if (!r)
            continue;
        int units = 0;
        for (uint16_t c : r->work.unitClassCounts)
            units += c;
        writeLog(log, "%-16s  Pop %12.0f/Treas %14.2f/GDP %10.2f/Land %9d/Units %4d/Petrol %12.2f\n", r->displayName(),
                 double(r->refpopulation), double(r->treasury), double(r->gdpc), int(r->landHexCount), units,
                 double(r->work.petroleumStock));
    }
    if (const Region* local = world.region(int(world.state.localRegion)))
        writeLog(log, "poparmy %8.0f, popreserve %8.0f, pendingreserve %8.0f, volunteers %8.0f, conscripts %8.0f\n",
                 double(local->poptotalarmy), double(local->popminreserve), double(local->work.pendingReserve),
                 double(local->work.volunteers), double(local->work.conscripts));
    writeLog(log, "Current Controlfp: %X   Current lfsr: %d\n", plat::floatModeWord(), int(world.state.shiftRegister));
    closeLogFile(log);
}
